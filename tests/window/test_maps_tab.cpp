// The Maps tab: maps created around a centre from the tiles of the raster-map
// folder (the real tile of Mount Washington and tiles made up here), the
// fine tuning of the bounds, the map file round trip, and the download of
// missing tiles from a local HTTP server: success, refusals, failures that
// leave every file as it was, Abort during and between tiles, and the window
// locked meanwhile.
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/MapsTab.h"
#include "data/FileIO.h"
#include "protocol/DeviceLink.h"
#include "support/HeardName.h"
#include "support/LocalHttpServer.h"
#include "support/WindowSandbox.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RunTool.h"
#include "tests/support/SrtmFixtures.h"

namespace fs = std::filesystem;

using sky::app::DataKind;
using sky::app::MapsTab;
using sky::app::TabIndex;
using sky::test::DialogRecord;
using sky::test::HeardName;
using sky::test::HttpRoute;
using sky::test::LocalHttpServer;
using sky::test::WindowSandbox;

namespace {

constexpr const char* kDownloadError =
    ". Please verify your internet connection or coordinates. If coordinates target is on the "
    "sea, the raster map does not exist.";
constexpr const char* kQuestionHead = "To create a map you need following SRTM 3\" files:\n\n";
constexpr const char* kQuestionTail = "\nDo you want download it/they from Kestrix web site?";

template <class T>
T* Child(QWidget& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

std::string Question(const std::vector<std::string>& names) {
  std::string q = kQuestionHead;
  for (const std::string& n : names) q += n + "\n";
  return q + kQuestionTail;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The files of a folder, by name.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- The map window, worked out here from the rules of the tiles ------------

// The tile index of a coordinate: truncated toward zero, less 1 when negative.
int TileIndexOf(double x) {
  const int t = int(std::trunc(x));
  return x < 0 ? t - 1 : t;
}

// The square around a centre: the radius as degrees of longitude along the
// centre's parallel, taken for both axes. {north, south, east, west}.
std::array<double, 4> Around(double lat, double lon, double km) {
  const double d = km * 1000 / (std::cos(lat * std::numbers::pi / 180.0) * 111320.0);
  return {lat + d, lat - d, lon + d, lon - d};
}

struct Window {
  int LatN, LatS, LonE, LonW;
  long RowStart, RowEnd, ColStart, ColEnd;
  long Rows() const { return RowEnd - RowStart + 1; }
  long Columns() const { return ColEnd - ColStart + 1; }
};

// Each bound at its distance from the north-west corner of the tiles, one
// sample every 3 arc-seconds (1200 per degree).
Window WindowOf(const std::array<double, 4>& b) {
  Window w{};
  w.LatN = TileIndexOf(b[0]);
  w.LatS = TileIndexOf(b[1]);
  w.LonE = TileIndexOf(b[2]);
  w.LonW = TileIndexOf(b[3]);
  w.RowStart = std::lround(std::nearbyint((w.LatN + 1 - b[0]) * 1200));
  w.RowEnd = std::lround(std::nearbyint((w.LatN + 1 - b[1]) * 1200));
  w.ColStart = std::lround(std::nearbyint((b[3] - w.LonW) * 1200));
  w.ColEnd = std::lround(std::nearbyint((b[2] - w.LonW) * 1200));
  return w;
}

// The sample of window cell (i, j) when every tile holds PositionSample: the
// south or east tile gives a shared edge line.
std::int16_t ExpectedPositionSample(const Window& w, long i, long j) {
  const long mr = w.RowStart + i, mc = w.ColStart + j;
  const long t = std::min(mr / 1200, long(w.LatN - w.LatS));
  const long u = std::min(mc / 1200, long(w.LonE - w.LonW));
  return sky::test::PositionSample(w.LatN - int(t), w.LonW + int(u), std::size_t(mr - t * 1200),
                                   std::size_t(mc - u * 1200));
}

// A tile file's sample, read here byte by byte (big-endian).
std::int16_t TileSample(const std::string& bytes, long row, long column) {
  const std::size_t at = std::size_t(row * 1201 + column) * 2;
  return std::int16_t(std::uint16_t((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1])));
}

std::string PositionTileBytes(int lat, int lon) {
  return sky::test::TileFileBytes(
      [&](std::size_t r, std::size_t c) { return sky::test::PositionSample(lat, lon, r, c); });
}

// A zip archive made by python's zipfile: each entry (name, bytes), stored
// or deflated.
// A map file made here: the bounds north, west, south, east as 32-bit floats,
// the row and column counts as 16-bit numbers, then the samples row by row,
// all little-endian.
std::string MapFileBytes(const std::array<float, 4>& northWestSouthEast, int rows, int columns,
                         const std::vector<std::int16_t>& samples) {
  std::string bytes;
  const auto put = [&](std::uint32_t v, int count) {
    for (int i = 0; i < count; ++i) bytes += char((v >> (8 * i)) & 0xFF);
  };
  for (const float bound : northWestSouthEast) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &bound, sizeof bits);
    put(bits, 4);
  }
  put(std::uint32_t(rows), 2);
  put(std::uint32_t(columns), 2);
  for (const std::int16_t v : samples) put(std::uint16_t(v), 2);
  return bytes;
}

std::string MakeZip(const std::string& work,
                    const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
  fs::create_directories(work);
  std::vector<std::string> args = {
      "/usr/bin/python3", "-c",
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED if sys.argv[2] == 'stored' else "
      "zipfile.ZIP_DEFLATED)\n"
      "for i in range(3, len(sys.argv), 2):\n"
      "    z.writestr(sys.argv[i], open(sys.argv[i + 1], 'rb').read())\n"
      "z.close()\n",
      work + "/archive.zip", stored ? "stored" : "deflated"};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string file = work + "/entry" + std::to_string(i);
    sky::WriteFileAtomic(file, entries[i].second);
    args.push_back(entries[i].first);
    args.push_back(file);
  }
  if (sky::test::RunTool(args, work + "/zip.log") != 0)
    qFatal("python could not make the archive: %s", sky::ReadWholeFile(work + "/zip.log").c_str());
  return sky::ReadWholeFile(work + "/archive.zip");
}

// One window with the Maps tab shown, its tiles from a local server (or the
// given address) and the temporary folder in the sandbox, so what a download
// leaves there can be seen.
class MapsFixture {
 public:
  explicit MapsFixture(const std::optional<std::string>& mapUrl = std::nullopt) {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr) savedTmp_ = tmp;
    box.WriteSettings("[Application]\nMapURL=" + mapUrl.value_or(server.Url("/srtm/")) + "\n");
    fs::create_directories(Tmp());
    ::setenv("TMPDIR", Tmp().c_str(), 1);
    box.CreateWindow();
    Window().ShowTab(TabIndex::Maps);
    QCoreApplication::processEvents();
  }
  ~MapsFixture() {
    if (savedTmp_)
      ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  WindowSandbox box;
  LocalHttpServer server;

  sky::app::TSMain& Window() { return box.Window(); }
  MapsTab& Tab() { return *box.Window().Maps(); }
  std::string Tmp() const { return box.Root() + "/tmp"; }
  std::string Work() const { return box.Root() + "/work"; }
  std::string Raster() { return Window().State().Folders.RasterMapsDir; }

  QDoubleSpinBox* Spin(const char* name) { return Child<QDoubleSpinBox>(Tab(), name); }
  QPushButton* Button(const char* name) { return Child<QPushButton>(Tab(), name); }
  QPushButton* Abort() { return Child<QPushButton>(Window(), "lbabort"); }
  std::string Info() { return Child<QLabel>(Tab(), "lbmpinfo")->text().toStdString(); }
  std::vector<std::string> Log() { return Lines(box.LogText()); }
  std::vector<std::string> Questions() { return box.Dialogs().Texts(DialogRecord::Kind::Question); }
  std::vector<std::string> Warnings() { return box.Dialogs().Texts(DialogRecord::Kind::Warning); }

  void Create(double lat, double lon, int km) {
    Spin("fselat")->setValue(lat);
    Spin("fseLon")->setValue(lon);
    Child<QSpinBox>(Tab(), "speRadius")->setValue(km);
    Button("pnmpcreate")->click();
  }
  void ServeTile(int lat, int lon, HttpRoute route = {}) {
    const std::string name = sky::test::TileFileName(lat, lon);
    route.Body = MakeZip(Work() + "/" + name, {{name, PositionTileBytes(lat, lon)}}, true);
    server.Serve("/srtm/" + name + ".zip", route);
  }
  std::array<bool, 4> BoundEditsEnabled() {
    return {Spin("fseLatTop")->isEnabled(), Spin("fseLatBottom")->isEnabled(),
            Spin("fseLonBottom")->isEnabled(), Spin("fseLonTop")->isEnabled()};
  }

 private:
  std::optional<std::string> savedTmp_;
};

constexpr std::array<bool, 4> kAllEnabled = {true, true, true, true};
constexpr std::array<bool, 4> kAllDisabled = {false, false, false, false};

// The window's lock as seen while a download runs.
struct LockSeen {
  bool Seen = false;
  bool TabsEnabled = true, PortEnabled = true, OptionsEnabled = true;
  bool AbortVisible = false, AbortEnabled = false, BusyVisible = false, Idle = true;
  bool Closed = true;
};

LockSeen LookAtLock(MapsFixture& f) {
  LockSeen s;
  s.Seen = true;
  auto& w = f.Window();
  s.TabsEnabled = Child<QTabWidget>(w, "MainPageControl")->isEnabled();
  s.PortEnabled = Child<QPushButton>(w, "pncom")->isEnabled();
  s.OptionsEnabled = Child<QPushButton>(w, "pnoptions")->isEnabled();
  s.AbortVisible = f.Abort()->isVisible();
  s.AbortEnabled = f.Abort()->isEnabled();
  s.BusyVisible = Child<QProgressBar>(w, "baLoader")->isVisible();
  s.Idle = w.Link().Idle;
  s.Closed = w.close();
  return s;
}

void VerifyUnlocked(MapsFixture& f) {
  auto& w = f.Window();
  QVERIFY(Child<QTabWidget>(w, "MainPageControl")->isEnabled());
  QVERIFY(Child<QPushButton>(w, "pncom")->isEnabled());
  QVERIFY(Child<QPushButton>(w, "pnoptions")->isEnabled());
  QVERIFY(!f.Abort()->isVisible());
  QVERIFY(!Child<QProgressBar>(w, "baLoader")->isVisible());
  QVERIFY(Child<QLabel>(w, "lbprogress")->text().isEmpty());
  QVERIFY(w.Link().Idle);
  QVERIFY(w.isVisible());
}

}  // namespace

class MapsTabTest : public QObject {
  Q_OBJECT

 private slots:
  void controls();
  void refusalsChangeNothing();
  void mountWashington();
  void saveAndLoadRoundTrip();
  void downloadsTheMissingTile();
  void failedDownloadsKeepEveryFile_data();
  void failedDownloadsKeepEveryFile();
  void abort_data();
  void abort();
  void boundMovedBeyondTheTiles();
  void infoIsHeardAsShown();
};

void MapsTabTest::controls() {
  MapsFixture f;
  struct Input {
    const char* name;
    const char* accessible;
    double min, max;
    int decimals;
  };
  const Input spins[] = {
      {"fselat", "Map center latitude", -60, 60, 3},
      {"fseLon", "Map center longitude", -180, 180, 3},
      {"fseLatTop", "North latitude", -60, 60, 4},
      {"fseLonTop", "West longitude", -180, 180, 4},
      {"fseLatBottom", "South latitude", -60, 60, 4},
      {"fseLonBottom", "East longitude", -180, 180, 4},
  };
  for (const Input& s : spins) {
    QDoubleSpinBox* spin = f.Spin(s.name);
    QCOMPARE(spin->accessibleName(), QString(s.accessible));
    QCOMPARE(spin->minimum(), s.min);
    QCOMPARE(spin->maximum(), s.max);
    QCOMPARE(spin->decimals(), s.decimals);
    QCOMPARE(spin->singleStep(), 0.01);
    QCOMPARE(spin->value(), 0.0);
  }
  auto* radius = Child<QSpinBox>(f.Tab(), "speRadius");
  QCOMPARE(radius->accessibleName(), QString("Radius km"));
  QCOMPARE(radius->minimum(), 10);
  QCOMPARE(radius->maximum(), 200);
  QCOMPARE(radius->value(), 10);
  const std::pair<const char*, const char*> buttons[] = {
      {"pnmpcreate", "Create map"}, {"pnmpload", "Load from file"}, {"pnmpsave", "Save to file"}};
  for (const auto& [name, caption] : buttons) {
    QCOMPARE(f.Button(name)->text(), QString(caption));
    QCOMPARE(f.Button(name)->accessibleName(), QString(caption));
  }
  QCOMPARE(Child<QLabel>(f.Tab(), "lbmpcenter")->text(), QString("Map center Lat, Lon (DD.DDD)"));
  QCOMPARE(Child<QLabel>(f.Tab(), "lbmpradius")->text(), QString("Radius km"));
  QCOMPARE(Child<QLabel>(f.Tab(), "lbmpfinetuning")->text(), QString("Map fine tuning"));
  QCOMPARE(Child<QLabel>(f.Tab(), "imMap")->accessibleName(), QString("Elevation map"));
  // The size and elevations are heard as they read; the caption is the
  // description.
  QLabel* info = Child<QLabel>(f.Tab(), "lbmpinfo");
  QCOMPARE(HeardName(info), info->text());
  QCOMPARE(info->accessibleDescription(), QString("Map size and elevations"));
  // Every input and button of the tab is named.
  for (QWidget* w : f.Tab().findChildren<QWidget*>())
    if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractButton*>(w))
      QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));

  // No map yet: fine tuning is off, also after the tab is selected again.
  QCOMPARE(f.BoundEditsEnabled(), kAllDisabled);
  f.Window().ShowTab(TabIndex::Flights);
  f.Window().ShowTab(TabIndex::Maps);
  QCOMPARE(f.BoundEditsEnabled(), kAllDisabled);
  QVERIFY(f.Tab().Picture().isNull());
}

// A centre at 0, 0, Save without a map and a No to the download question
// change nothing at all.
void MapsTabTest::refusalsChangeNothing() {
  MapsFixture f;
  f.Create(0, 0, 10);
  QCOMPARE(f.Warnings(), std::vector<std::string>{"Please edit latitute and longitude values."});

  f.box.Dialogs().Clear();
  f.Button("pnmpsave")->click();
  QCOMPARE(f.Warnings().size(), std::size_t(1));
  QVERIFY(f.box.Dialogs().Texts(DialogRecord::Kind::SaveFile).empty());
  QVERIFY(FilesIn(f.Window().State().Folders.MapsDir).empty());

  // Latitude 0 with another longitude is a centre: four tiles around the
  // equator are missing, north row first; No downloads nothing.
  f.box.Dialogs().Clear();
  f.box.Dialogs().QueueYesNo(false);
  const std::vector<std::string> logBefore = f.Log();
  f.Create(0, 9.0, 10);
  QCOMPARE(f.Questions(), std::vector<std::string>{Question(
                              {"N00E008.hgt", "N00E009.hgt", "S01E008.hgt", "S01E009.hgt"})});
  QVERIFY(f.Warnings().empty());
  QCOMPARE(f.Log(), logBefore);
  QCOMPARE(f.server.RequestCount("/srtm/N00E008.hgt.zip"), 0);
  QVERIFY(FilesIn(f.Raster()).empty());
  QVERIFY(FilesIn(f.Tmp()).empty());
  QVERIFY(f.Tab().Grid().Empty());
  QVERIFY(f.Tab().Picture().isNull());
  QCOMPARE(f.BoundEditsEnabled(), kAllDisabled);
  QVERIFY(f.Window().State().Saved(DataKind::Map));
  QVERIFY(!f.Window().State().MapCreating);
  VerifyUnlocked(f);
}

// The real tile around Mount Washington: the window, its elevations read
// here from the tile, the picture, then the fine tuning of one bound.
void MapsTabTest::mountWashington() {
  SKYBENCH_REQUIRE_REAL_FILES();
  MapsFixture f;
  const std::string tile = sky::ReadWholeFile(SKYBENCH_TESTDATA_DIR "/hgt/N44W072.hgt");
  fs::copy_file(SKYBENCH_TESTDATA_DIR "/hgt/N44W072.hgt", f.Raster() + "/N44W072.hgt");

  f.Create(44.2705, -71.3033, 10);
  QVERIFY(f.box.Dialogs().Records().empty());
  QVERIFY(f.Log().empty());  // no download, nothing logged

  // The centre as its editors hold it: three decimals.
  const double lat = f.Spin("fselat")->value(), lon = f.Spin("fseLon")->value();
  QVERIFY(std::abs(lat - 44.2705) <= 0.0005 && std::abs(lon - -71.3033) <= 0.0005);
  const std::array<double, 4> b = Around(lat, lon, 10);
  const Window w = WindowOf(b);
  QCOMPARE(w.LatN, 44);
  QCOMPARE(w.LonW, -72);
  QCOMPARE(w.LonE, -72);
  const sky::TSIArray& grid = f.Tab().Grid();
  QCOMPARE(long(grid.Rows()), w.Rows());
  QCOMPARE(long(grid.Columns()), w.Columns());
  int lowest = 9999, highest = 0;
  long lowAt = 0, highAt = 0;
  for (long i = 0; i < w.Rows(); ++i)
    for (long j = 0; j < w.Columns(); ++j) {
      const int v = TileSample(tile, w.RowStart + i, w.ColStart + j);
      QCOMPARE(int(grid(std::size_t(i), std::size_t(j))), v);
      if (v < lowest) lowest = v, lowAt = i * w.Columns() + j;
      if (v > highest) highest = v, highAt = i * w.Columns() + j;
    }
  QCOMPARE(highest, 1908);  // the summit
  QCOMPARE(f.Tab().MinElevation(), lowest);
  QCOMPARE(f.Tab().MaxElevation(), highest);
  QCOMPARE(f.Info(), "Map: " + std::to_string(w.Rows()) + " rows x " + std::to_string(w.Columns()) +
                         " columns\nElevations: " + std::to_string(lowest) + " to 1908 m");
  // The summit lies where Mount Washington is.
  QVERIFY(std::abs(b[0] - double(highAt / w.Columns()) / 1200 - 44.2706) <= 1.0 / 1200);
  QVERIFY(std::abs(b[3] + double(highAt % w.Columns()) / 1200 - -71.3033) <= 1.0 / 1200);

  // One pixel per sample: the summit white, the lowest sample green (the
  // palette's first key colour, red 141, green 225, blue 57).
  const QImage& picture = f.Tab().Picture();
  QCOMPARE(picture.width(), int(w.Columns()));
  QCOMPARE(picture.height(), int(w.Rows()));
  QCOMPARE(picture.pixel(int(highAt % w.Columns()), int(highAt / w.Columns())),
           qRgb(255, 255, 255));
  QCOMPARE(picture.pixel(int(lowAt % w.Columns()), int(lowAt / w.Columns())), qRgb(141, 225, 57));
  QVERIFY(Child<QLabel>(f.Tab(), "imMap")->pixmap().isNull() == false);

  // The bounds, the editors and their limits: inside the one tile.
  auto& state = f.Window().State();
  QCOMPARE(state.MapBounds.NorthLat, b[0]);
  QCOMPARE(state.MapBounds.SouthLat, b[1]);
  QCOMPARE(state.MapBounds.EastLon, b[2]);
  QCOMPARE(state.MapBounds.WestLon, b[3]);
  QVERIFY(!state.Saved(DataKind::Map));
  QCOMPARE(f.BoundEditsEnabled(), kAllEnabled);
  const std::pair<const char*, double> shown[] = {
      {"fseLatTop", b[0]}, {"fseLatBottom", b[1]}, {"fseLonBottom", b[2]}, {"fseLonTop", b[3]}};
  for (const auto& [name, value] : shown)
    QVERIFY2(std::abs(f.Spin(name)->value() - value) <= 0.00005 + 1e-12, name);
  for (const char* lat : {"fseLatTop", "fseLatBottom"}) {
    QCOMPARE(f.Spin(lat)->minimum(), 44.0);
    QCOMPARE(f.Spin(lat)->maximum(), 44.999);
  }
  for (const char* lon : {"fseLonTop", "fseLonBottom"}) {
    QCOMPARE(f.Spin(lon)->minimum(), -71.999);
    QCOMPARE(f.Spin(lon)->maximum(), -71.0);
  }

  // Moving the north bound rebuilds the map from the kept tile; the other
  // bounds keep their full precision.
  state.Saved(DataKind::Map) = true;
  f.Spin("fseLatTop")->setValue(44.35);
  const std::array<double, 4> moved = {44.35, b[1], b[2], b[3]};
  const Window m = WindowOf(moved);
  QCOMPARE(m.RowStart, 780L);
  QCOMPARE(long(grid.Rows()), m.Rows());
  QCOMPARE(long(grid.Columns()), m.Columns());
  for (long j = 0; j < m.Columns(); j += 7)
    QCOMPARE(int(grid(0, std::size_t(j))), int(TileSample(tile, 780, m.ColStart + j)));
  QCOMPARE(state.MapBounds.NorthLat, 44.35);
  QCOMPARE(state.MapBounds.SouthLat, b[1]);
  QCOMPARE(state.MapBounds.WestLon, b[3]);
  QCOMPARE(f.Tab().Picture().height(), int(m.Rows()));
  QVERIFY(!state.Saved(DataKind::Map));
  QCOMPARE(f.Tab().Mosaic().TilesRead(), std::size_t(1));

  // North below south: nothing is built until the bounds make a window again.
  f.Spin("fseLatTop")->setValue(44.1);
  QCOMPARE(state.MapBounds.NorthLat, 44.35);
  QCOMPARE(long(grid.Rows()), m.Rows());
  QVERIFY(f.box.Dialogs().Records().empty());
  VerifyUnlocked(f);
}

// Save writes the map shown, python reads it back; Load brings it back after
// the discard question, with fine tuning off; a damaged file changes nothing.
void MapsTabTest::saveAndLoadRoundTrip() {
  SKYBENCH_REQUIRE_REAL_FILES();
  MapsFixture f;
  fs::copy_file(SKYBENCH_TESTDATA_DIR "/hgt/N44W072.hgt", f.Raster() + "/N44W072.hgt");
  f.Window().Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  f.Create(44.2705, -71.3033, 10);
  const sky::TSIArray saved = f.Tab().Grid();
  const sky::MapBounds bounds = f.Tab().Bounds();
  QVERIFY(!saved.Empty());

  const std::string path = f.Window().State().Folders.MapsDir + "MP-20261210-2105.kxm";
  f.box.Dialogs().QueueFile(path);
  f.Button("pnmpsave")->click();
  const auto saveRequests = f.box.Dialogs().Texts(DialogRecord::Kind::SaveFile);
  QCOMPARE(saveRequests, std::vector<std::string>{"Save map file as"});
  const sky::app::FileDialogRequest& request = f.box.Dialogs().Records().back().Request;
  QCOMPARE(request.FileName, std::string("MP-20261210-2105"));
  QCOMPARE(request.DefaultSuffix, std::string("kxm"));
  QCOMPARE(request.Folder, f.Window().State().Folders.MapsDir);
  QCOMPARE(request.Filters.size(), std::size_t(1));
  QCOMPARE(request.Filters[0].Name, std::string("Kestrix map file"));
  QCOMPARE(request.Filters[0].Pattern, std::string("*.kxm"));
  QCOMPARE(f.Log(), (std::vector<std::string>{"Saving map file: " + path + "...", "Saved."}));
  QVERIFY(f.Window().State().Saved(DataKind::Map));

  // python reads the file: the bounds as float32 in the order north, west,
  // south, east, the sizes, then the samples.
  const std::string script =
      "import struct, sys\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "n, w, s, e = struct.unpack_from('<ffff', d, 0)\n"
      "rows, cols = struct.unpack_from('<HH', d, 16)\n"
      "v = struct.unpack_from('<%dh' % (rows * cols), d, 20)\n"
      "print(repr(n), repr(w), repr(s), repr(e), rows, cols, len(d), sum(v), v[0], v[-1])\n";
  QCOMPARE(sky::test::RunTool({"/usr/bin/python3", "-c", script, path}, f.Work() + "-kxm.txt"), 0);
  std::ifstream in(f.Work() + "-kxm.txt");
  double n = 0, w = 0, s = 0, e = 0;
  long rows = 0, cols = 0, size = 0, sum = 0, first = 0, last = 0;
  in >> n >> w >> s >> e >> rows >> cols >> size >> sum >> first >> last;
  QVERIFY(bool(in));
  QCOMPARE(n, double(float(bounds[0])));
  QCOMPARE(w, double(float(bounds[3])));
  QCOMPARE(s, double(float(bounds[1])));
  QCOMPARE(e, double(float(bounds[2])));
  QCOMPARE(rows, long(saved.Rows()));
  QCOMPARE(cols, long(saved.Columns()));
  QCOMPARE(size, 20 + rows * cols * 2);
  long ours = 0;
  for (const std::int16_t v : saved.Samples()) ours += v;
  QCOMPARE(sum, ours);
  QCOMPARE(first, long(saved(0, 0)));
  QCOMPARE(last, long(saved(saved.Rows() - 1, saved.Columns() - 1)));

  // Another map, unsaved; loading the file asks first.
  f.Create(44.5, -71.5, 10);
  QVERIFY(!(f.Tab().Grid() == saved));
  f.box.Dialogs().Clear();
  f.box.Dialogs().QueueYesNo(false);
  f.Button("pnmpload")->click();
  QCOMPARE(f.Questions(),
           std::vector<std::string>{"Current map file is new. Do you want discart changes?"});
  QVERIFY(f.box.Dialogs().Texts(DialogRecord::Kind::OpenFile).empty());
  QVERIFY(!(f.Tab().Grid() == saved));

  f.box.Dialogs().Clear();
  f.box.Dialogs().QueueYesNo(true);
  f.box.Dialogs().QueueFile(path);
  f.Button("pnmpload")->click();
  QCOMPARE(f.box.Dialogs().Texts(DialogRecord::Kind::OpenFile),
           std::vector<std::string>{"Open map file"});
  QVERIFY(f.Tab().Grid() == saved);
  QCOMPARE(f.Tab().Bounds()[0], double(float(bounds[0])));
  QCOMPARE(f.Tab().Bounds()[1], double(float(bounds[1])));
  QCOMPARE(f.Tab().Bounds()[2], double(float(bounds[2])));
  QCOMPARE(f.Tab().Bounds()[3], double(float(bounds[3])));
  QCOMPARE(f.Window().State().MapBounds.NorthLat, double(float(bounds[0])));
  QCOMPARE(f.Tab().Picture().size(), QSize(int(saved.Columns()), int(saved.Rows())));
  QCOMPARE(f.Log(), (std::vector<std::string>{"Loading map file: " + path + "...", "Loaded."}));
  QVERIFY(!f.Window().State().MapLoading);
  // Fine tuning is off for a map from a file, also when the tab is selected
  // again; the editors show the file's bounds over their whole ranges.
  QCOMPARE(f.BoundEditsEnabled(), kAllDisabled);
  f.Window().ShowTab(TabIndex::Flights);
  f.Window().ShowTab(TabIndex::Maps);
  QCOMPARE(f.BoundEditsEnabled(), kAllDisabled);
  QCOMPARE(f.Spin("fseLatTop")->minimum(), -60.0);
  QCOMPARE(f.Spin("fseLonTop")->maximum(), 180.0);
  QVERIFY(std::abs(f.Spin("fseLonTop")->value() - bounds[3]) <= 0.00005 + 1e-6);

  // Damaged files and a missing one leave the map as it was. (A load leaves
  // the saved flag as it was: the map made before is still asked about.)
  const std::string mapsDir = f.Window().State().Folders.MapsDir;
  std::string header(20, '\0');
  sky::WriteFileAtomic(mapsDir + "zero-rows.kxm", header);
  std::string beyond = sky::ReadWholeFile(path).substr(0, 100);
  sky::WriteFileAtomic(mapsDir + "short.kxm", beyond);
  // North and south swapped: the north bound lies south of the south bound.
  std::string reversed = sky::ReadWholeFile(path);
  std::swap_ranges(reversed.begin(), reversed.begin() + 4, reversed.begin() + 8);
  sky::WriteFileAtomic(mapsDir + "reversed.kxm", reversed);
  for (const std::string& bad :
       {mapsDir + "zero-rows.kxm", mapsDir + "short.kxm", mapsDir + "reversed.kxm"}) {
    f.box.Dialogs().Clear();
    f.box.Dialogs().QueueYesNo(true);
    f.box.Dialogs().QueueFile(bad);
    f.Button("pnmpload")->click();
    QCOMPARE(f.Questions().size(), std::size_t(1));
    QCOMPARE(f.box.Dialogs().Texts(DialogRecord::Kind::Error).size(), std::size_t(1));
    QCOMPARE(f.Log().front(), "Loading map file: " + bad + "...");
    QVERIFY(f.Tab().Grid() == saved);
    QCOMPARE(f.Tab().Bounds()[0], double(float(bounds[0])));
    QCOMPARE(f.Tab().Bounds()[1], double(float(bounds[1])));
    QCOMPARE(f.Tab().Picture().size(), QSize(int(saved.Columns()), int(saved.Rows())));
    QCOMPARE(f.Log().back().rfind("Not loaded: ", 0), std::size_t(0));
  }
  f.box.Dialogs().Clear();
  f.box.Dialogs().QueueYesNo(true);
  f.box.Dialogs().QueueFile(mapsDir + "nowhere.kxm");
  f.Button("pnmpload")->click();
  QCOMPARE(f.Log().back(), std::string("File not found."));
  QVERIFY(f.Tab().Grid() == saved);
  QVERIFY(f.box.Dialogs().Unexpected().empty());
}

// The example of a map around 45.5 N, 9.0 E: N45E008 is at hand, N45E009 is
// downloaded, extracted into the raster-map folder, and the map is built.
void MapsTabTest::downloadsTheMissingTile() {
  MapsFixture f;
  sky::test::WritePositionTile(f.Raster(), 45, 8);
  f.ServeTile(45, 9);
  f.box.Dialogs().QueueYesNo(true);
  f.Create(45.5, 9.0, 10);

  QCOMPARE(f.Questions(), std::vector<std::string>{Question({"N45E009.hgt"})});
  QVERIFY(f.Warnings().empty());
  QCOMPARE(f.Log(), (std::vector<std::string>{
                        "Download needed raster maps from internet.",
                        "Try to download N45E009.hgt.zip",
                        "Raster map N45E009.hgt.zip downloaded.",
                        "Try to extract N45E009.hgt.zip",
                        "Raster map N45E009.hgt added to raster maps folder.",
                        "Raster maps download completed.",
                    }));
  QCOMPARE(f.server.RequestCount("/srtm/N45E009.hgt.zip"), 1);
  QCOMPARE(FilesIn(f.Raster()), (std::vector<std::string>{"N45E008.hgt", "N45E009.hgt"}));
  QVERIFY(sky::ReadWholeFile(f.Raster() + "/N45E009.hgt") == PositionTileBytes(45, 9));
  QVERIFY(FilesIn(f.Tmp()).empty());
  VerifyUnlocked(f);

  // The map: about 45.628164 N, 45.371836 S, 8.871836 W, 9.128164 E.
  const std::array<double, 4> b = Around(45.5, 9.0, 10);
  QVERIFY(std::abs(b[0] - 45.628164) < 1e-6);
  QVERIFY(std::abs(b[3] - 8.871836) < 1e-6);
  const Window w = WindowOf(b);
  const sky::TSIArray& grid = f.Tab().Grid();
  QCOMPARE(long(grid.Rows()), w.Rows());
  QCOMPARE(long(grid.Columns()), w.Columns());
  for (long i = 0; i < w.Rows(); ++i)
    for (long j = 0; j < w.Columns(); ++j)
      if (grid(std::size_t(i), std::size_t(j)) != ExpectedPositionSample(w, i, j))
        QFAIL(qPrintable(QString("sample %1, %2").arg(i).arg(j)));
  QCOMPARE(f.Tab().Picture().size(), QSize(int(w.Columns()), int(w.Rows())));
  QVERIFY(!f.Window().State().Saved(DataKind::Map));
  // Latitude limits 45 .. 45.999, longitude limits 8 .. 9.999.
  for (const char* lat : {"fseLatTop", "fseLatBottom"}) {
    QCOMPARE(f.Spin(lat)->minimum(), 45.0);
    QCOMPARE(f.Spin(lat)->maximum(), 45.999);
  }
  for (const char* lon : {"fseLonTop", "fseLonBottom"}) {
    QCOMPARE(f.Spin(lon)->minimum(), 8.0);
    QCOMPARE(f.Spin(lon)->maximum(), 9.999);
  }
  QCOMPARE(f.Spin("fseLatTop")->value(), 45.6282);
  QCOMPARE(f.Spin("fseLatBottom")->value(), 45.3718);
  QCOMPARE(f.Spin("fseLonTop")->value(), 8.8718);
  QCOMPARE(f.Spin("fseLonBottom")->value(), 9.1282);
  QCOMPARE(f.BoundEditsEnabled(), kAllEnabled);

  // All tiles at hand now: another map asks nothing and logs nothing.
  f.box.Dialogs().Clear();
  f.Window().ClearLog();
  f.Create(45.4, 8.9, 12);
  QVERIFY(f.box.Dialogs().Records().empty());
  QVERIFY(f.Log().empty());
  QCOMPARE(long(f.Tab().Grid().Rows()), WindowOf(Around(45.4, 8.9, 12)).Rows());
  QCOMPARE(f.server.RequestCount("/srtm/N45E009.hgt.zip"), 1);
}

// Each failure: a log line that says what happened, no tile written, the
// damaged tile that was there and the map shown left exactly as they were.
void MapsTabTest::failedDownloadsKeepEveryFile_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<bool>("extraction");  // the archive came, its extraction failed
  QTest::addColumn<QString>("reason");   // part of the line after the error line
  QTest::newRow("404") << 0 << false << "the server answered 404 Not Found";
  QTest::newRow("body cut short") << 1 << false << "of the";
  QTest::newRow("no server") << 2 << false << "no connection to 127.0.0.1";
  QTest::newRow("entry named ../") << 3 << true << "an entry with an unsafe name";
  QTest::newRow("entry under another name") << 4 << true << "does not hold N45E009.hgt";
  QTest::newRow("entry of the wrong size") << 5 << true << "holds 1000 bytes instead of 2884802";
  QTest::newRow("a web page instead") << 6 << true << "is refused";
}

void MapsTabTest::failedDownloadsKeepEveryFile() {
  QFETCH(int, row);
  QFETCH(bool, extraction);
  QFETCH(QString, reason);

  std::optional<std::string> url;
  if (row == 2) url = LocalHttpServer::RefusingUrl("/srtm/");
  MapsFixture f(url);
  sky::test::WritePositionTile(f.Raster(), 45, 8);
  // A damaged copy of the tile to download: counted as missing, and kept.
  const std::string damaged(1000, '\x5A');
  sky::WriteFileAtomic(f.Raster() + "/N45E009.hgt", damaged);
  const std::string name = "N45E009.hgt";
  const std::string tile = PositionTileBytes(45, 9);
  HttpRoute route;
  switch (row) {
    case 0:
      route.Status = 404;
      route.Reason = "Not Found";
      route.Body = "<html>Not Found</html>";
      break;
    case 1:
      route.Body = MakeZip(f.Work(), {{name, tile}}, false);
      route.SendBytes = route.Body.size() / 2;
      break;
    case 3:
      route.Body = MakeZip(f.Work(), {{"../" + name, tile}}, false);
      break;
    case 4:
      route.Body = MakeZip(f.Work(), {{"N46E009.hgt", tile}}, false);
      break;
    case 5:
      route.Body = MakeZip(f.Work(), {{name, damaged}}, false);
      break;
    case 6:
      route.Body = "<html><body>Please log in to the Wi-Fi</body></html>";
      break;
    default:
      break;
  }
  f.server.Serve("/srtm/" + name + ".zip", route);

  // A map at hand first: around 45.5 N, 8.5 E from N45E008 alone.
  f.Create(45.5, 8.5, 10);
  const sky::TSIArray before = f.Tab().Grid();
  const sky::MapBounds bounds = f.Tab().Bounds();
  const QImage picture = f.Tab().Picture();
  QVERIFY(!before.Empty());
  f.Window().State().Saved(DataKind::Map) = true;
  const std::array<double, 3> top = {f.Spin("fseLatTop")->value(), f.Spin("fseLatTop")->minimum(),
                                     f.Spin("fseLatTop")->maximum()};

  f.box.Dialogs().QueueYesNo(true);
  f.Create(45.5, 9.0, 10);
  QCOMPARE(f.Questions(), std::vector<std::string>{Question({name})});
  const std::vector<std::string> log = f.Log();
  std::vector<std::string> expected = {"Download needed raster maps from internet.",
                                       "Try to download N45E009.hgt.zip"};
  if (extraction) {
    expected.push_back("Raster map N45E009.hgt.zip downloaded.");
    expected.push_back("Try to extract N45E009.hgt.zip");
    expected.push_back("Error during raster map N45E009.hgt.zip extraction.");
  } else {
    expected.push_back("Error on downloading N45E009.hgt" + std::string(kDownloadError));
  }
  QCOMPARE(log.size(), expected.size() + 2);
  for (std::size_t i = 0; i < expected.size(); ++i) QCOMPARE(log[i], expected[i]);
  QVERIFY2(QString::fromStdString(log[expected.size()]).contains(reason),
           log[expected.size()].c_str());
  QCOMPARE(log.back(), std::string("Raster maps download failed."));

  // Every file as it was; nothing left in the temporary folder, nothing
  // written beside the raster-map folder.
  QCOMPARE(FilesIn(f.Raster()), (std::vector<std::string>{"N45E008.hgt", "N45E009.hgt"}));
  QVERIFY(sky::ReadWholeFile(f.Raster() + "/N45E009.hgt") == damaged);
  QVERIFY(FilesIn(f.Tmp()).empty());
  QVERIFY(!fs::exists(fs::path(f.Raster()).parent_path().parent_path() / name));
  QVERIFY(!fs::exists(f.box.Root() + "/" + name));
  // The map shown, its bounds, editors and saved flag as they were.
  QVERIFY(f.Tab().Grid() == before);
  QVERIFY(f.Tab().Bounds() == bounds);
  QVERIFY(f.Tab().Picture() == picture);
  QCOMPARE(f.Window().State().MapBounds.NorthLat, bounds[0]);
  QVERIFY(f.Window().State().Saved(DataKind::Map));
  QCOMPARE(f.Spin("fseLatTop")->value(), top[0]);
  QCOMPARE(f.Spin("fseLatTop")->minimum(), top[1]);
  QCOMPARE(f.Spin("fseLatTop")->maximum(), top[2]);
  QVERIFY(f.Warnings().empty());
  VerifyUnlocked(f);
}

// Abort during the first of two slow tile downloads, and between the first
// and the second: the window locked meanwhile, nothing more downloaded, no map.
void MapsTabTest::abort_data() {
  QTest::addColumn<bool>("during");
  QTest::newRow("during a tile") << true;
  QTest::newRow("between tiles") << false;
}

void MapsTabTest::abort() {
  QFETCH(bool, during);
  MapsFixture f;
  HttpRoute slow;
  if (during) {
    slow.ChunkBytes = 16 * 1024;
    slow.ChunkIntervalMs = 20;
  }
  f.ServeTile(45, 8, slow);
  f.ServeTile(45, 9);
  f.box.Dialogs().QueueYesNo(true);

  LockSeen seen;
  QTimer poll;
  QMetaObject::Connection logged;
  if (during) {
    // Once body bytes of the first tile came in.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const auto requests = f.server.Requests("/srtm/N45E008.hgt.zip");
      if (seen.Seen || requests.empty() || requests[0].BytesSent < 64 * 1024) return;
      seen = LookAtLock(f);
      f.Abort()->click();
    });
    poll.start();
  } else {
    // As soon as the first tile is in the raster-map folder.
    auto* memo = Child<QPlainTextEdit>(f.Window(), "Memo1");
    // The handler outlives this block: it holds the memo by value.
    logged = QObject::connect(memo, &QPlainTextEdit::textChanged, [&, memo] {
      if (seen.Seen ||
          !memo->toPlainText().contains("Raster map N45E008.hgt added to raster maps folder."))
        return;
      seen = LookAtLock(f);
      f.Abort()->click();
    });
  }
  f.Create(45.5, 9.0, 10);
  poll.stop();
  QObject::disconnect(logged);

  QVERIFY(seen.Seen);
  QVERIFY(!seen.TabsEnabled);
  QVERIFY(!seen.PortEnabled);
  QVERIFY(!seen.OptionsEnabled);
  QVERIFY(seen.AbortVisible);
  QVERIFY(seen.AbortEnabled);
  QVERIFY(seen.BusyVisible);
  QVERIFY(!seen.Idle);
  QVERIFY(!seen.Closed);

  std::vector<std::string> expected = {"Download needed raster maps from internet.",
                                       "Try to download N45E008.hgt.zip"};
  if (!during) {
    expected.push_back("Raster map N45E008.hgt.zip downloaded.");
    expected.push_back("Try to extract N45E008.hgt.zip");
    expected.push_back("Raster map N45E008.hgt added to raster maps folder.");
  }
  expected.push_back("Raster maps download aborted.");
  QCOMPARE(f.Log(), expected);
  QCOMPARE(f.server.RequestCount("/srtm/N45E009.hgt.zip"), 0);
  if (during) {
    const auto first = f.server.Requests("/srtm/N45E008.hgt.zip");
    QCOMPARE(first.size(), std::size_t(1));
    QVERIFY(!first[0].Completed);
    QVERIFY(FilesIn(f.Raster()).empty());
  } else {
    // A tile added before the abort stays.
    QCOMPARE(FilesIn(f.Raster()), std::vector<std::string>{"N45E008.hgt"});
  }
  QVERIFY(FilesIn(f.Tmp()).empty());
  QVERIFY(f.Tab().Grid().Empty());
  QVERIFY(f.Tab().Picture().isNull());
  QCOMPARE(f.BoundEditsEnabled(), kAllDisabled);
  QVERIFY(f.box.Dialogs().Unexpected().empty());
  VerifyUnlocked(f);
  QVERIFY(!f.Window().State().MapCreating);

  // The Abort left behind does not stop the next download.
  f.box.Dialogs().QueueYesNo(true);
  f.ServeTile(45, 8);
  f.Create(45.5, 9.0, 10);
  QCOMPARE(f.Log().back(), std::string("Raster maps download completed."));
  QVERIFY(!f.Tab().Grid().Empty());
}

// A tile gone from the folder after the map was made: moving a bound is
// refused with a warning, no download is offered, the map stays.
void MapsTabTest::boundMovedBeyondTheTiles() {
  MapsFixture f;
  sky::test::WritePositionTile(f.Raster(), 45, 8);
  f.Create(45.5, 8.5, 10);
  const sky::TSIArray before = f.Tab().Grid();
  const sky::MapBounds bounds = f.Tab().Bounds();
  QVERIFY(!before.Empty());
  fs::remove(f.Raster() + "/N45E008.hgt");
  f.Spin("fseLatTop")->setValue(45.7);
  QCOMPARE(f.Warnings(),
           std::vector<std::string>{
               "You can resize the map only into the raster map bounds. Please setup new radius."});
  QVERIFY(f.Questions().empty());
  QVERIFY(f.Tab().Grid() == before);
  QVERIFY(f.Tab().Bounds() == bounds);
  QCOMPARE(f.Window().State().MapBounds.NorthLat, bounds[0]);
}

void MapsTabTest::infoIsHeardAsShown() {
  MapsFixture f;
  QLabel* info = Child<QLabel>(f.Tab(), "lbmpinfo");
  const struct {
    const char* name;
    std::string bytes;
    QString shown;
  } maps[] = {
      {"small.kxm", MapFileBytes({45.5f, 7.0f, 45.0f, 7.5f}, 2, 3, {120, 340, -5, 1500, 77, 800}),
       "Map: 2 rows x 3 columns\nElevations: -5 to 1500 m"},
      {"strip.kxm", MapFileBytes({46.25f, 8.0f, 46.0f, 8.75f}, 1, 4, {10, 20, 30, 40}),
       "Map: 1 rows x 4 columns\nElevations: 10 to 40 m"},
  };
  for (const auto& map : maps) {
    const std::string path = f.Work() + "-" + map.name;
    sky::WriteFileAtomic(path, map.bytes);
    f.box.Dialogs().QueueFile(path);
    f.Button("pnmpload")->click();
    QCOMPARE(info->text(), map.shown);
    QCOMPARE(HeardName(info), map.shown);
  }
  QVERIFY(f.box.Dialogs().Unexpected().empty());
  QVERIFY(f.box.Dialogs().AllAnswersUsed());
}

SKYBENCH_WINDOW_TEST_MAIN(MapsTabTest)
#include "test_maps_tab.moc"
