// The Waypoints tab: the buttons and the grid, loading every file format
// (real files included), refused files, saving in every format (over a file,
// keeping its mode; through links, keeping them), deleting, sorting, emptying,
// altitudes from names, the editor driven through the tab, and the transfers
// of both lists against the instrument simulator, with the competition ID
// dialog, refusals before connecting and failures mid-transfer.
#include <sys/stat.h>

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/CompIdDialog.h"
#include "app/MainWindow.h"
#include "app/StringGridModel.h"
#include "app/WaypointDialog.h"
#include "app/WaypointsTab.h"
#include "data/FileIO.h"
#include "data/WaypointGrid.h"
#include "data/WaypointRow.h"
#include "protocol/DeviceLink.h"
#include "protocol/SerialPort.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/NumberText.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RunTool.h"
#include "tests/support/WaypointBytes.h"

using sky::StringGrid;
using sky::WaypointRow;
using sky::app::DataKind;
using sky::app::TSMain;
using sky::app::WaypointsTab;
using sky::test::DialogRecord;
using sky::test::HeardName;
using sky::test::WindowSandbox;
namespace wpcol = sky::wpcol;

namespace {

using Row = std::vector<std::string>;

// The folder of the sample files is fixed at build time. Tests that use these files first call
// SKYBENCH_REQUIRE_REAL_FILES.
const std::string kRealDir = SKYBENCH_TESTDATA_DIR;
const std::string kCompeGpsFile = kRealDir + "/compegps/compegps.wpt";
const std::string kGpsDumpFile = kRealDir + "/formatgeo/waypoints_geo.wpt";

// All twelve buttons of the tab, in the top-to-bottom order that tabLayout expects.
// ControlsEnabled checks them all.
const char* const kButtons[] = {"pnWpLoad",       "pnWpSave",         "pnWpCompUpload",
                                "pnWPUserUpload", "pnWpCompDownload", "pnWpUserDownload",
                                "pnWpEdit",       "pnWpDelete",       "pnWpSort",
                                "pnWpEmpty",      "pnWpExtractAlt",   "pnWpAddToRte"};

// These texts are compared in full with the log or the recorded dialogs, so they must stay
// character for character as the application shows them.
const char* const kFormatRefused =
    "The waypoints file is not in a valid WGS84 format. Allowed only CompeGPS WGS84 and GPSDump "
    "file format.";
const char* const kDiscardQuestion = "Current waypoints file is new. Do you want discart changes?";
const char* const kImportQuestion =
    "Current waypoints list contains one or more waypoints. Do you want import the file into "
    "current list?";
const char* const kAdviceLine =
    "Please verify connection and exit and re-enter from SkyBench mode.";

// The GPSDump sample's five waypoints, worked out by hand from the file's
// columns: degrees + minutes / 60 + seconds / 3600 to six decimals; names are
// columns 1-6; kind, radius and near are the defaults of a file waypoint.
const std::vector<Row> kGpsDumpRows = {
    {"1", "Aconca", "32.653333", "S", "70.011667", "W", "6962", "Aconcagua", " ", "400", "100"},
    {"2", "Bergne", "51.051950", "N", "07.706117", "E", "488", "Bergneustadt [A]", " ", "400",
     "100"},
    {"3", "Golden", "37.817500", "N", "122.478333", "W", "227", "Golden Gate Bridge", " ", "400",
     "100"},
    {"4", "Red Sq", "55.754167", "N", "37.620000", "E", "123", "Red Square", " ", "400", "100"},
    {"5", "Sydney", "33.856950", "S", "151.215267", "E", "5", "Sydney Opera", " ", "400", "100"},
};

// The tab inside the main window. The helpers below reach the grid, the view and the buttons
// through it.
WaypointsTab& Tab(TSMain& w) { return *w.Waypoints(); }

// Finds a child by object name and stops the run through qFatal when it is missing, so callers
// never receive null.
template <class T>
T* Child(QWidget& parent, const QString& name) {
  T* child = parent.findChild<T*>(name);
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

QPushButton* Button(TSMain& w, const char* name) { return Child<QPushButton>(Tab(w), name); }
// click() emits the button's signals directly, without mouse events.
void Click(TSMain& w, const char* name) { Button(w, name)->click(); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Splits the log on '\n' and keeps empty lines. "a\nb\n" gives "a", "b" and a final "", and an
// empty log gives one empty line. The `<=` lets the text after a trailing newline count as a line,
// so back() is always what follows the last newline.
std::vector<std::string> LogLines(WindowSandbox& box) {
  std::vector<std::string> lines;
  std::string text = box.LogText();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    // When no newline is left, the length passed is npos itself, which means up to the end.
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Matches whole lines only: a line must equal `line` exactly, unlike Contains, which matches any
// part.
bool HasLogLine(WindowSandbox& box, const std::string& line) {
  const auto lines = LogLines(box);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every data row, number cell first.
std::vector<Row> DataRows(const StringGrid& grid) {
  std::vector<Row> rows;
  for (int r = 1; r < grid.RowCount(); ++r) {
    Row row;
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Names(const StringGrid& grid) {
  std::vector<std::string> names;
  for (int r = 1; r < grid.RowCount(); ++r) names.push_back(grid.Cell(wpcol::kName, r));
  return names;
}

// What the view shows in a cell (model row and column are grid row and column less one).
std::string Shown(TSMain& w, int gridRow, int gridCol) {
  // The view leaves out the grid's title row and its number column, which shows in the vertical
  // header. Both indices therefore drop by one.
  QAbstractItemModel* model = Tab(w).GridView()->model();
  return model->data(model->index(gridRow - 1, gridCol - 1)).toString().toStdString();
}

// The grid rows the view has selected.
std::vector<int> ViewSelection(TSMain& w) {
  std::vector<int> rows;
  // selectedRows lists only fully selected rows. Adding one turns model rows back into grid rows,
  // and the sort gives a fixed order to compare.
  for (const QModelIndex& i : Tab(w).GridView()->selectionModel()->selectedRows())
    rows.push_back(i.row() + 1);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Clicks a cell of the grid view as the user does.
void ClickRow(TSMain& w, int gridRow, Qt::KeyboardModifiers modifiers = {}) {
  QTableView* view = Tab(w).GridView();
  // Clicks the centre of the row's first column on the viewport, which receives the view's mouse
  // events. Selection therefore follows a user's click, and Shift extends it to a range.
  const QRect rect = view->visualRect(view->model()->index(gridRow - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
}

void Load(WindowSandbox& box, const std::string& path, int filter) {
  // Answers the next file dialog with the path and a filter number. Filters count from 1 in the
  // dialog's order: for loading, 1 is the own .kxt format and 2 is a .wpt read as CompeGPS or
  // GPSDump.
  box.Dialogs().QueueFile(path, filter);
  Click(box.Window(), "pnWpLoad");
}

std::string WriteText(WindowSandbox& box, const std::string& name, const std::string& text) {
  // Writes the text under the sandbox's root and returns the full path for Load.
  const std::string path = box.Root() + "/" + name;
  sky::WriteFileAtomic(path, text);
  return path;
}

// A CompeGPS file of the given names (kept in file order by the reader).
std::string CompeGpsFile(const std::vector<std::string>& names) {
  // The header lines "G  WGS 84" and "U  1" form a header the reader accepts.
  // refusedFileChangesNothing expects "U  0" to be refused as UTM.
  std::string text = "G  WGS 84\r\nU  1\r\n";
  int i = 0;
  for (const std::string& name : names) {
    ++i;
    // Waypoint i, counting from 1, lies at latitude 4i.5 N and 7.25 E, with altitude 100 x i and
    // the comment "comment i". The third waypoint, for example, gets 43.5 N and 300 m. The
    // latitude stays below 90 only up to nine names.
    text += "W  " + name + " A 4" + std::to_string(i) + ".5\xBAN 7.25\xBA" +
            "E 27-MAR-62 00:00:00 " + std::to_string(100 * i) + ".000000 comment " +
            std::to_string(i) + "\r\nw Waypoint,0,0.0,16777215,255,1,7,,10.0\r\n";
  }
  return text;
}

// The window, shown, with the Waypoints tab in front.
TSMain& Open(WindowSandbox& box) {
  // ShowTab brings the tab to the front. processEvents lets the showing run, after which tabLayout
  // finds the titles and one empty, selected row.
  TSMain& w = box.CreateWindow();
  w.ShowTab(sky::app::TabIndex::Waypoints);
  QCoreApplication::processEvents();
  return w;
}

// True only when all twelve buttons and the grid view are enabled. downloadsBothLists expects it
// to be false every time it is probed while the link is busy.
bool ControlsEnabled(TSMain& w) {
  for (const char* name : kButtons)
    if (!Button(w, name)->isEnabled()) return false;
  return Tab(w).GridView()->isEnabled();
}

// Fills the tab's list directly with `count` waypoints (for sizes no file can bring).
void FillList(TSMain& w, int count) {
  StringGrid& grid = Tab(w).Grid();
  sky::GridUpdate update(grid);
  // The grid is set up afresh, so whatever it held is replaced. One more row than `count` is made,
  // for the titles. FillList(186) and FillList(187) sit just at and just past the 186-waypoint
  // limit.
  sky::InitWaypointGrid(grid);
  grid.SetRowCount(count + 1);
  for (int r = 1; r <= count; ++r) {
    grid.SetCell(wpcol::kNumber, r, std::to_string(r));
    // Every row gets the same position and values, differing only in the name "W" plus its row
    // number, so a row can be told apart by its name alone.
    sky::SetWaypointRow(grid, r,
                        {"W" + std::to_string(r), "45.500000", "N", "07.250000", "E", "1000", "c",
                         " ", "400", "100"});
  }
}

// One waypoint of a GPX file, with signed decimal degrees.
struct GpxWaypoint {
  double lat, lon, ele;
  std::string name, cmt;
};

// The waypoints of the GPX file that comes with the CompeGPS sample.
std::vector<GpxWaypoint> ReadGpx(const std::string& path) {
  const std::string text = sky::ReadWholeFile(path);
  // The pattern needs lat before lon and then ele, name and cmt in that order, with only
  // whitespace between them. A waypoint written any other way is skipped, which the check for 24
  // waypoints in loadsTheRealFiles would notice.
  static const std::regex wpt(
      "<wpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>\\s*<name>([^<]*)</"
      "name>\\s*<cmt>([^<]*)</cmt>");
  std::vector<GpxWaypoint> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), wpt); it != std::sregex_iterator();
       ++it)
    out.push_back({sky::test::ParseDouble((*it)[1]), sky::test::ParseDouble((*it)[2]),
                   sky::test::ParseDouble((*it)[3]), (*it)[4], (*it)[5]});
  return out;
}

// The 44 record bytes the instrument must hold for a grid row of the user list.
std::string RowBytes(const Row& row) {
  // The grid holds unsigned degrees plus a letter. S and W turn the value negative before
  // RecordBytes builds the record. The altitude, radius and near cells go through std::stoi, which
  // throws on a cell with no leading number.
  const double lat =
      sky::test::ParseDouble(row[wpcol::kLat]) * (row[wpcol::kLatHemisphere] == "S" ? -1 : 1);
  const double lon =
      sky::test::ParseDouble(row[wpcol::kLon]) * (row[wpcol::kLonHemisphere] == "W" ? -1 : 1);
  return sky::test::RecordBytes({row[wpcol::kName], lat, lon, std::stoi(row[wpcol::kAlt]), 32,
                                 row[wpcol::kComment], std::stoi(row[wpcol::kRadius]),
                                 std::stoi(row[wpcol::kNear])});
}

// The five GPSDump records back to back, 5 x 44 = 220 bytes, as an upload is expected to write
// them at the start of a list's page.
std::string GpsDumpPageBytes() {
  std::string bytes;
  for (const Row& row : kGpsDumpRows) bytes += RowBytes(row);
  return bytes;
}

// 44 bytes of 0xFF, which the tests expect in a record slot that holds no waypoint and which ends
// a list.
const std::string kErasedRecord(44, '\xFF');

// Builds the record expected for an ID. Its six digits give a position: digits 3 to 5 are the
// latitude's degrees, minutes and seconds, and digits 0 to 2 the longitude's. "012345" gives 3 +
// 4/60 + 5/3600 = 3.068056 N and 1/60 + 2/3600 = 0.017222 E. Altitude, radius and near are 0, and
// the comment is the name, a blank and the ID.
std::string IdRecordBytes(const std::string& name, const std::string& id) {
  // Each character is read as a digit by subtracting '0', so `id` must be at least six decimal
  // digits long.
  const auto d = [&](int i) { return double(id[std::size_t(i)] - '0'); };
  return sky::test::RecordBytes({name, d(3) + d(4) / 60 + d(5) / 3600,
                                 d(0) + d(1) / 60 + d(2) / 3600, 0, 32, name + " " + id, 0, 0});
}

// Answers the competition ID dialog with the two texts and OK.
std::function<int(QDialog&)> AnswerIds(const QString& comp, const QString& civl,
                                       QStringList* shown = nullptr) {
  // Copies the two texts and the pointer into the script. When `shown` is given, the texts the
  // dialog opened with are appended to it before they are replaced, so the list must outlive the
  // upload that runs the script.
  return [comp, civl, shown](QDialog& d) {
    auto* compEdit = Child<QLineEdit>(d, "edCompId");
    auto* civlEdit = Child<QLineEdit>(d, "edCivlId");
    if (shown != nullptr) *shown << compEdit->text() << civlEdit->text();
    compEdit->setText(comp);
    civlEdit->setText(civl);
    Child<QPushButton>(d, "pnOK")->click();
    return d.result();
  };
}

}  // namespace

// Each private slot is one QtTest case run against a sandboxed main window. The cases that need
// the sample files return early through SKYBENCH_REQUIRE_REAL_FILES.
class WaypointsTabTest : public QObject {
  Q_OBJECT

 private slots:
  void tabLayout();
  void gridSelectionFollowsTheView();
  void loadsTheRealFiles_data();
  void loadsTheRealFiles();
  void ownFileImportQuestion();
  void refusedFileChangesNothing_data();
  void refusedFileChangesNothing();
  void savesInEveryFormat_data();
  void savesInEveryFormat();
  void savesKeepTheFilesModeAndLinks_data();
  void savesKeepTheFilesModeAndLinks();
  void emptyListIsNotSavedNorUploaded();
  void deleteAsksAndKeepsTheTotal();
  void totalIsHeardAsShown();
  void sortAndExtractAltitudes();
  void emptyListAsksAndResetsTheEditor();
  void editorAppendsAndUpdates();
  void downloadsBothLists();
  void uploadsTheUserList_data();
  void uploadsTheUserList();
  void competitionUploadWithIds();
  void refusedBeforeConnecting();
  void failuresEndTheTransferCleanly_data();
  void failuresEndTheTransferCleanly();
};

void WaypointsTabTest::tabLayout() {
  WindowSandbox box;
  TSMain& w = Open(box);
  const struct {
    const char* name;
    const char* caption;
    const char* hint;
  } buttons[] = {
      {"pnWpLoad", "Load from file", ""},
      {"pnWpSave", "Save to file", ""},
      {"pnWpCompUpload", "Upload to Vyr - Competition", ""},
      {"pnWPUserUpload", "Upload to Vyr - User", ""},
      {"pnWpCompDownload", "Download from Vyr - Competition", ""},
      {"pnWpUserDownload", "Download from Vyr - User", ""},
      {"pnWpEdit", "Edit / Append", "Edit selected waypoint"},
      {"pnWpDelete", "Delete", "Delete selected waypoint"},
      {"pnWpSort", "Sort list", "Alphabetically sort \"Name\" column"},
      {"pnWpEmpty", "Empty list", "Remove all waypoints of the list"},
      {"pnWpExtractAlt", "Extract Alt.", "Extract altitude value from name"},
      {"pnWpAddToRte", "Add to route >>", "Add selected waypoint to current route"},
  };
  // Each button must sit lower than the one before it, in the table's order. Each caption's width
  // in the button's own font must be smaller than the button, so no text is cut.
  QWidget* previous = nullptr;
  for (const auto& b : buttons) {
    QPushButton* button = Button(w, b.name);
    QCOMPARE(button->text(), QString(b.caption));
    QCOMPARE(button->accessibleName(), QString(b.caption));
    QCOMPARE(button->toolTip(), QString(b.hint));
    // Top to bottom in the table's order, none cut.
    if (previous != nullptr) QVERIFY(button->y() > previous->y());
    QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
             (std::string(b.name) + " " + std::to_string(button->width()) + " " +
              std::to_string(button->fontMetrics().horizontalAdvance(button->text())))
                 .c_str());
    previous = button;
  }
  QVERIFY(ControlsEnabled(w));

  QTableView* view = Tab(w).GridView();
  QCOMPARE(view->objectName(), QString("grwp"));
  QCOMPARE(view->accessibleName(), QString("Waypoints"));
  QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
  QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  // The total is heard as it reads; its caption is its description.
  QLabel* total = Child<QLabel>(Tab(w), "lbtotalwp");
  QCOMPARE(HeardName(total), total->text());
  QCOMPARE(total->accessibleDescription(), QString("Total waypoints"));

  // After the first showing: the titles and one empty row, selected.
  const StringGrid& grid = Tab(w).Grid();
  // The grid keeps 11 columns, the number first, while the view's model has 10, because the number
  // goes into the vertical header.
  QCOMPARE(grid.ColCount(), 11);
  QCOMPARE(grid.RowCount(), 2);
  QCOMPARE(view->model()->columnCount(), 10);
  QCOMPARE(view->model()->rowCount(), 1);
  QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(),
           QString::fromStdString(grid.Cell(wpcol::kName, 0)));
  QVERIFY(!grid.Cell(wpcol::kName, 0).empty());
  // Grid row 1 is selected although it holds no waypoint yet.
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
  // The total stays empty until an operation writes it.
  QCOMPARE(Tab(w).TotalText(), std::string());
  QCOMPARE(w.windowTitle(), QString("SkyBench"));
}

// Selection is checked in both directions. A click in the view moves the grid's current row and
// selection range, and SelectRow on the tab moves the view.
void WaypointsTabTest::gridSelectionFollowsTheView() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, kGpsDumpFile, 2);
  const StringGrid& grid = Tab(w).Grid();
  QCOMPARE(grid.RowCount(), 6);

  // A click selects the whole row; the grid's current row follows.
  ClickRow(w, 3);
  QCOMPARE(ViewSelection(w), std::vector<int>({3}));
  QCOMPARE(grid.CurrentRow(), 3);
  QCOMPARE(sky::SelectedWaypointRow(grid), 3);
  // A range: the selected row is its top row.
  ClickRow(w, 5, Qt::ShiftModifier);
  QCOMPARE(ViewSelection(w), std::vector<int>({3, 4, 5}));
  QCOMPARE(grid.SelectionTop(), 3);
  QCOMPARE(grid.SelectionBottom(), 5);
  QCOMPARE(sky::SelectedWaypointRow(grid), 3);
  // And back: a row selected in the grid is selected in the view.
  Tab(w).SelectRow(2);
  QCOMPARE(ViewSelection(w), std::vector<int>({2}));
  // The view's current index follows as well, in model rows: grid row 2 is model row 1.
  QCOMPARE(Tab(w).GridView()->currentIndex().row(), 1);
}

void WaypointsTabTest::loadsTheRealFiles_data() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("logLine");
  QTest::newRow("CompeGPS") << QString::fromStdString(kCompeGpsFile)
                            << "Loaded from CompeGPS format.";
  QTest::newRow("GPSDump") << QString::fromStdString(kGpsDumpFile) << "Loaded from GPSDump format.";
}

void WaypointsTabTest::loadsTheRealFiles() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QString, path);
  QFETCH(QString, logLine);
  WindowSandbox box;
  TSMain& w = Open(box);
  // A new window counts its list as saved. After a .wpt load the flag is expected to be false,
  // whereas ownFileImportQuestion expects the own .kxt format to leave it true.
  QVERIFY(w.State().Saved(DataKind::Waypoints));
  Load(box, path.toStdString(), 2);

  // The open dialog as asked.
  const auto& request = box.Dialogs().Records().front().Request;
  QCOMPARE(request.Title, std::string("Open waypoint file"));
  QCOMPARE(request.Folder, w.State().Folders.WaypointsDir);
  QCOMPARE(request.DefaultSuffix, std::string(".kxt"));
  QCOMPARE(request.Filters.size(), std::size_t(2));
  QCOMPARE(request.Filters[0].Name, std::string("Kestrix waypoints file"));
  QCOMPARE(request.Filters[0].Pattern, std::string("*.kxt"));
  QCOMPARE(request.Filters[1].Name, std::string("CompeGPS or GPSDump waypoints file"));
  QCOMPARE(request.Filters[1].Pattern, std::string("*.wpt"));

  QVERIFY(HasLogLine(box, "Loading waypoint file: " + path.toStdString() + "..."));
  QVERIFY2(HasLogLine(box, logLine.toStdString()), box.LogText().c_str());
  QCOMPARE(w.windowTitle(), "SkyBench " + path);
  QCOMPARE(w.State().WaypointFileName, path.toStdString());
  QVERIFY(!w.State().Saved(DataKind::Waypoints));
  QVERIFY(box.Dialogs().Unexpected().empty());

  const StringGrid& grid = Tab(w).Grid();
  if (path.toStdString() == kGpsDumpFile) {
    QCOMPARE(DataRows(grid), kGpsDumpRows);
    QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 5"));
  } else {
    // The CompeGPS sample is checked against the GPX file beside it. Coordinates may differ by
    // half a unit in the sixth decimal plus 1e-9 of floating-point slack. The altitude cell must
    // be the GPX elevation rounded to a whole number.
    const std::vector<GpxWaypoint> gpx = ReadGpx(kRealDir + "/compegps/compegps-wpt.expected.gpx");
    QCOMPARE(gpx.size(), std::size_t(24));
    QCOMPARE(grid.RowCount(), 25);
    for (int r = 1; r < grid.RowCount(); ++r) {
      const GpxWaypoint& e = gpx[std::size_t(r) - 1];
      QCOMPARE(grid.Cell(wpcol::kNumber, r), std::to_string(r));
      QCOMPARE(grid.Cell(wpcol::kName, r), e.name);
      QVERIFY(std::fabs(sky::test::ParseDouble(grid.Cell(wpcol::kLat, r)) - e.lat) < 0.5e-6 + 1e-9);
      QVERIFY(std::fabs(sky::test::ParseDouble(grid.Cell(wpcol::kLon, r)) - e.lon) < 0.5e-6 + 1e-9);
      QCOMPARE(grid.Cell(wpcol::kAlt, r), std::to_string(long(std::nearbyint(e.ele))));
      QCOMPARE(grid.Cell(wpcol::kComment, r), e.cmt);
    }
    // Read by hand from the file's first line.
    QCOMPARE(DataRows(grid).front(), Row({"1", "F01140", "46.029490", "N", "11.825879", "E", "1400",
                                          "DECOLLO MONTE AVENA", " ", "400", "100"}));
    QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 24"));
  }
  // The view shows the grid: row numbers in its header, the cells in place.
  QAbstractItemModel* model = Tab(w).GridView()->model();
  QCOMPARE(model->rowCount(), grid.RowCount() - 1);
  // The vertical header shows the grid's number cell, "1" for the first waypoint.
  QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QString("1"));
  QCOMPARE(Shown(w, 1, wpcol::kName), grid.Cell(wpcol::kName, 1));
  // The last row's comment is compared too, showing that the model covers the whole grid.
  QCOMPARE(Shown(w, grid.RowCount() - 1, wpcol::kComment),
           grid.Cell(wpcol::kComment, grid.RowCount() - 1));
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
}

void WaypointsTabTest::ownFileImportQuestion() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, kGpsDumpFile, 2);
  // The loaded list is saved in the own format, filter 1, which makes it count as saved.
  const std::string kxt = box.Root() + "/list.kxt";
  box.Dialogs().QueueFile(kxt, 1);
  Click(w, "pnWpSave");
  QVERIFY(w.State().Saved(DataKind::Waypoints));

  // No: the file replaces the list; loading the own format leaves the flag.
  box.Dialogs().Clear();
  // This answers kImportQuestion, which is asked because the list already holds waypoints.
  box.Dialogs().QueueYesNo(false);
  Load(box, kxt, 1);
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kImportQuestion}));
  QVERIFY(HasLogLine(box, "Loaded from Kestrix format."));
  QCOMPARE(DataRows(Tab(w).Grid()), kGpsDumpRows);
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 5"));
  QCOMPARE(w.windowTitle(), QString::fromStdString("SkyBench " + kxt));
  QVERIFY(w.State().Saved(DataKind::Waypoints));

  // Yes: the file's waypoints follow the current ones (the list is sorted by
  // name) and the list is unsaved.
  box.Dialogs().QueueYesNo(true);
  Load(box, kxt, 1);
  // Yes appends the file's waypoints: 5 + 5 = 10 waypoints and 11 grid rows with the titles. After
  // the sort, each name sits beside its twin.
  QCOMPARE(Tab(w).Grid().RowCount(), 11);
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 10"));
  const std::vector<std::string> names = Names(Tab(w).Grid());
  QCOMPARE(names, std::vector<std::string>({"Aconca", "Aconca", "Bergne", "Bergne", "Golden",
                                            "Golden", "Red Sq", "Red Sq", "Sydney", "Sydney"}));
  QVERIFY(!w.State().Saved(DataKind::Waypoints));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

// Each row gives the file's bytes and the load filter. It says whether the refusal is the logged
// format message or an error dialog, and gives a part of the error expected.
void WaypointsTabTest::refusedFileChangesNothing_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("filter");
  QTest::addColumn<bool>("formatMessage");  // logged; else an error dialog naming the line
  QTest::addColumn<QString>("refusal");     // a part of the error
  // A first line without the "G  " prefix, and no $FormatGEO, matches neither accepted format.
  QTest::newRow("first line exactly WGS 84, no $FormatGEO") << QByteArray(
                                                                   "WGS 84\nW  A A 1.0\xBAN 2.0\xBA"
                                                                   "E d t 3 c\n")
                                                            << 2 << true << "";
  // One blank after "WGS 84" is enough for the file to be refused as not WGS84.
  QTest::newRow("WGS 84 with a trailing blank") << QByteArray(
                                                       "G  WGS 84 \nU  1\nW  A A 1.0\xBAN 2.0\xBA"
                                                       "E d t 3 c\n")
                                                << 2 << true << "";
  QTest::newRow("CompeGPS in UTM coordinates") << QByteArray(
                                                      "G  WGS 84\nU  0\nW  A A 1.0\xBAN 2.0\xBA"
                                                      "E d t 3 c\n")
                                               << 2 << false << "CompeGPS waypoint file, line 2";
  QTest::newRow("CompeGPS latitude over 90") << QByteArray(
                                                    "G  WGS 84\nU  1\nW  A A 91.0\xBAN 2.0\xBA"
                                                    "E d t 3 c\n")
                                             << 2 << false << "line 3";
  QTest::newRow("GPSDump line too short")
      << QByteArray("$FormatGEO\nAconcagu  S 32 39\n") << 2 << false << "line 2";
  QTest::newRow("own file shorter than its counts")
      << QByteArray("11\n2\nxxxxxx\n") << 1 << false << "line";
  QTest::newRow("own file with 12 columns") << QByteArray("12\n2\n") << 1 << false << "line 1";
}

void WaypointsTabTest::refusedFileChangesNothing() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QByteArray, bytes);
  QFETCH(int, filter);
  QFETCH(bool, formatMessage);
  QFETCH(QString, refusal);
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, kGpsDumpFile, 2);
  w.State().Saved(DataKind::Waypoints) = true;
  // The list, title, file name, flag and selected row are all captured so that a refusal can be
  // shown to change none of them.
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  const QString title = w.windowTitle();
  const std::string fileName = w.State().WaypointFileName;
  Tab(w).SelectRow(3);
  box.Dialogs().Clear();

  // The file's suffix follows the filter: .kxt for the own format and .wpt otherwise.
  const std::string path =
      WriteText(box, filter == 1 ? "refused.kxt" : "refused.wpt", bytes.toStdString());
  Load(box, path, filter);

  if (formatMessage) {
    QVERIFY2(HasLogLine(box, kFormatRefused), box.LogText().c_str());
    QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Error).empty());
  } else {
    const auto errors = box.Dialogs().Texts(DialogRecord::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QVERIFY2(Contains(errors[0], refusal.toStdString()), errors[0].c_str());
    // The message may quote bytes of the file that the log shows replaced.
    QVERIFY2(LogLines(box).back().starts_with("Error: " + errors[0].substr(0, 20)),
             box.LogText().c_str());
  }
  // The refused .kxt rows ask no import question even though the list is filled, so the refusal
  // comes before the question.
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Question).empty());
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  QCOMPARE(w.windowTitle(), title);
  QCOMPARE(w.State().WaypointFileName, fileName);
  QVERIFY(w.State().Saved(DataKind::Waypoints));
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 5"));
  QCOMPARE(ViewSelection(w), std::vector<int>({3}));

  // A file that is not there.
  box.Dialogs().QueueFile(box.Root() + "/missing.wpt", 2);
  Click(w, "pnWpLoad");
  QCOMPARE(LogLines(box).back(), std::string("File not found."));
  QCOMPARE(DataRows(Tab(w).Grid()), before);
}

// The save filters count from 1 in the dialog's order. "11\n6\n" means 11 columns and 6 rows: the
// titles and five waypoints.
void WaypointsTabTest::savesInEveryFormat_data() {
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("firstLines");
  QTest::newRow("Kestrix") << 1 << "11\n6\n";
  QTest::newRow("CompeGPS") << 2 << "G  WGS 84\nU  1\n";
  QTest::newRow("GPSDump") << 3 << "$FormatGEO\n";
  QTest::newRow("KML") << 4 << "<?xml";
}

void WaypointsTabTest::savesInEveryFormat() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(int, filter);
  QFETCH(QString, firstLines);
  WindowSandbox box;
  TSMain& w = Open(box);
  // A fixed clock makes the suggested file name "WP-" plus the date and time predictable.
  w.Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  Load(box, kGpsDumpFile, 2);
  QVERIFY(!w.State().Saved(DataKind::Waypoints));
  box.Dialogs().Clear();

  // Indexed by filter, so index 0 is never used. CompeGPS and GPSDump share the .wpt suffix.
  const char* const suffixes[] = {"", ".kxt", ".wpt", ".wpt", ".kml"};
  const std::string path = box.Root() + "/saved" + suffixes[filter];
  box.Dialogs().QueueFile(path, filter);
  Click(w, "pnWpSave");
  const auto& request = box.Dialogs().Records().front().Request;
  QCOMPARE(request.Title, std::string("Save waypoint file as"));
  QCOMPARE(request.Folder, w.State().Folders.WaypointsDir);
  QCOMPARE(request.FileName, std::string("WP-20261210-2105"));
  QCOMPARE(request.DefaultSuffix, std::string(".kxt"));
  std::vector<std::string> filters;
  for (const auto& f : request.Filters) filters.push_back(f.Name + " " + f.Pattern);
  QCOMPARE(filters, std::vector<std::string>(
                        {"Kestrix waypoints file *.kxt", "CompeGPS waypoints file *.wpt",
                         "GPSDump waypoints file *.wpt", "Google Earth kml file *.kml"}));
  QVERIFY(HasLogLine(box, "Saving waypoint file: " + path + "..."));
  QVERIFY2(HasLogLine(box, "Saved."), box.LogText().c_str());
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Error).empty());
  const std::string written = sky::ReadWholeFile(path);
  QVERIFY2(written.starts_with(firstLines.toStdString()), written.c_str());
  // The KML export cannot be read back: it does not make the list saved.
  QCOMPARE(w.State().Saved(DataKind::Waypoints), filter != 4);

  if (filter == 4) {
    // xmllint must parse the KML without error, and the file must hold one Placemark per waypoint.
    QCOMPARE(sky::test::RunTool({"xmllint", "--noout", path}, box.Root() + "/xmllint.log"), 0);
    std::size_t placemarks = 0;
    // Each search starts one character past the previous hit, so every "<Placemark" counts once.
    for (std::size_t at = written.find("<Placemark"); at != std::string::npos;
         at = written.find("<Placemark", at + 1))
      ++placemarks;
    QCOMPARE(placemarks, std::size_t(5));
    return;
  }
  // Read back through the tab: the same list (a CompeGPS name is one word).
  box.Dialogs().QueueYesNo(false);  // replace the current list
  // Own files reload with filter 1. Both .wpt formats reload with filter 2, which tells the two
  // apart by their content.
  Load(box, path, filter == 1 ? 1 : 2);
  std::vector<Row> expected = kGpsDumpRows;
  // The blank in row 4's name comes back as an underscore.
  if (filter == 2) expected[3][wpcol::kName] = "Red_Sq";
  QCOMPARE(DataRows(Tab(w).Grid()), expected);
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void WaypointsTabTest::savesKeepTheFilesModeAndLinks_data() {
  QTest::addColumn<QString>("link");  // what the chosen name links to; empty: the file itself
  QTest::addColumn<int>("mode");      // of the file saved over
  // Modes are octal permission bits. The chain runs from list.kxt in the root to
  // shared/current.kxt, which links to list.kxt beside it.
  QTest::newRow("private file") << "" << 0600;
  QTest::newRow("link to a group-readable file") << "shared/list.kxt" << 0640;
  QTest::newRow("chain of links") << "shared/current.kxt" << 0600;
}

void WaypointsTabTest::savesKeepTheFilesModeAndLinks() {
  namespace fs = std::filesystem;
  QFETCH(QString, link);
  QFETCH(int, mode);
  // The mask an ordinary new file gets, so that a file made anew would differ.
  struct Umask {
    // Mask 022 gives a new file mode 0644, unlike both tested modes, so a file made anew instead
    // of rewritten would show a different mode. The destructor restores the old mask when the test
    // returns, including after a failed check.
    mode_t saved = ::umask(022);
    ~Umask() { ::umask(saved); }
  } mask;
  WindowSandbox box;
  TSMain& w = Open(box);
  std::filesystem::create_directories(box.Root() + "/shared");
  const std::string file = WriteText(box, "shared/list.kxt", "old list");
  QCOMPARE(::chmod(file.c_str(), mode_t(mode)), 0);
  // The link target is relative, so current.kxt resolves inside shared.
  if (link == "shared/current.kxt")
    fs::create_symlink("list.kxt", box.Root() + "/shared/current.kxt");
  // Without a link, the dialog is answered with the file itself. Otherwise it is answered with
  // list.kxt in the root, a link to the row's target.
  const std::string chosen = link.isEmpty() ? file : box.Root() + "/list.kxt";
  if (!link.isEmpty()) fs::create_symlink(link.toStdString(), chosen);

  FillList(w, 3);
  box.Dialogs().QueueFile(chosen, 1);
  Click(w, "pnWpSave");
  QVERIFY2(HasLogLine(box, "Saved."), box.LogText().c_str());
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Error).empty());

  // The links are as they were and the file keeps its mode, alone in its folder.
  if (!link.isEmpty()) {
    QVERIFY(fs::is_symlink(chosen));
    QCOMPARE(fs::read_symlink(chosen).string(), link.toStdString());
  }
  struct stat st {};
  // lstat does not follow links. The saved path must still be a regular file with its old
  // permission bits, not a link or a file with new bits.
  QCOMPARE(::lstat(file.c_str(), &st), 0);
  QVERIFY(S_ISREG(st.st_mode));
  QCOMPARE(int(st.st_mode & 07777), mode);
  // Listing shared shows that nothing else, such as a temporary copy, is left beside the saved
  // file.
  std::vector<std::string> shared;
  for (const auto& e : fs::directory_iterator(box.Root() + "/shared"))
    shared.push_back(e.path().filename().string());
  std::sort(shared.begin(), shared.end());
  QCOMPARE(shared, link == "shared/current.kxt"
                       ? std::vector<std::string>({"current.kxt", "list.kxt"})
                       : std::vector<std::string>({"list.kxt"}));

  // The file holds the list: read back through the tab over a shorter one.
  FillList(w, 1);
  box.Dialogs().QueueYesNo(false);  // replace the current list
  Load(box, file, 1);
  // Three names where one was shown before, so they can only have come from the file.
  QCOMPARE(Names(Tab(w).Grid()), std::vector<std::string>({"W1", "W2", "W3"}));
  QVERIFY(box.Dialogs().Unexpected().empty());
  // The queued No was used up, which shows that the import question was asked.
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void WaypointsTabTest::emptyListIsNotSavedNorUploaded() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  TSMain& w = Open(box);
  // The list holds only its empty row, then after deleting the last
  // waypoint not even that: nothing to save or upload either time.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      // To reach zero rows, one waypoint is loaded and then deleted with Yes.
      Load(box, WriteText(box, "one.wpt", CompeGpsFile({"ONE"})), 2);
      box.Dialogs().QueueYesNo(true);
      Click(w, "pnWpDelete");
      QCOMPARE(Tab(w).Grid().RowCount(), 0);
    }
    box.Dialogs().Clear();
    const std::string log = box.LogText();
    // Each button must stop at one warning, before any file dialog, ID dialog, log line or
    // connection.
    for (const char* button : {"pnWpSave", "pnWPUserUpload", "pnWpCompUpload"}) Click(w, button);
    QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
             std::vector<std::string>(3, "The selected waypoints list is empty."));
    QCOMPARE(box.Dialogs().Records().size(), std::size_t(3));  // no file dialog, no ID dialog
    QCOMPARE(box.LogText(), log);
  }
  // The simulator is running, so an empty sentence list shows that neither upload reached the
  // link.
  QVERIFY(sim.ReceivedSentences().empty());
}

void WaypointsTabTest::deleteAsksAndKeepsTheTotal() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, kGpsDumpFile, 2);
  w.State().Saved(DataKind::Waypoints) = true;
  box.Dialogs().Clear();

  // No: nothing deleted, the total rewritten.
  ClickRow(w, 2);
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnWpDelete");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({"Do you want delete selected waypoint?"}));
  QCOMPARE(DataRows(Tab(w).Grid()), kGpsDumpRows);
  QVERIFY(w.State().Saved(DataKind::Waypoints));

  // Yes: the selected row goes, the rows are numbered again, the next row
  // is selected and the list is unsaved.
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnWpDelete");
  std::vector<Row> expected = kGpsDumpRows;
  // Removing Bergne renumbers the rows 1 to 4, and the selection stays on row 2, which now holds
  // Golden.
  expected.erase(expected.begin() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i][0] = std::to_string(i + 1);
  QCOMPARE(DataRows(Tab(w).Grid()), expected);
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 4"));
  QVERIFY(!w.State().Saved(DataKind::Waypoints));
  QCOMPARE(ViewSelection(w), std::vector<int>({2}));
  QCOMPARE(Shown(w, 2, wpcol::kName), std::string("Golden"));

  // A row without a name: nothing asked, nothing deleted, the total rewritten.
  box.Dialogs().QueueYesNo(true);
  // Empty on the unsaved list asks the discard question, answered Yes here. It leaves one empty
  // row and an empty total.
  Click(w, "pnWpEmpty");
  QCOMPARE(Tab(w).TotalText(), std::string());
  box.Dialogs().Clear();
  Click(w, "pnWpDelete");
  QVERIFY(box.Dialogs().Records().empty());
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  // Delete on a nameless row asks nothing and removes nothing, but it rewrites the total, counting
  // that row.
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 1"));

  // The last waypoint: the total says 0 and the grid loses its titles; Edit /
  // Append then sets the list up again with one empty row.
  box.Dialogs().QueueYesNo(true);  // the list is still unsaved
  // The list is unsaved after Empty, so loading asks the discard question first. The Yes queued
  // before Load answers it.
  Load(box, WriteText(box, "one.wpt", CompeGpsFile({"ONE"})), 2);
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnWpDelete");
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 0"));
  QCOMPARE(Tab(w).Grid().RowCount(), 0);
  QCOMPARE(Tab(w).Grid().ColCount(), 0);
  QCOMPARE(Tab(w).GridView()->model()->rowCount(), 0);
  QCOMPARE(Tab(w).GridView()->model()->columnCount(), 0);
  // Rejecting the editor at once still leaves the grid rebuilt: titles, 11 columns and one
  // selected empty row.
  box.Dialogs().QueueDialog([](QDialog& d) {
    d.reject();
    return d.result();
  });
  Click(w, "pnWpEdit");
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  QCOMPARE(Tab(w).Grid().ColCount(), 11);
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void WaypointsTabTest::totalIsHeardAsShown() {
  WindowSandbox box;
  TSMain& w = Open(box);
  QLabel* total = Child<QLabel>(Tab(w), "lbtotalwp");
  // Three waypoints, so one delete leaves two, and Empty then brings the total back to empty.
  const std::string file = WriteText(box, "three.wpt", CompeGpsFile({"ONE", "TWO", "THREE"}));
  // Each operation that rewrites the total, and the text it leaves.
  const std::vector<sky::test::LabelStep> steps = {
      {[&] { Load(box, file, 2); }, "Waypoints: 3"},
      {[&] {
         box.Dialogs().QueueYesNo(true);  // delete the selected first row
         Click(w, "pnWpDelete");
       },
       "Waypoints: 2"},
      {[&] {
         box.Dialogs().QueueYesNo(true);  // discard the unsaved list
         Click(w, "pnWpEmpty");
       },
       ""},
      {[&] { Click(w, "pnWpDelete"); }, "Waypoints: 1"},  // a row without a name
  };
  // Each step pairs an action with the total text expected after it. The helper checks both the
  // label's shown text and its heard name after each step.
  QVERIFY(sky::test::ShownAndHeardAfterEach(total, steps));
  QVERIFY(box.Dialogs().Unexpected().empty());
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void WaypointsTabTest::sortAndExtractAltitudes() {
  WindowSandbox box;
  TSMain& w = Open(box);
  // Five names in mixed case. CompeGpsFile gives them altitudes 100 to 500 in this order, so
  // LAN052 has 500 and A1 has 300.
  Load(box, WriteText(box, "names.wpt", CompeGpsFile({"B", "a", "A1", "A", "LAN052"})), 2);
  w.State().Saved(DataKind::Waypoints) = true;
  QCOMPARE(Names(Tab(w).Grid()), std::vector<std::string>({"B", "a", "A1", "A", "LAN052"}));

  // Sorted by name, byte order after upper-casing: A1 first (the "@" after
  // a whole name sorts above the digits), a and A equal and kept in their
  // old order; the flag is left alone.
  Click(w, "pnWpSort");
  QCOMPARE(Names(Tab(w).Grid()), std::vector<std::string>({"A1", "a", "A", "B", "LAN052"}));
  // The number column is rewritten 1 to 5 in the new order.
  for (int r = 1; r <= 5; ++r) QCOMPARE(Tab(w).Grid().Cell(0, r), std::to_string(r));
  QCOMPARE(Shown(w, 1, wpcol::kName), std::string("A1"));
  QVERIFY(w.State().Saved(DataKind::Waypoints));

  // Altitudes from names: only LAN052 codes one (520 m); asked first.
  box.Dialogs().Clear();
  // No leaves LAN052's altitude as loaded, "500", and the list stays saved.
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnWpExtractAlt");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question).size(), std::size_t(1));
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kAlt, 5), std::string("500"));
  QVERIFY(w.State().Saved(DataKind::Waypoints));
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnWpExtractAlt");
  // Yes writes the altitude taken from the name as four digits, "0520". Rows whose names give
  // none, such as A1 with 300, keep their altitude.
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kAlt, 5), std::string("0520"));
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kAlt, 1), std::string("300"));
  QCOMPARE(Shown(w, 5, wpcol::kAlt), std::string("0520"));
  QVERIFY(!w.State().Saved(DataKind::Waypoints));
  // Again: no cell changes, so the list stays saved.
  w.State().Saved(DataKind::Waypoints) = true;
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnWpExtractAlt");
  QVERIFY(w.State().Saved(DataKind::Waypoints));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void WaypointsTabTest::emptyListAsksAndResetsTheEditor() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, kGpsDumpFile, 2);
  box.Dialogs().Clear();

  // Unsaved: the discard question; No keeps everything.
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnWpEmpty");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kDiscardQuestion}));
  QCOMPARE(DataRows(Tab(w).Grid()), kGpsDumpRows);
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 5"));

  // Editor() is the tab's own editor and keeps its controls between openings. Until Empty resets
  // them, the spin boxes hold their minimums of 10 and 0.
  auto* radius = Child<QSpinBox>(Tab(w).Editor(), "spWpRadius");
  auto* near = Child<QSpinBox>(Tab(w).Editor(), "spWpNear");
  QCOMPARE(radius->value(), 10);
  QCOMPARE(near->value(), 0);
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnWpEmpty");
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  QVERIFY(Tab(w).Grid().Cell(wpcol::kName, 1).empty());
  QCOMPARE(Tab(w).TotalText(), std::string());
  QCOMPARE(radius->value(), 400);
  QCOMPARE(near->value(), 100);
  // The reset also sets the altitude to "0".
  QCOMPARE(Child<QLineEdit>(Tab(w).Editor(), "edwpaltezza")->text(), QString("0"));

  // In feet the editor starts with 1312 ft and 328 ft.
  w.State().Units = 1;
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnWpEmpty");
  QCOMPARE(radius->value(), 1312);
  QCOMPARE(near->value(), 328);
  QVERIFY(box.Dialogs().Unexpected().empty());
}

namespace {

// Same typing as a user's: focus, select all, Delete, then the text.
void Type(QWidget& d, const char* name, const QString& text) {
  auto* e = Child<QLineEdit>(d, name);
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

// interpretText commits the typed digits to the spin box's value at once.
void TypeSpin(QWidget& d, const char* name, int value) {
  auto* s = Child<QSpinBox>(d, name);
  s->setFocus();
  s->selectAll();
  QTest::keyClicks(s, QString::number(value));
  s->interpretText();
}

}  // namespace

void WaypointsTabTest::editorAppendsAndUpdates() {
  WindowSandbox box;
  TSMain& w = Open(box);
  // Units and CoordFmt in the window's state decide how the editor opens: in feet, with the
  // degree-and-minute edits.
  w.State().Units = 1;     // feet
  w.State().CoordFmt = 1;  // degrees and minutes

  // Append on the new list's empty row: the row is written there.
  QString shownName = "not shown";
  box.Dialogs().QueueDialog([&](QDialog& d) {
    shownName = Child<QLineEdit>(d, "edwpnome")->text();
    Type(d, "edwpnome", "abc");
    Type(d, "edwplatgg", "45");
    Type(d, "edwplatmmmm", "30.5");
    Type(d, "edwplatc1", "S");
    Type(d, "edwplongg", "7");
    Type(d, "edwplonmmmm", "15");
    Type(d, "edwplonc1", "E");
    Type(d, "edwpaltezza", "1000");
    TypeSpin(d, "spWpRadius", 1312);
    TypeSpin(d, "spWpNear", 328);
    Type(d, "edwpnote", "first");
    Child<QPushButton>(d, "pnWpAppend")->click();
    return d.result();
  });
  Click(w, "pnWpEdit");
  // On a new list the editor opens on the empty row, with an empty name.
  QCOMPARE(shownName, QString());
  // Feet become metres: 1000 ft 305 m, 1312 ft 400 m, 328 ft 100 m.
  const Row first = {"1",   "ABC   ", "45.508333", "S",   "07.250000", "E",
                     "305", "first",  " ",         "400", "100"};
  QCOMPARE(DataRows(Tab(w).Grid()), std::vector<Row>({first}));
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 1"));
  QVERIFY(!w.State().Saved(DataKind::Waypoints));
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
  QCOMPARE(Shown(w, 1, wpcol::kLat), std::string("45.508333"));

  // Append on a filled row: a new row at the end, selected.
  box.Dialogs().QueueDialog([&](QDialog& d) {
    Type(d, "edwpnome", "XY");
    Child<QPushButton>(d, "pnWpAppend")->click();
    return d.result();
  });
  Click(w, "pnWpEdit");
  QCOMPARE(Tab(w).Grid().RowCount(), 3);
  // The new row copies the fields left in the editor, with only the name changed: "XY" padded to
  // six, and row 1's latitude.
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kName, 2), std::string("XY    "));
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kLat, 2), std::string("45.508333"));
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 2"));
  QCOMPARE(ViewSelection(w), std::vector<int>({2}));

  // A double click on row 1 opens it; Update writes over it.
  w.State().Saved(DataKind::Waypoints) = true;
  QString shownAlt;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    shownName = Child<QLineEdit>(d, "edwpnome")->text();
    shownAlt = Child<QLineEdit>(d, "edwpaltezza")->text();
    Type(d, "edwpaltezza", "2000");
    Child<QPushButton>(d, "pnWpUpdate")->click();
    return d.result();
  });
  QTableView* view = Tab(w).GridView();
  const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
  // A click and then a double click on the first cell, as a user does. The double click opens the
  // editor on row 1.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
  // Three editor openings so far: the two Appends and this Update.
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Dialog).size(), std::size_t(3));
  QCOMPARE(shownName.trimmed(), QString("ABC"));
  QCOMPARE(shownAlt, QString("1001"));  // 305 m in feet
  Row updated = first;
  // 2000 ft x 0.3048 = 609.6 m, stored as 610. The other cells of row 1 stay as they were.
  updated[wpcol::kAlt] = "610";  // 2000 ft
  QCOMPARE(DataRows(Tab(w).Grid()).front(), updated);
  QCOMPARE(Tab(w).Grid().RowCount(), 3);
  QVERIFY(!w.State().Saved(DataKind::Waypoints));
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));

  // Cancel changes nothing.
  w.State().Saved(DataKind::Waypoints) = true;
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  box.Dialogs().QueueDialog([](QDialog& d) {
    Child<QPushButton>(d, "pnWpCancel")->click();
    return d.result();
  });
  Click(w, "pnWpEdit");
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  QVERIFY(w.State().Saved(DataKind::Waypoints));

  // A full list: Append warns and the editor stays open; Update still works.
  FillList(w, 186);
  // With 186 waypoints the list is at its limit. Row 7 is selected for the Update.
  Tab(w).SelectRow(7);
  box.Dialogs().Clear();
  int afterAppend = -1;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    Child<QPushButton>(d, "pnWpAppend")->click();
    // Append is refused and leaves the editor open with Rejected. Update then writes the note into
    // row 7, which keeps its name.
    afterAppend = d.result();
    Type(d, "edwpnote", "seventh");
    Child<QPushButton>(d, "pnWpUpdate")->click();
    return d.result();
  });
  Click(w, "pnWpEdit");
  QCOMPARE(afterAppend, int(QDialog::Rejected));
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>({"Waypoints limit reached. 186 Allowed."}));
  QCOMPARE(Tab(w).Grid().RowCount(), 187);
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kComment, 7), std::string("seventh"));
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kName, 7), std::string("W7"));
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 186"));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void WaypointsTabTest::downloadsBothLists() {
  WindowSandbox box;
  const std::string description = box.Root() + "/waypoints.tsv";
  sky::test::VyrSimOptions options;
  // The simulator starts with its demo lists and writes what it stores to `description`. That file
  // is read back as `stored` for comparison.
  options.extraArgs = {"--waypoints", "demo", "--waypoints-list", description};
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  const auto stored = sky::test::ReadSimWaypoints(description);

  // The buttons stay disabled while the pages are read.
  std::vector<bool> enabledDuringTransfer;
  QTimer probe;
  // A zero-interval timer runs whenever the event loop does, including while a transfer waits for
  // replies. Each time the link is busy, it records whether the controls are enabled.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!w.Link().Idle) enabledDuringTransfer.push_back(ControlsEnabled(w));
  });
  probe.start(0);

  for (const char letter : {'U', 'C'}) {
    Click(w, letter == 'U' ? "pnWpUserDownload" : "pnWpCompDownload");
    QVERIFY2(HasLogLine(box, letter == 'U' ? "User Waypoints downloading..."
                                           : "Competition Waypoints downloading..."),
             box.LogText().c_str());
    QVERIFY2(HasLogLine(box, "Waypoints download finished."), box.LogText().c_str());
    std::vector<sky::test::SimWaypoint> expected;
    for (const auto& s : stored)
      if (s.list == letter) expected.push_back(s);
    // The demo data hold 96 user and 42 competition waypoints. Grid rows number one more, for the
    // titles.
    QCOMPARE(expected.size(), std::size_t(letter == 'U' ? 96 : 42));
    const StringGrid& grid = Tab(w).Grid();
    QCOMPARE(grid.RowCount(), int(expected.size()) + 1);
    for (int r = 1; r < grid.RowCount(); ++r) {
      const auto& e = expected[std::size_t(r) - 1];
      QCOMPARE(grid.Cell(wpcol::kNumber, r), std::to_string(r));
      QCOMPARE(grid.Cell(wpcol::kName, r), e.name);
      // Grid coordinates are unsigned. They are compared with the absolute value within 6e-7, and
      // the sign is compared through the hemisphere letter.
      QVERIFY(std::fabs(sky::test::ParseDouble(grid.Cell(wpcol::kLat, r)) - std::fabs(e.lat)) <
              6e-7);
      QCOMPARE(grid.Cell(wpcol::kLatHemisphere, r), std::string(e.lat > 0 ? "N" : "S"));
      QVERIFY(std::fabs(sky::test::ParseDouble(grid.Cell(wpcol::kLon, r)) - std::fabs(e.lon)) <
              6e-7);
      QCOMPARE(grid.Cell(wpcol::kLonHemisphere, r), std::string(e.lon > 0 ? "E" : "W"));
      QCOMPARE(grid.Cell(wpcol::kAlt, r), std::to_string(e.alt));
      QCOMPARE(grid.Cell(wpcol::kComment, r), e.comment);
      QCOMPARE(grid.Cell(wpcol::kRadius, r), std::to_string(e.radius));
      QCOMPARE(grid.Cell(wpcol::kNear, r), std::to_string(e.nearDist));
    }
    QCOMPARE(Tab(w).TotalText(), "Waypoints: " + std::to_string(expected.size()));
    QCOMPARE(Tab(w).GridView()->model()->rowCount(), int(expected.size()));
    QCOMPARE(ViewSelection(w), std::vector<int>({1}));
    // A download leaves the saved flag and the file name alone.
    QVERIFY(w.State().Saved(DataKind::Waypoints));
    QCOMPARE(w.windowTitle(), QString("SkyBench"));
    // The last log line reports the amount transferred. The port is closed again, the link is idle
    // and the controls are enabled.
    QVERIFY(Contains(LogLines(box).back(), "Kbytes transferred"));
    QVERIFY(!w.Link().Port().IsOpen());
    QVERIFY(w.Link().Idle);
    QVERIFY(ControlsEnabled(w));
  }
  probe.stop();
  QVERIFY(!enabledDuringTransfer.empty());
  for (bool e : enabledDuringTransfer) QVERIFY(!e);
  // After the competition download, which ran last, row 41 holds COMPID.
  QCOMPARE(Tab(w).Grid().Cell(wpcol::kName, 41), std::string("COMPID"));

  // An unsaved list: the discard question first; No sends nothing.
  w.State().Saved(DataKind::Waypoints) = false;
  // The sentence count and list are captured so that No can be seen to send nothing and change
  // nothing.
  const std::size_t sent = sim.ReceivedSentences().size();
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnWpUserDownload");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kDiscardQuestion}));
  QCOMPARE(sim.ReceivedSentences().size(), sent);
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void WaypointsTabTest::uploadsTheUserList_data() {
  QTest::addColumn<QString>("eraseOn");
  // Each row passes one of the simulator's eraseOn settings. The upload must leave the same pages
  // under all three.
  for (const char* reading : {"offset0", "erase-write", "never"}) QTest::newRow(reading) << reading;
}

void WaypointsTabTest::uploadsTheUserList() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QString, eraseOn);
  WindowSandbox box;
  sky::test::VyrSimOptions options;
  options.eraseOn = eraseOn.toStdString();
  // The pages hold an older list of 96 waypoints.
  options.extraArgs = {"--waypoints", "demo"};
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  Load(box, kGpsDumpFile, 2);
  box.Dialogs().Clear();
  Click(w, "pnWPUserUpload");
  QVERIFY(HasLogLine(box, "User Waypoints uploading..."));
  QVERIFY2(HasLogLine(box, "Waypoints upload finished."), box.LogText().c_str());
  QVERIFY(box.Dialogs().Records().empty());
  // The user list starts at flash page 230. Its first 220 bytes must be the five records, and the
  // next 44 an erased record.
  const std::string page = sim.FlashPage(230);
  const std::string records = GpsDumpPageBytes();
  QCOMPARE(page.substr(0, records.size()), records);
  QCOMPARE(page.substr(records.size(), 44), kErasedRecord);
  // The second page's first record is erased (the older records may stay
  // behind it where a write does not erase), so the list ends there.
  QCOMPARE(sim.FlashPage(231).substr(0, 44), kErasedRecord);
  // Uploading changes neither the list nor its saved flag.
  QCOMPARE(DataRows(Tab(w).Grid()), kGpsDumpRows);
  // Loading the GPSDump file left the list unsaved, and the upload keeps it so.
  QVERIFY(!w.State().Saved(DataKind::Waypoints));

  // Read back: exactly the five waypoints, as the instrument stores them
  // (float coordinates, the comment padded or cut to 16 characters).
  box.Dialogs().QueueYesNo(true);  // discard the unsaved list
  Click(w, "pnWpUserDownload");
  QVERIFY2(HasLogLine(box, "Waypoints download finished."), box.LogText().c_str());
  const std::vector<Row> back = DataRows(Tab(w).Grid());
  QCOMPARE(back.size(), kGpsDumpRows.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    const Row& e = kGpsDumpRows[i];
    // These columns must come back exactly. Coordinates only need to match within 5e-6, since the
    // instrument holds them as floats.
    for (int c : {wpcol::kNumber, wpcol::kName, wpcol::kLatHemisphere, wpcol::kLonHemisphere,
                  wpcol::kAlt, wpcol::kKind, wpcol::kRadius, wpcol::kNear})
      QCOMPARE(back[i][std::size_t(c)], e[std::size_t(c)]);
    for (int c : {wpcol::kLat, wpcol::kLon})
      QVERIFY(std::fabs(sky::test::ParseDouble(back[i][std::size_t(c)]) -
                        sky::test::ParseDouble(e[std::size_t(c)])) < 5e-6);
    std::string comment = e[wpcol::kComment].substr(0, 16);
    comment.resize(16, ' ');
    QCOMPARE(back[i][wpcol::kComment], comment);
  }
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(ControlsEnabled(w));
}

void WaypointsTabTest::competitionUploadWithIds() {
  SKYBENCH_REQUIRE_REAL_FILES();
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  TSMain& w = Open(box);
  Load(box, kGpsDumpFile, 2);
  box.Dialogs().Clear();

  // The first time the dialog shows "000000" twice; non-numeric IDs are
  // refused with the dialog left open.
  QStringList shown, looks;
  std::vector<int> refusedResults;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    looks << d.windowTitle() << Child<QLabel>(d, "Label1")->text()
          << Child<QLabel>(d, "Label2")->text() << Child<QLabel>(d, "Label3")->text()
          << QString::number(Child<QLineEdit>(d, "edCompId")->maxLength())
          << QString::number(Child<QLineEdit>(d, "edCivlId")->maxLength())
          << Child<QLineEdit>(d, "edCompId")->accessibleName()
          << Child<QLineEdit>(d, "edCivlId")->accessibleName()
          << Child<QPushButton>(d, "pnOK")->text();
    shown << Child<QLineEdit>(d, "edCompId")->text() << Child<QLineEdit>(d, "edCivlId")->text();
    // Five refused pairs. Three have a bad CompID ("12a", empty, "-12") and two a bad CIVL ID
    // ("x", "1 2"). Each click must leave Rejected and raise one error.
    for (const auto& [comp, civl] : std::vector<std::pair<QString, QString>>{
             {"12a", "000000"}, {"", "000000"}, {"-12", "0"}, {"012345", "x"}, {"012345", "1 2"}}) {
      Child<QLineEdit>(d, "edCompId")->setText(comp);
      Child<QLineEdit>(d, "edCivlId")->setText(civl);
      Child<QPushButton>(d, "pnOK")->click();
      refusedResults.push_back(d.result());
    }
    // Then valid IDs are given: 012345 and 000000.
    return AnswerIds("012345", "000000")(d);
  });
  Click(w, "pnWpCompUpload");
  QCOMPARE(looks, QStringList({"Comp ID and CIVL ID",
                               "Your CompID and / or your CIVL ID uploaded into competition "
                               "waipoints",
                               "Comp ID", "CIVL ID", "6", "6", "Comp ID", "CIVL ID", "OK"}));
  QCOMPARE(shown, QStringList({"000000", "000000"}));
  QCOMPARE(refusedResults, std::vector<int>(5, int(QDialog::Rejected)));
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Error),
           std::vector<std::string>(
               {"The CompID must be a numeric value.", "The CompID must be a numeric value.",
                "The CompID must be a numeric value.", "The CIVLID must be a numeric value.",
                "The CIVLID must be a numeric value."}));
  QCOMPARE(w.State().CompetitionId, std::string("012345"));
  QCOMPARE(w.State().CivlId, std::string("000000"));
  QVERIFY(HasLogLine(box, "Competition Waypoints uploading..."));
  QVERIFY2(HasLogLine(box, "Waypoints upload finished."), box.LogText().c_str());
  // The five waypoints, then the competition ID at 3 deg 4 min 5 s north,
  // 0 deg 1 min 2 s east; no CIVL ID record.
  std::string records = GpsDumpPageBytes() + IdRecordBytes("COMPID", "012345");
  // The competition list starts at page 228 and ends with an erased record after the COMPID
  // record. A CIVL ID of 000000 writes no record.
  QCOMPARE(sim.FlashPage(228).substr(0, records.size() + 44), records + kErasedRecord);
  // Pages 229 and 230 must be fully erased: 4096 bytes of 0xFF each.
  QCOMPARE(sim.FlashPage(229), std::string(4096, '\xFF'));
  QCOMPARE(sim.FlashPage(230), std::string(4096, '\xFF'));  // the user list untouched

  // Next time the dialog shows the IDs given; "7" becomes 000007 and the
  // CIVL ID 4711 becomes 004711. Escape cancels the upload.
  box.Dialogs().Clear();
  box.Dialogs().QueueDialog([](QDialog& d) {
    d.reject();
    return d.result();
  });
  // The sentence count and log are captured so that the rejected ID dialog can be seen to stop the
  // upload before anything is sent or logged.
  const std::size_t sent = sim.ReceivedSentences().size();
  const std::string logBefore = box.LogText();
  Click(w, "pnWpCompUpload");
  QCOMPARE(sim.ReceivedSentences().size(), sent);
  QCOMPARE(box.LogText(), logBefore);
  QCOMPARE(w.State().CompetitionId, std::string("012345"));

  shown.clear();
  // The dialog opens with the IDs stored last time. The short IDs typed are stored padded to six
  // digits.
  box.Dialogs().QueueDialog(AnswerIds("7", "4711", &shown));
  Click(w, "pnWpCompUpload");
  QCOMPARE(shown, QStringList({"012345", "000000"}));
  QCOMPARE(w.State().CompetitionId, std::string("000007"));
  QCOMPARE(w.State().CivlId, std::string("004711"));
  records =
      GpsDumpPageBytes() + IdRecordBytes("COMPID", "000007") + IdRecordBytes("CIVLID", "004711");
  QCOMPARE(sim.FlashPage(228).substr(0, records.size() + 44), records + kErasedRecord);

  // Both IDs set to 0: no ID record, and the dialog is not shown again.
  box.Dialogs().QueueDialog(AnswerIds("0", "000000"));
  Click(w, "pnWpCompUpload");
  records = GpsDumpPageBytes();
  QCOMPARE(sim.FlashPage(228).substr(0, records.size() + 44), records + kErasedRecord);
  box.Dialogs().Clear();
  Click(w, "pnWpCompUpload");
  QVERIFY2(HasLogLine(box, "Waypoints upload finished."), box.LogText().c_str());
  QVERIFY(box.Dialogs().Records().empty());
  QVERIFY(box.Dialogs().Unexpected().empty());
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(ControlsEnabled(w));
}

void WaypointsTabTest::refusedBeforeConnecting() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  TSMain& w = Open(box);
  // Both IDs are zero, so the competition upload shows no ID dialog and adds no ID record.
  w.State().CompetitionId = "000000";
  w.State().CivlId = "000000";

  // 186 waypoints go; 187 are refused before any connection, by both uploads.
  FillList(w, 186);
  Click(w, "pnWPUserUpload");
  QVERIFY2(HasLogLine(box, "Waypoints upload finished."), box.LogText().c_str());
  // A 4096-byte page holds 93 whole 44-byte records. Rows 1 to 93 go to page 230 and rows 94 to
  // 186 to page 231, so the 186th row is record 92 there, at byte 92 x 44.
  QCOMPARE(sim.FlashPage(231).substr(92 * 44, 44), RowBytes(DataRows(Tab(w).Grid()).back()));
  const std::size_t sent = sim.ReceivedSentences().size();

  FillList(w, 187);
  box.Dialogs().Clear();
  // The log and sentence count are captured here. Every refusal below must leave both unchanged.
  const std::string log = box.LogText();
  Click(w, "pnWPUserUpload");
  Click(w, "pnWpCompUpload");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>(2, "Waypoints limit reached. 186 Allowed."));
  // A competition ID on a full list: the ID record would be the 187th.
  FillList(w, 186);
  // A nonzero CompID adds an ID record, which would be the 187th.
  w.State().CompetitionId = "000001";
  box.Dialogs().QueueDialog(AnswerIds("000001", "000000"));
  Click(w, "pnWpCompUpload");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning).back(),
           std::string("Waypoints limit reached. 186 Allowed."));

  // A row the instrument cannot hold is named in the warning.
  FillList(w, 5);
  // A radius the instrument cannot hold, although the editor's spin box accepts up to 100000. The
  // warning must name the row, its name, the field and the value.
  Tab(w).Grid().SetCell(wpcol::kRadius, 3, "70000");
  Click(w, "pnWPUserUpload");
  const std::string warning = box.Dialogs().Texts(DialogRecord::Kind::Warning).back();
  QVERIFY2(warning.starts_with("Waypoint 3 \"W3\"") && Contains(warning, "radius") &&
               Contains(warning, "70000"),
           warning.c_str());
  QCOMPARE(box.LogText(), log);
  QCOMPARE(sim.ReceivedSentences().size(), sent);
  QVERIFY(ControlsEnabled(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void WaypointsTabTest::failuresEndTheTransferCleanly_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("simArgs");
  QTest::addColumn<QString>("logged");
  QTest::addColumn<QString>("lastSent");  // the sentence the instrument failed on
  // Sentences: identify twice (search, connect), then the list's commands.
  // The upload of five rows erases page 231, then writes page 230 in chunks;
  // the competition upload erases page 229 first.
  QTest::newRow("time-out mid-upload") << "pnWPUserUpload" << QStringList({"--silent-from", "4"})
                                       << QString(kAdviceLine) << "PKXFWMM,1,230,0,";
  QTest::newRow("time-out during the page reads")
      << "pnWpUserDownload" << QStringList({"--silent-from", "4"}) << QString(kAdviceLine)
      << "PKXFRMM,1,231,";
  QTest::newRow("page reply not hexadecimal")
      << "pnWpCompDownload" << QStringList({"--nonhex-on", "3"}) << "Error: "
      << "PKXFRMM,1,228,";
  QTest::newRow("instrument gone during the competition upload")
      << "pnWpCompUpload" << QStringList({"--vanish-on", "3"}) << QString(kAdviceLine)
      << "PKXFWMM,1,229,0,";
}

void WaypointsTabTest::failuresEndTheTransferCleanly() {
  SKYBENCH_REQUIRE_REAL_FILES();
  QFETCH(QString, button);
  QFETCH(QStringList, simArgs);
  QFETCH(QString, logged);
  QFETCH(QString, lastSent);
  WindowSandbox box;
  sky::test::VyrSimOptions options;
  options.extraArgs = {"--waypoints", "demo"};
  for (const QString& a : simArgs) options.extraArgs.push_back(a.toStdString());
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  w.State().CompetitionId = "000000";
  w.State().CivlId = "000000";
  Load(box, kGpsDumpFile, 2);
  w.State().Saved(DataKind::Waypoints) = true;  // no discard question
  box.Dialogs().Clear();

  Click(w, button.toUtf8().constData());
  // The trace joins the log and every sentence the simulator received, and is printed if a check
  // fails.
  std::string trace = box.LogText();
  for (const std::string& s : sim.ReceivedSentences()) trace += "\n> " + s;
  // No "finished." line may appear. The transfer must instead log the expected error or advice
  // line and end with the byte count.
  QVERIFY2(!Contains(box.LogText(), "finished."), trace.c_str());
  QVERIFY2(Contains(box.LogText(), logged.toStdString()), trace.c_str());
  QVERIFY2(Contains(sim.ReceivedSentences().back(), lastSent.toStdString()), trace.c_str());
  QVERIFY2(Contains(LogLines(box).back(), "Kbytes transferred"), trace.c_str());
  // The list shown is the one loaded; the transfer has ended.
  QCOMPARE(DataRows(Tab(w).Grid()), kGpsDumpRows);
  QCOMPARE(Tab(w).TotalText(), std::string("Waypoints: 5"));
  // After the failure the port is closed, the link is idle and the controls are enabled again, so
  // the next transfer can start.
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ControlsEnabled(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

SKYBENCH_WINDOW_TEST_MAIN(WaypointsTabTest)
#include "test_waypoints_tab.moc"
