// The AirSpaces tab: the buttons, the class filter and the grid, importing
// the real OpenAir files, refused files, the class filter and deleted rows
// as the selection that is saved, the own file and KML, the discard
// question, and the upload into the instrument's airspace pages against the
// simulator: what it erases and writes under each erase reading of the
// instrument, refusals before connecting, Abort, and failures mid-upload.
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/AirSpacesTab.h"
#include "app/MainWindow.h"
#include "data/AirSpace.h"
#include "data/FileIO.h"
#include "formats/AirspaceGrid.h"
#include "protocol/DeviceLink.h"
#include "protocol/SerialPort.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/NumberText.h"
#include "tests/support/PythonAirspaceImage.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RunTool.h"

using sky::StringGrid;
using sky::app::AirSpacesTab;
using sky::app::DataKind;
using sky::app::TSMain;
using sky::test::DialogRecord;
using sky::test::HeardName;
using sky::test::WindowSandbox;
namespace ascol = sky::ascol;

namespace {

using Row = std::vector<std::string>;

// The real OpenAir files sit under the test-data folder fixed at build time; every test that reads
// one starts with SKYBENCH_REQUIRE_REAL_FILES.
const std::string kRealDir = std::string(SKYBENCH_TESTDATA_DIR) + "/openair/";
const std::string kGermanFile = kRealDir + "2026_03_Airspace_Germany_OA1.txt";
const std::string kMalawiFile = kRealDir + "MW-ASP-National-XCSoar.txt";
const std::string kXcsoarFile = kRealDir + "xcsoar_test_openair.txt";

// Object names of the tab's five buttons; tabLayout expects them in this order from top to bottom,
// and ButtonsEnabled checks each of them.
const char* const kButtons[] = {"pnasload", "pnassave", "pnasupload", "pnasdelete", "pnasclear"};
// The fifteen class labels of the filter list, in list order. The grid's type column uses these
// same texts, so classFilterHidesAndShowsClasses can match a row's type cell directly against a
// label it unchecked.
const char* const kFilterNames[] = {"CTR",     "Restrict",  "Danger",    "Prohibited", "Class A",
                                    "Class B", "Class C",   "Class D",   "Class E",    "Class F",
                                    "Class G", "Class TMZ", "Class UKN", "No Glider",  "Wave"};

// Exact texts the tab shows in its dialogs. The tests compare whole strings, so any change to the
// tab's wording must be made here as well.
const char* const kEmptyMessage = "The selected air spaces list is empty.";
const char* const kCountMessage =
    "Air spaces count exceeds 500. Please reduce the number of airspaces before upload it.";
const char* const kSizeMessage =
    "Air spaces file is to big. Please remove unused air spaces and retry.";
const char* const kDiscardQuestion = "Current AirSpaces file is new. Do you want discart changes?";
const char* const kDeleteQuestion = "Do you want delete selected air space?";
// The log line expected when the instrument disappears partway through the erase phase.
const char* const kAdviceLine =
    "Please verify connection and exit and re-enter from SkyBench mode.";

// The upload's flash layout as the tests check it: erases cover pages 256 to 399 (256 plus 144
// minus one), and the image is written from page 256 on, one 4096-byte page per block.
constexpr int kFirstPage = 256;
constexpr int kPages = 144;
constexpr std::size_t kPageSize = 4096;

AirSpacesTab& Tab(TSMain& w) { return *w.AirSpaces(); }

template <class T>
T* Child(QWidget& parent, const QString& name) {
  // A missing name stops the whole run through qFatal, so a renamed widget fails at once instead
  // of causing a null dereference later.
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

QPushButton* Button(TSMain& w, const char* name) { return Child<QPushButton>(Tab(w), name); }
void Click(TSMain& w, const char* name) { Button(w, name)->click(); }
// The Abort control and the progress label belong to the main window, not to the tab, so they are
// looked up from w.
QPushButton* AbortControl(TSMain& w) { return Child<QPushButton>(w, "lbabort"); }
QLabel* Progress(TSMain& w) { return Child<QLabel>(w, "lbprogress"); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Splits on CR, LF and CRLF alike, with a CRLF pair counting as one break. Empty lines are kept,
// and text after the last break is kept only if it is not empty. Example: "a\r\n\nb" gives {"a",
// "", "b"}, while "a\n" gives {"a"}.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      // Skipping the LF of a CRLF pair keeps it from producing an extra empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> LogLines(WindowSandbox& box) { return SplitLines(box.LogText()); }

bool HasLogLine(WindowSandbox& box, const std::string& line) {
  const auto lines = LogLines(box);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts whole-line matches only; a line that merely contains the text is not counted.
int CountLogLines(WindowSandbox& box, const std::string& line) {
  const auto lines = LogLines(box);
  return int(std::count(lines.begin(), lines.end(), line));
}

// The lines appear in the log in this order (others may come between).
bool LogInOrder(WindowSandbox& box, const std::vector<std::string>& expected) {
  // Each search starts just past the previous match, so an expected line listed twice needs two
  // matching log lines.
  const auto lines = LogLines(box);
  auto at = lines.begin();
  for (const std::string& e : expected) {
    at = std::find(at, lines.end(), e);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

// Every data row, index cell first.
std::vector<Row> DataRows(const StringGrid& grid) {
  std::vector<Row> rows;
  // Row 0 of the grid holds the column titles, so data starts at row 1. Note that Cell takes the
  // column first and the row second.
  for (int r = 1; r < grid.RowCount(); ++r) {
    Row row;
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Column(const StringGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r < grid.RowCount(); ++r) cells.push_back(grid.Cell(col, r));
  return cells;
}

// Both ends are inclusive: Numbers(1, 3) gives {"1", "2", "3"}.
std::vector<std::string> Numbers(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The class text of every AC record of an OpenAir text, in file order.
std::vector<std::string> AcRecords(const std::string& text) {
  // Matches "AC" at the start of a line after optional blanks, in any case, and captures the first
  // non-blank word after it. The number of matches is the number of airspaces the importer must
  // produce.
  static const std::regex ac(R"(^\s*AC\s+(\S+))", std::regex::icase);
  std::vector<std::string> classes;
  std::smatch m;
  for (const std::string& line : SplitLines(text))
    if (std::regex_search(line, m, ac)) classes.push_back(m[1]);
  return classes;
}

// Every line gets the end appended, the last one included, so the copy always ends with a line
// end, whatever the source had.
std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (const std::string& line : SplitLines(text)) out += line + end;
  return out;
}

// Writes into the sandbox root and returns the full path, ready to be queued as the file dialog's
// answer.
std::string WriteText(WindowSandbox& box, const std::string& name, const std::string& text) {
  const std::string path = box.Root() + "/" + name;
  sky::WriteFileAtomic(path, text);
  return path;
}

// A square of about 0.1 degree whose south-west corner is (lat, lon).
std::string Square(double lat, double lon) {
  // Four decimals per coordinate. The corners run south-west, north-west, north-east, south-east;
  // Square(45, 7) gives 45.0000/7.0000, 45.1000/7.0000, 45.1000/7.1000 and 45.0000/7.1000.
  auto p = [](double la, double lo) {
    return "DP " + sky::test::FixedText(la, 4) + " N " + sky::test::FixedText(lo, 4) + " E\n";
  };
  return p(lat, lon) + p(lat + 0.1, lon) + p(lat + 0.1, lon + 0.1) + p(lat, lon + 0.1);
}

std::string Airspace(const std::string& cls, const std::string& name, const std::string& shape) {
  // A minimal OpenAir record: the class, the name, a floor at GND and a ceiling of 2000FT,
  // followed by the shape lines.
  return "AC " + cls + "\nAN " + name + "\nAL GND\nAH 2000FT\n" + shape;
}

// Five squares of five classes, named A to E.
std::string FiveAirspaces() {
  // A is CTR, B is R and C is Q. The tests hide these through the labels "CTR", "Restrict" and
  // "Danger".
  const char* classes[] = {"CTR", "R", "Q", "C", "D"};
  std::string text;
  // Each square lies one degree north of the previous one, so the five never overlap.
  for (int i = 0; i < 5; ++i)
    text += Airspace(classes[i], std::string(1, char('A' + i)), Square(45 + i, 7));
  return text;
}

// A polygon of `points` distinct points on a small circle (closed by the
// reader with one more).
std::string ManyPointPolygon(int points, double lat, double lon) {
  std::string shape;
  for (int i = 0; i < points; ++i) {
    // Equal angle steps; with 500 points the step is 2π/500.
    const double a = 2 * 3.141592653589793 * i / points;
    // The points lie 0.05 degree from the centre and are written with six decimals, so
    // neighbouring points stay distinct even at 500 points.
    shape += "DP " + sky::test::FixedText(lat + 0.05 * std::sin(a), 6) + " N " +
             sky::test::FixedText(lon + 0.05 * std::cos(a), 6) + " E\n";
  }
  return shape;
}

// The window, shown, with the AirSpaces tab in front.
TSMain& Open(WindowSandbox& box) {
  // processEvents lets the show and the tab switch finish before any test looks at geometry or the
  // grid.
  TSMain& w = box.CreateWindow();
  w.ShowTab(sky::app::TabIndex::AirSpaces);
  QCoreApplication::processEvents();
  return w;
}

// Queues the path and the filter the file dialog will return, then clicks Load. The filter number
// is 1-based into the dialog's filter list. For a load, 1 is the own .kxs format and 2 is OpenAir;
// for a save, 1 is .kxs and 2 is KML, as the requests checked in importsTheRealFiles and
// ownFileRoundTrip show.
void Load(WindowSandbox& box, const std::string& path, int filter) {
  box.Dialogs().QueueFile(path, filter);
  Click(box.Window(), "pnasload");
}

void Save(WindowSandbox& box, const std::string& path, int filter) {
  box.Dialogs().QueueFile(path, filter);
  Click(box.Window(), "pnassave");
}

// The grid view counts as well, because the upload disables it together with the buttons.
bool ButtonsEnabled(TSMain& w) {
  for (const char* name : kButtons)
    if (!Button(w, name)->isEnabled()) return false;
  return Tab(w).GridView()->isEnabled();
}

QListWidgetItem* FilterItem(TSMain& w, const std::string& name) {
  // A linear search by label; an unknown label stops the run through qFatal.
  QListWidget* filter = Tab(w).ClassFilter();
  for (int i = 0; i < filter->count(); ++i)
    if (filter->item(i)->text().toStdString() == name) return filter->item(i);
  qFatal("no class %s", name.c_str());
}

// Changes a check as a click on the item's box does.
void SetChecked(TSMain& w, const std::string& name, bool checked) {
  FilterItem(w, name)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void ClickRow(TSMain& w, int gridRow) {
  QTableView* view = Tab(w).GridView();
  // Grid row 1 is view row 0, because the titles row becomes the view's header. ClickRow(w, 3)
  // therefore clicks model row 2, the third shown airspace, through the viewport, so the selection
  // changes as it would for a mouse.
  const QRect rect = view->visualRect(view->model()->index(gridRow - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

// Little-endian fields read by hand.
std::uint16_t U16(const std::string& b, std::size_t at) {
  // Example: the bytes 02 00 read as 2.
  return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}
std::uint32_t U32(const std::string& b, std::size_t at) {
  // Built from two U16 halves, low half first. Example: the bytes 10 00 01 00 give 16 | 1 << 16 =
  // 65552.
  return std::uint32_t(U16(b, at)) | std::uint32_t(U16(b, at + 2)) << 16;
}

// The names of the records of an airspace image, as stored (40 bytes).
std::vector<std::string> ImageNames(const std::string& image) {
  std::vector<std::string> names;
  // An image shorter than 20 bytes has no count field, so it yields no names.
  if (image.size() < 20) return names;
  // The record count is at byte 18, and 4-byte record offsets follow from byte 20. Each name
  // starts 38 bytes into its record. With two records, the offsets sit at bytes 20 and 24.
  const int n = U16(image, 18);
  for (int i = 0; i < n; ++i) names.push_back(image.substr(U32(image, 20 + 4 * i) + 38, 40));
  return names;
}

// A name as the image stores it: cut to 40 bytes, blank-padded.
std::string Stored(const std::string& name) {
  // The name is upper-cased first, then padded with 40 blanks and cut. "a" becomes "A" plus 39
  // blanks, and a 50-character name loses its last ten characters.
  return (UpperAscii(name) + std::string(40, ' ')).substr(0, 40);
}

std::string Bytes(const std::string& hex) {
  std::string out;
  // Each pair of hex digits becomes one byte, and an odd trailing digit is ignored. "0AFF" gives
  // the bytes 10 and 255.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// A received sentence without "$" and "*" and its checksum.
std::string Body(const std::string& sentence) {
  const std::size_t star = sentence.rfind('*');
  // Drops the first character and everything from the last '*' on, so "$PKXFVID*hh" gives
  // "PKXFVID". Without a '*', everything after the first character is kept.
  return sentence.substr(1, star == std::string::npos ? std::string::npos : star - 1);
}

std::vector<std::string> Bodies(sky::test::VyrSim& sim) {
  std::vector<std::string> bodies;
  for (const std::string& s : sim.ReceivedSentences()) bodies.push_back(Body(s));
  return bodies;
}

// An erase is a write of one FF byte at offset 0 of the page; EraseBody(300) gives
// "PKXFWMM,1,300,0,1,FF". uploadWritesTheImage checks how each erase reading of the simulator
// turns this into page contents.
std::string EraseBody(int page) { return "PKXFWMM,1," + std::to_string(page) + ",0,1,FF"; }

std::string Trace(WindowSandbox& box, sky::test::VyrSim* sim) {
  // The log followed by every sentence the simulator received, each prefixed "> ". It serves as
  // the failure message, so a broken upload shows both sides.
  std::string trace = box.LogText();
  if (sim != nullptr)
    for (const std::string& s : sim->ReceivedSentences()) trace += "\n> " + s;
  return trace;
}

// The transfer is over: port closed, idle, the tab usable again.
bool TransferEnded(TSMain& w) {
  // All four conditions must hold: the port is closed, the link is idle, the buttons and the grid
  // are enabled again, and the Abort control is hidden.
  return !w.Link().Port().IsOpen() && w.Link().Idle && ButtonsEnabled(w) &&
         !AbortControl(w)->isVisible();
}

}  // namespace

class AirSpacesTabTest : public QObject {
  Q_OBJECT

 private slots:
  void tabLayout();
  void importsTheRealFiles_data();
  void importsTheRealFiles();
  void refusedFilesChangeNothing();
  void classFilterHidesAndShowsClasses();
  void deletedRowsKeepTheirIndices();
  void totalIsHeardAsShown();
  void ownFileRoundTrip();
  void kmlExport();
  void discardQuestionGuardsLoadAndEmpty();
  void uploadWritesTheImage_data();
  void uploadWritesTheImage();
  void uploadRefusedBeforeConnecting();
  void abortDuringTheUpload_data();
  void abortDuringTheUpload();
  void failuresEndTheUploadCleanly_data();
  void failuresEndTheUploadCleanly();
  void noInstrumentNoWritePhase();
};

void AirSpacesTabTest::tabLayout() {
  WindowSandbox box;
  TSMain& w = Open(box);
  const struct {
    const char* name;
    const char* caption;
  } buttons[] = {
      {"pnasload", "Load from file"}, {"pnassave", "Save to file"}, {"pnasupload", "Upload to Vyr"},
      {"pnasdelete", "Delete row"},   {"pnasclear", "Empty list"},
  };
  QWidget* previous = nullptr;
  for (const auto& b : buttons) {
    // Each caption doubles as the accessible name. Each button must sit below the one before it,
    // and its caption must fit inside its width.
    QPushButton* button = Button(w, b.name);
    QCOMPARE(button->text(), QString(b.caption));
    QCOMPARE(button->accessibleName(), QString(b.caption));
    if (previous != nullptr) QVERIFY(button->y() > previous->y());
    QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
    previous = button;
  }
  QVERIFY(ButtonsEnabled(w));

  // The class filter: fifteen classes in order, all checked, named by its label.
  QListWidget* filter = Tab(w).ClassFilter();
  QCOMPARE(filter->objectName(), QString("ChkASFilter"));
  QCOMPARE(filter->accessibleName(), QString("AirSpaces type"));
  QCOMPARE(Child<QLabel>(Tab(w), "Label12")->text(), QString("AirSpaces type"));
  QCOMPARE(filter->count(), 15);
  for (int i = 0; i < 15; ++i) {
    QCOMPARE(filter->item(i)->text(), QString(kFilterNames[i]));
    QCOMPARE(filter->item(i)->checkState(), Qt::Checked);
    QVERIFY(filter->item(i)->flags() & Qt::ItemIsUserCheckable);
  }
  // Every item can be seen whole in the panel without scrolling, its text
  // beside its box.
  for (int i = 0; i < 15; ++i) {
    const QRect rect = filter->visualItemRect(filter->item(i));
    QVERIFY2(filter->viewport()->rect().contains(rect), kFilterNames[i]);
    // The 24 pixels leave room for the check box beside the label text.
    QVERIFY2(filter->fontMetrics().horizontalAdvance(QString(kFilterNames[i])) + 24 < rect.width(),
             kFilterNames[i]);
  }

  QTableView* view = Tab(w).GridView();
  QCOMPARE(view->objectName(), QString("gras"));
  QCOMPARE(view->accessibleName(), QString("AirSpaces"));
  QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The total is heard as it reads; its caption is its description.
  QLabel* total = Child<QLabel>(Tab(w), "lbtotas");
  QCOMPARE(HeardName(total), total->text());
  QCOMPARE(total->accessibleDescription(), QString("Total airspaces"));

  // After the first showing: the titles and one empty row; the filter
  // follows the empty index cell.
  const StringGrid& grid = Tab(w).Grid();
  // Two grid rows: the titles in row 0 and one empty data row. The view shows the titles as its
  // header, so it has one row.
  QCOMPARE(grid.RowCount(), 2);
  QCOMPARE(Row({grid.Cell(0, 0), grid.Cell(1, 0), grid.Cell(2, 0), grid.Cell(3, 0)}),
           Row({"  ", "Type", "Name", "Shape"}));
  QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QString("Type"));
  QCOMPARE(view->model()->rowCount(), 1);
  // The filter is off because the only data row has an empty index cell.
  QVERIFY(!filter->isEnabled());
  QCOMPARE(Tab(w).TotalText(), std::string());
}

void AirSpacesTabTest::importsTheRealFiles_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("firstName");  // read by hand from the file
  QTest::addColumn<QString>("lastName");
  QTest::newRow("German national file")
      << QString::fromStdString(kGermanFile) << "EDR PEENEMUENDE (NOTAM)"
      << "TMA LSZH 6A";
  QTest::newRow("Malawi national file")
      << QString::fromStdString(kMalawiFile) << "CHILEKA CTR"
      << "FWP11 - MZUZU RESIDENCE OF HE THE PRESIDENT OF THE REPUBLIC OF MALAWI";
  QTest::newRow("XCSoar test file")
      << QString::fromStdString(kXcsoarFile) << "RADIO-TEST 1 (AR WITH MHZ)"
      << "HEIGHT-TEST-6";
}

void AirSpacesTabTest::importsTheRealFiles() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QString, path);
  QFETCH(QString, firstName);
  QFETCH(QString, lastName);
  const std::string file = path.toStdString();
  const std::string text = sky::ReadWholeFile(file);
  // The expected count comes straight from the raw text, independent of the importer.
  const int count = int(AcRecords(text).size());
  QVERIFY(count > 0);

  WindowSandbox box;
  TSMain& w = Open(box);
  // A fresh window counts its airspaces as saved, so the first Load asks no discard question and
  // goes directly to the open dialog.
  QVERIFY(w.State().Saved(DataKind::AirSpaces));
  Load(box, file, 2);

  // The open dialog as asked.
  const auto& request = box.Dialogs().Records().front().Request;
  // front() is the first record in this sandbox, which is the open dialog of the Load above.
  QCOMPARE(request.Title, std::string("Open AirSpace file"));
  QCOMPARE(request.Folder, w.State().Folders.AirSpacesDir);
  QCOMPARE(request.DefaultSuffix, std::string(".kxs"));
  QCOMPARE(request.Filters.size(), std::size_t(2));
  QCOMPARE(request.Filters[0].Name, std::string("Kestrix AirSpaces file"));
  QCOMPARE(request.Filters[0].Pattern, std::string("*.kxs"));
  QCOMPARE(request.Filters[1].Name, std::string("OpenAir"));
  QCOMPARE(request.Filters[1].Pattern, std::string("*.txt"));

  QVERIFY2(LogInOrder(box, {"Loading AirSpaces file: " + file + "...", "Loaded."}),
           box.LogText().c_str());
  // One airspace per AC record, numbered in file order.
  const StringGrid& grid = Tab(w).Grid();
  QCOMPARE(int(w.State().AirSpaceList.size()), count);
  QCOMPARE(grid.RowCount(), count + 1);
  QCOMPARE(Column(grid, ascol::kIndex), Numbers(1, count));
  // After a load, the total reads "AirSpaces.:" followed directly by the count.
  QCOMPARE(Tab(w).TotalText(), "AirSpaces.:" + std::to_string(count));
  QCOMPARE(TrimRight(grid.Cell(ascol::kName, 1)), firstName.toStdString());
  QCOMPARE(TrimRight(grid.Cell(ascol::kName, count)), lastName.toStdString());
  for (int r = 1; r <= count; ++r) {
    const std::string& shape = grid.Cell(ascol::kShape, r);
    // Each shape cell is either CIRCLE or "POLYGON with N Pts.", where N is any number of digits.
    QVERIFY2(shape == "CIRCLE" || std::regex_match(shape, std::regex("POLYGON with [0-9]+ Pts\\.")),
             shape.c_str());
    QVERIFY(!grid.Cell(ascol::kType, r).empty());
  }
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));
  QVERIFY(Tab(w).ClassFilter()->isEnabled());
  QVERIFY(box.Dialogs().Unexpected().empty());
  // The view shows the grid: the airspace indices in its header.
  QAbstractItemModel* model = Tab(w).GridView()->model();
  // View column equals grid column minus one, because grid column 0 (the index) is shown as the
  // vertical header. Hence kName - 1, and the header of the last row reads the count.
  QCOMPARE(model->rowCount(), count);
  QCOMPARE(model->headerData(count - 1, Qt::Vertical).toString(), QString::number(count));
  QCOMPARE(model->data(model->index(0, ascol::kName - 1)).toString().toStdString(),
           grid.Cell(ascol::kName, 1));

  // The same file with the other line ends imports to the same rows.
  const std::vector<Row> rows = DataRows(grid);
  for (const char* end : {"\r\n", "\n", "\r"}) {
    // Marking the list saved before each reload keeps the discard question away, so the queued
    // file answer goes straight to the open dialog.
    w.State().Saved(DataKind::AirSpaces) = true;
    Load(box, WriteText(box, "copy.txt", WithLineEnds(text, end)), 2);
    QVERIFY2(DataRows(grid) == rows, end);
  }
}

void AirSpacesTabTest::refusedFilesChangeNothing() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, kMalawiFile, 2);
  const std::string kxs = box.Root() + "/malawi.kxs";
  Save(box, kxs, 1);
  // The save to .kxs sets the saved flag. Each refused load afterwards must leave it set and must
  // ask no discard question.
  QVERIFY(w.State().Saved(DataKind::AirSpaces));
  const std::string image = sky::ReadWholeFile(kxs);
  const std::string malawi = sky::ReadWholeFile(kMalawiFile);
  const int malawiLines = int(SplitLines(malawi).size());

  const struct {
    const char* what;
    std::string text;
    int filter;
    std::string warning;
  } cases[] = {
      {"an unknown record after the whole file", malawi + "AC C\nAQ 1\n", 2,
       "Parse error at line " + std::to_string(malawiLines + 1) + "\r\nHeader token not found."},
      {"an unreadable arc centre", "AC C\nAN X\nV X=45:30 N\nDC 1\n", 2,
       "Parse error at line 2\r\nV token parse error."},
      {"an own file of another version", "\x03" + image.substr(1), 1,
       "SUA KXS Format error. Please verify the KXS file release."},
      {"an own file cut short", image.substr(0, image.size() / 2), 1,
       "SUA KXS Format error. The file is truncated or damaged."},
      {"an empty own file", "", 1, "SUA KXS Format error. The file is truncated or damaged."},
      {"an OpenAir file opened as an own file", malawi, 1,
       "SUA KXS Format error. Please verify the KXS file release."},
  };
  const std::vector<Row> rows = DataRows(Tab(w).Grid());
  const sky::AirSpaceList list = w.State().AirSpaceList;
  for (const auto& c : cases) {
    // Clearing the dialog records leaves Texts holding only this load's warning.
    box.Dialogs().Clear();
    Load(box, WriteText(box, "refused.file", c.text), c.filter);
    QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning), std::vector<std::string>{c.warning});
    QVERIFY2(!HasLogLine(box, "Loaded."), c.what);
    QVERIFY2(LogLines(box).size() >= 2 && LogLines(box)[1].starts_with("Not loaded: "), c.what);
    // The list, the grid, the total, the filter and the saved flag as they were.
    QVERIFY2(DataRows(Tab(w).Grid()) == rows, c.what);
    QVERIFY2(w.State().AirSpaceList == list, c.what);
    // 17 is the number of airspaces in the Malawi file, which classFilterHidesAndShowsClasses also
    // relies on.
    QCOMPARE(Tab(w).TotalText(), std::string("AirSpaces.:17"));
    QVERIFY(Tab(w).ClassFilter()->isEnabled());
    QVERIFY2(w.State().Saved(DataKind::AirSpaces), c.what);
  }
  // A file that is not there: logged, nothing else.
  box.Dialogs().Clear();
  // A path that does not exist in the sandbox; the tab must neither warn nor touch the grid.
  Load(box, box.Root() + "/missing.txt", 2);
  QCOMPARE(LogLines(box).back(), std::string("File not found."));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Warning).empty());
  QVERIFY(DataRows(Tab(w).Grid()) == rows);
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void AirSpacesTabTest::classFilterHidesAndShowsClasses() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, kGermanFile, 2);
  const StringGrid& grid = Tab(w).Grid();
  const std::vector<Row> all = DataRows(grid);
  const std::string kxs = box.Root() + "/shown.kxs";
  // Saving sets the flag, and the checks below show that filter changes never clear it.
  Save(box, kxs, 1);
  QVERIFY(w.State().Saved(DataKind::AirSpaces));

  // Hiding classes drops their rows; the others keep their airspace indices.
  std::vector<std::string> hidden;
  // Hidden classes accumulate: by the second pass both CTR and Restrict rows are gone. Each step
  // must drop at least one row, so the German file must hold rows of all three classes.
  for (const char* name : {"CTR", "Restrict", "Class C"}) {
    SetChecked(w, name, false);
    hidden.push_back(name);
    std::vector<Row> expected;
    for (const Row& row : all)
      if (std::find(hidden.begin(), hidden.end(), row[ascol::kType]) == hidden.end())
        expected.push_back(row);
    QVERIFY(expected.size() < all.size());
    QCOMPARE(DataRows(grid), expected);
    QCOMPARE(Tab(w).TotalText(), "AirSpaces.:" + std::to_string(expected.size()));
    QCOMPARE(Tab(w).GridView()->model()->rowCount(), int(expected.size()));
  }
  // The unchecked labels, here in the order they were unchecked, which also matches list order.
  QCOMPARE(Tab(w).HiddenClasses(), hidden);
  // The filter leaves the saved flag alone.
  QVERIFY(w.State().Saved(DataKind::AirSpaces));

  // The selection follows: what is saved is what is shown, in grid order.
  Save(box, kxs, 1);
  sky::AirSpaceSelection expected;
  std::vector<std::string> names;
  for (const Row& row : DataRows(grid)) {
    // Selection entries are 0-based list positions, the index cell minus one; a row numbered 12
    // contributes 11.
    expected.push_back(std::uint16_t(std::stoi(row[ascol::kIndex]) - 1));
    names.push_back(Stored(row[ascol::kName]));
  }
  QCOMPARE(w.State().AirSpaceSelection, expected);
  QCOMPARE(ImageNames(sky::ReadWholeFile(kxs)), names);

  // Checked again: every row is back, numbered 1 to n.
  for (const std::string& name : hidden) SetChecked(w, name, true);
  QCOMPARE(DataRows(grid), all);
  QCOMPARE(Tab(w).TotalText(), "AirSpaces.:" + std::to_string(all.size()));

  // A load shows every airspace whatever the checks, until a check changes.
  SetChecked(w, "Restrict", false);
  Load(box, kMalawiFile, 2);
  const std::vector<Row> malawi = DataRows(grid);
  QCOMPARE(malawi.size(), std::size_t(17));
  QVERIFY(std::any_of(malawi.begin(), malawi.end(),
                      [](const Row& r) { return r[ascol::kType] == "Restrict"; }));
  // Changing any check reapplies all of them, so the Restrict rows go now along with any Wave
  // rows.
  SetChecked(w, "Wave", false);
  for (const Row& row : DataRows(grid))
    QVERIFY(row[ascol::kType] != "Restrict" && row[ascol::kType] != "Wave");
  // The titles row plus 17 rows minus six Restrict rows gives 12. Wave removes nothing from this
  // file, since only six rows went.
  QCOMPARE(grid.RowCount(), 1 + 17 - 6);  // the file's six R records

  // Every class hidden: nothing is shown, so nothing is saved or uploaded.
  for (const char* name : kFilterNames) SetChecked(w, name, false);
  QCOMPARE(grid.RowCount(), 1);
  QCOMPARE(Tab(w).TotalText(), std::string("AirSpaces.:0"));
  QVERIFY(Tab(w).ClassFilter()->isEnabled());
  box.Dialogs().Clear();
  // Each click gives the empty-list warning. The save opens no file dialog, and the upload never
  // reaches the port search.
  Click(w, "pnassave");
  Click(w, "pnasupload");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>(2, kEmptyMessage));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::SaveFile).empty());
  QVERIFY(!Contains(box.LogText(), "Selected com port"));
  QVERIFY(ButtonsEnabled(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void AirSpacesTabTest::deletedRowsKeepTheirIndices() {
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, WriteText(box, "five.txt", FiveAirspaces()), 2);
  const StringGrid& grid = Tab(w).Grid();
  QCOMPARE(Column(grid, ascol::kName), std::vector<std::string>({"A", "B", "C", "D", "E"}));
  const std::string kxs = box.Root() + "/five.kxs";
  // Saving first shows that answering No leaves the saved flag untouched.
  Save(box, kxs, 1);
  QVERIFY(w.State().Saved(DataKind::AirSpaces));

  // No: nothing goes.
  ClickRow(w, 3);
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnasdelete");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question).back(), std::string(kDeleteQuestion));
  QCOMPARE(grid.RowCount(), 6);
  QVERIFY(w.State().Saved(DataKind::AirSpaces));

  // Yes: row 3 goes, the others keep their indices, the list keeps all five.
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnasdelete");
  // The delete removes the row from the grid only. The list keeps all five airspaces, and the
  // surviving rows keep their numbers, so index 3 is missing.
  QCOMPARE(Column(grid, ascol::kIndex), std::vector<std::string>({"1", "2", "4", "5"}));
  QCOMPARE(Column(grid, ascol::kName), std::vector<std::string>({"A", "B", "D", "E"}));
  // After a delete the total reads "AirSpaces: 4", a different form from the "AirSpaces.:N" that
  // loads and filter changes write. The tests pin both forms.
  QCOMPARE(Tab(w).TotalText(), std::string("AirSpaces: 4"));
  QCOMPARE(w.State().AirSpaceList.size(), std::size_t(5));
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));
  QVERIFY(Tab(w).ClassFilter()->isEnabled());

  // Saving writes the four shown, in that order.
  Save(box, kxs, 1);
  // 0, 1, 3 and 4 are the list positions of A, B, D and E; C at position 2 was deleted.
  QCOMPARE(w.State().AirSpaceSelection, sky::AirSpaceSelection({0, 1, 3, 4}));
  QCOMPARE(ImageNames(sky::ReadWholeFile(kxs)),
           std::vector<std::string>({Stored("A"), Stored("B"), Stored("D"), Stored("E")}));

  // A change of the class filter shows the deleted row again.
  SetChecked(w, "Wave", false);
  // A filter change rebuilds the grid from the whole list, so deletions are undone and numbering
  // runs 1 to 5 again.
  QCOMPARE(Column(grid, ascol::kIndex), Numbers(1, 5));
  QCOMPARE(Tab(w).TotalText(), std::string("AirSpaces.:5"));

  // Every row deleted: one empty row, the filter off, nothing to save.
  for (int i = 0; i < 5; ++i) {
    // Clicking grid row 1 each time selects the current first row, so five deletes clear all five
    // airspaces.
    ClickRow(w, 1);
    box.Dialogs().QueueYesNo(true);
    Click(w, "pnasdelete");
  }
  QCOMPARE(grid.RowCount(), 2);
  // Only an empty row with an empty index cell remains, while the titles row survives.
  QCOMPARE(grid.Cell(ascol::kIndex, 1), std::string());
  QCOMPARE(grid.Cell(ascol::kType, 0), std::string("Type"));
  QVERIFY(!Tab(w).ClassFilter()->isEnabled());
  QCOMPARE(Tab(w).TotalText(), std::string());
  const std::size_t questions = box.Dialogs().Texts(DialogRecord::Kind::Question).size();
  // With only the empty row selected, Delete asks nothing, which the unchanged question count
  // proves.
  Click(w, "pnasdelete");  // the empty row: no question
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question).size(), questions);
  Click(w, "pnassave");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning).back(), std::string(kEmptyMessage));
  QVERIFY(box.Dialogs().Unexpected().empty());
  // Every queued yes/no answer was used, so each of the six Yes answers met exactly one question.
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void AirSpacesTabTest::totalIsHeardAsShown() {
  WindowSandbox box;
  TSMain& w = Open(box);
  QLabel* total = Child<QLabel>(Tab(w), "lbtotas");
  const std::string five = WriteText(box, "five.txt", FiveAirspaces());
  // Each operation that rewrites the total, and the text it leaves.
  const std::vector<sky::test::LabelStep> steps = {
      {[&] { Load(box, five, 2); }, "AirSpaces.:5"},
      {[&] {
         ClickRow(w, 3);
         box.Dialogs().QueueYesNo(true);
         Click(w, "pnasdelete");
       },
       "AirSpaces: 4"},
      // Hiding A's class shows the deleted row again.
      {[&] { SetChecked(w, "CTR", false); }, "AirSpaces.:4"},
      {[&] {
         // The delete left the list unsaved, so emptying asks the discard question, and Yes lets
         // it go on.
         box.Dialogs().QueueYesNo(true);  // discard the unsaved list
         Click(w, "pnasclear");
       },
       ""},
  };
  // After the delete, A, B, D and E show. Hiding CTR drops A, but the filter change brings C back,
  // so the count stays 4 while the text switches to the load form.
  QVERIFY(sky::test::ShownAndHeardAfterEach(total, steps));
  QVERIFY(box.Dialogs().Unexpected().empty());
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void AirSpacesTabTest::ownFileRoundTrip() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  TSMain& w = Open(box);
  // A fixed clock; the default save name is built from its year, month, day, hour and minute, as
  // the FileName check shows.
  w.Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  Load(box, kMalawiFile, 2);
  const std::vector<Row> rows = DataRows(Tab(w).Grid());
  const sky::AirSpaceList list = w.State().AirSpaceList;
  const std::string kxs = box.Root() + "/malawi.kxs";
  // Clearing the dialog records makes front() the save dialog.
  box.Dialogs().Clear();
  Save(box, kxs, 1);

  const auto& request = box.Dialogs().Records().front().Request;
  QCOMPARE(request.Title, std::string("Save AirSpaces file as"));
  QCOMPARE(request.Folder, w.State().Folders.AirSpacesDir);
  QCOMPARE(request.FileName, std::string("AS-20261210-2105"));
  QCOMPARE(request.DefaultSuffix, std::string(".kxs"));
  QCOMPARE(request.Filters.size(), std::size_t(2));
  QCOMPARE(request.Filters[0].Name, std::string("Kestrix AirSpaces file"));
  QCOMPARE(request.Filters[0].Pattern, std::string("*.kxs"));
  QCOMPARE(request.Filters[1].Name, std::string("Google earth kml file"));
  QCOMPARE(request.Filters[1].Pattern, std::string("*.kml"));
  QVERIFY(LogInOrder(box, {"Saving AirSpaces file: " + kxs + "...", "Saved."}));
  QVERIFY(w.State().Saved(DataKind::AirSpaces));

  // The file: version 2, 17 records, each 94 bytes and 16 per point.
  const std::string image = sky::ReadWholeFile(kxs);
  QCOMPARE(U16(image, 0), std::uint16_t(2));
  QCOMPARE(U16(image, 18), std::uint16_t(17));
  // A 20-byte header plus a 4-byte offset per record, so 20 + 68 = 88 for 17 records.
  std::size_t size = 20 + 4 * 17;
  static const std::regex polygon("POLYGON with ([0-9]+) Pts\\.");
  std::smatch m;
  for (const Row& row : rows)
    size += 94 + (std::regex_match(row[ascol::kShape], m, polygon) ? 16 * std::stoul(m[1]) : 0);
  QCOMPARE(image.size(), size);

  // Emptied (no question: saved), then read back.
  Click(w, "pnasclear");
  QVERIFY(w.State().AirSpaceList.empty());
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  QCOMPARE(Tab(w).TotalText(), std::string());
  QVERIFY(!Tab(w).ClassFilter()->isEnabled());
  // Loading the own file leaves the saved flag as it is (here: unsaved).
  w.State().Saved(DataKind::AirSpaces) = false;
  box.Dialogs().Clear();
  // Unsaved now, so the load asks the discard question, and Yes lets it proceed.
  box.Dialogs().QueueYesNo(true);
  Load(box, kxs, 1);
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>{kDiscardQuestion});
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));
  QVERIFY(HasLogLine(box, "Loaded."));
  QCOMPARE(Tab(w).TotalText(), std::string("AirSpaces.:17"));
  QVERIFY(Tab(w).ClassFilter()->isEnabled());

  // The same rows; names as stored, 40 characters.
  const std::vector<Row> back = DataRows(Tab(w).Grid());
  QCOMPARE(back.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    QCOMPARE(back[i][ascol::kIndex], rows[i][ascol::kIndex]);
    QCOMPARE(back[i][ascol::kType], rows[i][ascol::kType]);
    QCOMPARE(back[i][ascol::kShape], rows[i][ascol::kShape]);
    // Names come back as stored: upper-cased and blank-padded to 40 characters.
    QCOMPARE(back[i][ascol::kName], Stored(rows[i][ascol::kName]));
  }
  // Points and boxes at float precision.
  const sky::AirSpaceList& read = w.State().AirSpaceList;
  QCOMPARE(read.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    QCOMPARE(read[i].ClassCode, list[i].ClassCode);
    QCOMPARE(read[i].Lower, list[i].Lower);
    QCOMPARE(read[i].Upper, list[i].Upper);
    // Coordinates, bounding box included, are kept as 32-bit floats, so each read value equals the
    // original rounded through float.
    QCOMPARE(read[i].MaxLat, double(float(list[i].MaxLat)));
    QCOMPARE(read[i].MinLon, double(float(list[i].MinLon)));
    QCOMPARE(read[i].Points.size(), list[i].Points.size());
    for (std::size_t p = 0; p < list[i].Points.size(); ++p) {
      QCOMPARE(read[i].Points[p].Lat, double(float(list[i].Points[p].Lat)));
      QCOMPARE(read[i].Points[p].Lon, double(float(list[i].Points[p].Lon)));
    }
  }
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void AirSpacesTabTest::kmlExport() {
  WindowSandbox box;
  TSMain& w = Open(box);
  const std::string text =
      FiveAirspaces() +
      Airspace("CTR", "A&B <TEST> \xE2\x80\x93 \"X\"", "V X=45:00:00 N 007:00:00 E\nDC 5\n") +
      Airspace("C", "LATIN \xC9TAGE", Square(50, 8));
  Load(box, WriteText(box, "kml.txt", text), 2);
  // Five squares, the circle and one more square make seven rows, plus the titles row.
  QCOMPARE(Tab(w).Grid().RowCount(), 8);
  SetChecked(w, "Danger", false);  // row 3 (class Q) is not exported
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));

  const std::string kml = box.Root() + "/airspaces.kml";
  Save(box, kml, 2);
  QVERIFY(HasLogLine(box, "Saved."));
  // Hiding Danger removes list position 2 (C, class Q); the six others are exported in list order.
  QCOMPARE(w.State().AirSpaceSelection, sky::AirSpaceSelection({0, 1, 3, 4, 5, 6}));
  const std::string lint = box.Root() + "/xmllint.log";
  // xmllint --noout exits with 0 only for well-formed XML, so the escaping of the special name is
  // checked by a parser as well as by the text search below.
  QCOMPARE(sky::test::RunTool({"xmllint", "--noout", kml}, lint), 0);
  const std::string doc = sky::ReadWholeFile(kml);
  std::size_t placemarks = 0;
  for (std::size_t at = doc.find("<Placemark>"); at != std::string::npos;
       at = doc.find("<Placemark>", at + 1))
    ++placemarks;
  // Six exported airspaces times two placemarks each.
  QCOMPARE(placemarks, std::size_t(12));  // a box and the airspace each
  // The characters &, < and > must be escaped, while the UTF-8 bytes must pass through unchanged.
  QVERIFY2(Contains(doc, "A&amp;B &lt;TEST&gt; \xE2\x80\x93"), doc.c_str());
  QVERIFY(!Contains(doc, "Danger_"));
  // An export that is not read back leaves the airspaces unsaved.
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));
  // And does not undo an earlier save.
  Save(box, box.Root() + "/airspaces.kxs", 1);
  QVERIFY(w.State().Saved(DataKind::AirSpaces));
  Save(box, kml, 2);
  QVERIFY(w.State().Saved(DataKind::AirSpaces));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void AirSpacesTabTest::discardQuestionGuardsLoadAndEmpty() {
  WindowSandbox box;
  TSMain& w = Open(box);
  const std::string five = WriteText(box, "five.txt", FiveAirspaces());
  Load(box, five, 2);
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));
  const std::vector<Row> rows = DataRows(Tab(w).Grid());
  // These check changes only reapply the filter. No row is of class A, so all rows stay and still
  // equal the rows taken above.
  SetChecked(w, "CTR", false);
  SetChecked(w, "CTR", true);
  SetChecked(w, "Class A", false);

  // No: neither a load nor emptying goes on.
  box.Dialogs().Clear();
  // Two No answers are queued, one for Load and one for Empty list, each asked by the discard
  // question.
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnasload");
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnasclear");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>(2, kDiscardQuestion));
  // Answering No stops the load before its open dialog, so no OpenFile record exists.
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::OpenFile).empty());
  QCOMPARE(DataRows(Tab(w).Grid()), rows);

  // The tab shown again: the filter follows the first row.
  w.ShowTab(sky::app::TabIndex::Flights);
  // The filter is switched off while another tab is in front. Showing the AirSpaces tab again
  // turns it back on, because the first row holds an index.
  Tab(w).ClassFilter()->setEnabled(false);
  w.ShowTab(sky::app::TabIndex::AirSpaces);
  QVERIFY(Tab(w).ClassFilter()->isEnabled());

  // Yes: emptied, every class checked again, the filter off; still unsaved.
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnasclear");
  QVERIFY(w.State().AirSpaceList.empty());
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  QCOMPARE(Tab(w).TotalText(), std::string());
  // Emptying checks every class again, so nothing is hidden.
  QVERIFY(Tab(w).HiddenClasses().empty());
  QVERIFY(!Tab(w).ClassFilter()->isEnabled());
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));
  // Shown again with only the empty row: the filter stays as it is.
  w.ShowTab(sky::app::TabIndex::Flights);
  Tab(w).ClassFilter()->setEnabled(true);
  w.ShowTab(sky::app::TabIndex::AirSpaces);
  // With only the empty row, showing the tab again turns the filter off, even though it was
  // switched on while hidden.
  QVERIFY(!Tab(w).ClassFilter()->isEnabled());
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void AirSpacesTabTest::uploadWritesTheImage_data() {
  // Each row sets how the simulator treats writes: every write at offset 0 erases the page, only
  // the erase write does, or no write erases.
  QTest::addColumn<QString>("eraseOn");
  QTest::newRow("every write at offset 0 erases") << "offset0";
  QTest::newRow("only the erase write erases") << "erase-write";
  QTest::newRow("no write erases") << "never";
}

void AirSpacesTabTest::uploadWritesTheImage() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QString, eraseOn);
  WindowSandbox box;
  // Pages that held something before: no byte of it may read as airspaces
  // where the instrument erases.
  std::map<int, std::string> before;
  sky::test::VyrSimOptions options;
  options.eraseOn = eraseOn.toStdString();
  // Pages 256 to 258 lie under the image; 300 and 399 lie beyond it for this small file, and 399
  // is the last page erased.
  for (const int page : {256, 257, 258, 300, 399}) {
    std::string bytes(kPageSize, '\0');
    // (i * 7 + page) % 251 stays below 251, so no byte is FF and each page differs. Any byte the
    // erase misses stands out from an erased one.
    for (std::size_t i = 0; i < kPageSize; ++i) bytes[i] = char((i * 7 + page) % 251);
    before[page] = bytes;
    // Each preloaded page is handed to the simulator as "--page N=path".
    options.extraArgs.push_back("--page");
    options.extraArgs.push_back(std::to_string(page) + "=" +
                                WriteText(box, "page" + std::to_string(page), bytes));
  }
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  Load(box, kMalawiFile, 2);
  const std::size_t count = w.State().AirSpaceList.size();
  box.Dialogs().Clear();

  // Click returns only once the whole upload has ended.
  Click(w, "pnasupload");
  const std::string trace = Trace(box, &sim);
  QVERIFY2(LogInOrder(box, {"Air spaces check...", "Air spaces uploading...", "Erasing...",
                            "Air spaces memory erase finished.", "Writing...",
                            "Air spaces upload finished."}),
           trace.c_str());
  const std::vector<std::string> lines = LogLines(box);
  // Exactly two transfer totals are logged in the whole run.
  QCOMPARE(std::count_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return Contains(l, " Kbytes transferred"); }),
           2);
  QVERIFY(TransferEnded(w));
  QVERIFY(Tab(w).ClassFilter()->isEnabled());
  QVERIFY(!w.State().Saved(DataKind::AirSpaces));  // an upload saves nothing
  QVERIFY(box.Dialogs().Unexpected().empty());
  // A successful upload shows no dialog at all.
  QVERIFY(box.Dialogs().Records().empty());

  // The image of every airspace, from an encoder written in Python.
  sky::AirSpaceSelection all;
  // No check was changed, so the selection is every airspace in list order.
  for (std::size_t i = 0; i < count; ++i) all.push_back(std::uint16_t(i));
  QCOMPARE(w.State().AirSpaceSelection, all);
  // PythonAirspaceImage returns hex text, and Bytes turns it into the raw image.
  const std::string image = Bytes(sky::test::PythonAirspaceImage(w.State().AirSpaceList, all));
  // Rounds up: a 4097-byte image needs 2 blocks.
  const std::size_t blocks = (image.size() + kPageSize - 1) / kPageSize;
  // With two or more blocks, the expected sentences cross from page 256 into page 257.
  QVERIFY2(blocks >= 2, std::to_string(image.size()).c_str());

  // The sentences: identify (search and connection), the 144 erases in page
  // order, identify, then each block in chunks of 110 bytes from offset 0.
  const std::vector<std::string> bodies = Bodies(sim);
  // Two identify sentences come before the erases: one from the port search and one from the
  // connection.
  std::vector<std::string> expected = {"PKXFVID", "PKXFVID"};
  for (int p = 0; p < kPages; ++p) expected.push_back(EraseBody(kFirstPage + p));
  expected.push_back("PKXFVID");
  static const char* hex = "0123456789ABCDEF";
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::string block = image.substr(b * kPageSize, kPageSize);
    // A full 4096-byte block goes out as 37 chunks of 110 bytes (offsets 0 to 3960) and one of 26
    // bytes at offset 4070. The last block may be shorter.
    for (std::size_t at = 0; at < block.size(); at += 110) {
      const std::string chunk = block.substr(at, 110);
      std::string data;
      for (const unsigned char c : chunk) {
        // Upper-case hex, two characters per byte, so a 110-byte chunk carries 220 characters.
        data += hex[c >> 4];
        data += hex[c & 15];
      }
      // The fields are 1, page, offset, length and data. The second chunk of the first block
      // starts "PKXFWMM,1,256,110,110,".
      expected.push_back("PKXFWMM,1," + std::to_string(kFirstPage + b) + "," + std::to_string(at) +
                         "," + std::to_string(chunk.size()) + "," + data);
    }
  }
  QCOMPARE(bodies.size(), expected.size());
  QVERIFY2(bodies == expected, trace.c_str());

  // Every page as the instrument keeps it: erased as this reading erases
  // (the whole page, or only its first byte), then the block over it.
  for (int p = kFirstPage; p < kFirstPage + kPages; ++p) {
    // Start from the preloaded bytes, or all FF for a page the simulator was not given.
    std::string page = before.count(p) ? before[p] : std::string(kPageSize, '\xFF');
    // Under "never", only the erase write's single FF at byte 0 changes the page, so a page beyond
    // the image keeps the rest of its old pattern. The other readings clear the whole page.
    if (eraseOn == "never")
      page[0] = '\xFF';
    else
      page.assign(kPageSize, '\xFF');
    const std::size_t b = std::size_t(p - kFirstPage);
    // Pages past the image's last block keep only what the erase left.
    if (b < blocks) {
      const std::string block = image.substr(b * kPageSize, kPageSize);
      page.replace(0, block.size(), block);
    }
    QVERIFY2(sim.FlashPage(p) == page, ("page " + std::to_string(p)).c_str());
  }
}

void AirSpacesTabTest::uploadRefusedBeforeConnecting() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  TSMain& w = Open(box);

  // An empty list: refused before anything else.
  Click(w, "pnasupload");
  // An empty list is refused before even the check line is logged.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>{kEmptyMessage});
  QCOMPARE(box.LogText(), std::string());

  std::string many, manyPoints, big;
  // 501 squares on a grid of 50 per row at 0.2-degree steps, so none overlap. That is one more
  // than the limit the count message names.
  for (int i = 0; i < 501; ++i)
    many += Airspace("C", "S" + std::to_string(i), Square(40 + 0.2 * (i / 50), 5 + 0.2 * (i % 50)));
  // Five squares plus a polygon of 500 given points; this too draws the count warning.
  manyPoints = FiveAirspaces() + Airspace("D", "ROUND", ManyPointPolygon(500, 44, 6));
  // 400 airspaces of 99 points each stay below both count limits, so only the size check can
  // refuse them.
  for (int i = 0; i < 400; ++i)
    big += Airspace("D", "R" + std::to_string(i),
                    ManyPointPolygon(99, 40 + 0.2 * (i / 20), 5 + 0.2 * (i % 20)));
  const struct {
    const char* what;
    std::string text;
    const char* warning;
  } cases[] = {
      {"501 airspaces", many, kCountMessage},
      {"a polygon of 501 points", manyPoints, kCountMessage},
      {"an image beyond 143 whole pages", big, kSizeMessage},
  };
  for (const auto& c : cases) {
    // Marking the list saved before each load keeps the discard question away.
    w.State().Saved(DataKind::AirSpaces) = true;
    Load(box, WriteText(box, "refused.txt", c.text), 2);
    QVERIFY2(HasLogLine(box, "Loaded."), c.what);
    box.Dialogs().Clear();
    Click(w, "pnasupload");
    QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning), std::vector<std::string>{c.warning});
    // The check runs and refuses before any port is chosen.
    QVERIFY2(HasLogLine(box, "Air spaces check..."), c.what);
    QVERIFY2(!Contains(box.LogText(), "Selected com port"), box.LogText().c_str());
    QVERIFY2(ButtonsEnabled(w), c.what);
  }
  // Across all cases, nothing reached the simulator.
  QVERIFY(sim.ReceivedSentences().empty());
  QVERIFY(w.Link().Idle);
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void AirSpacesTabTest::abortDuringTheUpload_data() {
  QTest::addColumn<QString>("phase");
  QTest::newRow("while erasing") << "Erasing...";
  QTest::newRow("while writing") << "Writing...";
}

void AirSpacesTabTest::abortDuringTheUpload() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QString, phase);
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  TSMain& w = Open(box);
  Load(box, kMalawiFile, 2);
  box.Dialogs().Clear();

  // The user clicks Abort once a few sentences of the phase have gone.
  const bool erasePhase = phase == "Erasing...";
  bool abortSeen = false, buttonsOff = false;
  std::string progress;
  // A 1 ms timer polls while the upload click is still running. It fires only because the upload
  // processes events, and it clicks Abort from inside the running transfer.
  QTimer timer;
  timer.setInterval(1);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    // Nothing happens until the phase's start line is logged.
    if (!HasLogLine(box, phase.toStdString())) return;
    const std::vector<std::string> bodies = Bodies(sim);
    // In the erase phase this counts PKXFWMM bodies ending ",0,1,FF"; in the write phase it counts
    // the others. The comparison with erasePhase picks which.
    const auto sent = std::count_if(bodies.begin(), bodies.end(), [&](const std::string& b) {
      return b.starts_with("PKXFWMM,") && b.ends_with(",0,1,FF") == erasePhase;
    });
    if (sent < 3) return;
    // The progress text, the Abort control and the disabled widgets are read before the click,
    // while the transfer is still live.
    progress = Progress(w)->text().toStdString();
    abortSeen = AbortControl(w)->isVisible();
    buttonsOff = !Button(w, "pnasupload")->isEnabled() && !Button(w, "pnasload")->isEnabled() &&
                 !Tab(w).ClassFilter()->isEnabled() && !Tab(w).GridView()->isEnabled();
    // The timer stops before the click so the handler cannot run again after the abort.
    timer.stop();
    AbortControl(w)->click();
  });
  timer.start();
  Click(w, "pnasupload");
  timer.stop();

  const std::string trace = Trace(box, &sim);
  // The progress shows the bytes sent so far (the word is "Writing " also
  // while erasing after a port search, as the device link leaves it).
  QVERIFY2(std::regex_match(progress, std::regex("(Erasing|Writing) [0-9]+\\.[0-9]{2} Kbytes")),
           progress.c_str());
  QVERIFY(abortSeen);
  QVERIFY(buttonsOff);
  QVERIFY2(HasLogLine(box, "Operation aborted..."), trace.c_str());
  QVERIFY(!HasLogLine(box, "Air spaces upload finished."));
  QVERIFY2(Contains(LogLines(box).back(), "Kbytes transferred"), trace.c_str());
  const std::vector<std::string> bodies = Bodies(sim);
  const auto erases = std::count_if(bodies.begin(), bodies.end(), [](const std::string& b) {
    return b.starts_with("PKXFWMM,1,") && b.ends_with(",0,1,FF");
  });
  if (erasePhase) {
    // Stopped among the erases; nothing written after them.
    QVERIFY2(erases >= 3 && erases < kPages, trace.c_str());
    // Erases go out in page order, so the last sentence erases page 256 + erases - 1; after 5
    // erases that is page 260.
    QCOMPARE(bodies.back(), EraseBody(kFirstPage + int(erases) - 1));
    QVERIFY(!HasLogLine(box, "Writing..."));
    QVERIFY(!HasLogLine(box, "Air spaces memory erase finished."));
  } else {
    QCOMPARE(erases, kPages);
    QVERIFY(HasLogLine(box, "Air spaces memory erase finished."));
    // Some chunks went, not the whole image.
    const std::size_t image =
        sky::test::PythonAirspaceImage(w.State().AirSpaceList, w.State().AirSpaceSelection).size() /
        2;
    // The received bodies minus the two identifies, the 144 erases and the identify after them
    // leave the write chunks.
    const std::size_t chunks = bodies.size() - 2 - kPages - 1;
    // (image + 109) / 110 is the byte count over 110, rounded up.
    QVERIFY2(chunks >= 3 && chunks < (image + 109) / 110, trace.c_str());
  }
  QVERIFY(TransferEnded(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void AirSpacesTabTest::failuresEndTheUploadCleanly_data() {
  QTest::addColumn<QStringList>("simArgs");
  QTest::addColumn<QString>("logged");
  QTest::addColumn<QString>("lastSent");  // the sentence the instrument failed on
  QTest::addColumn<bool>("erasing");
  // Sentences: identify twice (search, connection), erases of pages 256 to
  // 399 (sentences 3 to 146), identify (147), then the block writes.
  QTest::newRow("checksum error on the tenth erase")
      << QStringList({"--bad-checksum-on", "12"}) << "Error: NMEA parse checksum error."
      << QString::fromStdString(EraseBody(265)) << true;
  // Sentence 3 is the first erase, page 256.
  QTest::newRow("time-out on the first erase")
      << QStringList({"--silent-from", "3"}) << "Error: Serial port time out error."
      << QString::fromStdString(EraseBody(256)) << true;
  // Sentence 50 is erase number 48: page 256 + 47 = 303.
  QTest::newRow("instrument gone during the erase")
      << QStringList({"--vanish-on", "50"}) << kAdviceLine << QString::fromStdString(EraseBody(303))
      << true;
  // Sentences 148 and 149 are the chunks at offsets 0 and 110. Sentence 150 is the chunk at offset
  // 220, carrying 110 bytes; its data is left out and compared as a prefix.
  QTest::newRow("time-out during the write")
      << QStringList({"--silent-from", "150"}) << "Error: Serial port time out error."
      << "PKXFWMM,1,256,220,110," << false;
}

void AirSpacesTabTest::failuresEndTheUploadCleanly() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QStringList, simArgs);
  QFETCH(QString, logged);
  QFETCH(QString, lastSent);
  QFETCH(bool, erasing);
  WindowSandbox box;
  sky::test::VyrSimOptions options;
  for (const QString& a : simArgs) options.extraArgs.push_back(a.toStdString());
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  Load(box, kXcsoarFile, 2);
  const std::vector<Row> rows = DataRows(Tab(w).Grid());
  box.Dialogs().Clear();

  Click(w, "pnasupload");
  const std::string trace = Trace(box, &sim);
  QVERIFY2(HasLogLine(box, logged.toStdString()), trace.c_str());
  QVERIFY2(!HasLogLine(box, "Air spaces upload finished."), trace.c_str());
  // The last received sentence is the one the instrument failed on. It is compared by prefix
  // because a write sentence carries data.
  QVERIFY2(Body(sim.ReceivedSentences().back()).starts_with(lastSent.toStdString()), trace.c_str());
  QVERIFY2(Contains(LogLines(box).back(), "Kbytes transferred"), trace.c_str());
  if (erasing) {
    // A failed erase ends the upload: no write phase.
    QVERIFY2(!HasLogLine(box, "Writing..."), trace.c_str());
    QVERIFY(!HasLogLine(box, "Air spaces memory erase finished."));
    const std::vector<std::string> lines = LogLines(box);
    // A single port selection shows that a failed erase does not start another port search.
    QCOMPARE(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.starts_with("Selected com port: "); }),
        1);
  } else {
    QVERIFY(HasLogLine(box, "Air spaces memory erase finished."));
  }
  // A failed upload leaves the grid unchanged.
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QVERIFY(TransferEnded(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

// No simulator is started here, so the port search finds no instrument.
void AirSpacesTabTest::noInstrumentNoWritePhase() {
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, WriteText(box, "five.txt", FiveAirspaces()), 2);
  Click(w, "pnasupload");
  // The search runs once and is not repeated after it fails.
  QCOMPARE(CountLogLines(box, "Device discovery..."), 1);
  QCOMPARE(CountLogLines(box, "Device not found. Please verify the connection cable."), 1);
  QVERIFY(!HasLogLine(box, "Erasing..."));
  QVERIFY(!HasLogLine(box, "Writing..."));
  QVERIFY(TransferEnded(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

SKYBENCH_WINDOW_TEST_MAIN(AirSpacesTabTest)
#include "test_airspaces_tab.moc"
