// The Routes tab: its buttons and the grid, loading own and CompeGPS route
// files (the real CompeGPS sample included), refused files, saving in every
// filter, the import question, adding waypoints from the Waypoints tab,
// editing, moving and deleting points (each marking the route unsaved), the
// route length shown, and the transfers of route slots against the
// instrument simulator: the demo slots, an upload checked byte by byte and
// read back, the slot dialog cancelled, routes refused before connecting and
// failures mid-transfer.
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/RoutePointDialog.h"
#include "app/RoutesTab.h"
#include "app/SlotDialog.h"
#include "app/WaypointsTab.h"
#include "data/FileIO.h"
#include "data/RouteGrid.h"
#include "protocol/DeviceLink.h"
#include "protocol/SerialPort.h"
#include "support/HeardName.h"
#include "support/WindowSandbox.h"
#include "tests/support/NumberText.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RunTool.h"
#include "tests/support/WaypointBytes.h"

using sky::StringGrid;
using sky::app::DataKind;
using sky::app::RoutesTab;
using sky::app::TabIndex;
using sky::app::TSMain;
using sky::test::DialogRecord;
using sky::test::HeardName;
using sky::test::WindowSandbox;
namespace rtcol = sky::rtcol;

namespace {

using Row = std::vector<std::string>;

// The object names of the tab's nine push buttons, matched exactly by findChild, so the mixed case
// must stay as written; ControlsEnabled requires each of them to be enabled.
const char* const kButtons[] = {"pnRtLoad",   "pnRtSave",  "pnRtUpload", "pnRTDownload", "pnrtEdit",
                                "pnRtDelete", "pnRtEmpty", "pnRtMoveUp", "pnRtMoveDown"};

// The question texts are compared whole against what the tab shows, so any change to the tab's
// wording has to be copied here character for character.
const char* const kDiscardQuestion = "Current route file is new. Do you want discart changes?";
const char* const kImportQuestion =
    "Current waypoints list contains one or more waypoints. Do you want import the file into "
    "current list?";
const char* const kDeleteQuestion = "Do you want delete selected waypoint?";
// Expected in the log after a transfer that fails with a time-out or a lost instrument; the
// failure rows look for it as a substring of the whole log.
const char* const kAdviceLine =
    "Please verify connection and exit and re-enter from SkyBench mode.";
// Forty-four 0xFF bytes, one record's length on a route page (17 header bytes, then 44 per point).
// The upload test compares it with the bytes just past the last written record.
const std::string kErasedRecord(44, '\xFF');

// The window hands out the tab as a pointer; it is dereferenced without a check, so every helper
// assumes the tab exists.
RoutesTab& Tab(TSMain& w) { return *w.Routes(); }

template <class T>
T* Child(QWidget& parent, const QString& name) {
  // findChild searches the whole subtree, so the widget may sit in any nested container of the
  // parent.
  T* child = parent.findChild<T*>(name);
  // A missing child stops the run with its name instead of returning null, so a renamed widget
  // fails at once rather than crashing later.
  if (child == nullptr) qFatal("no child %s", qPrintable(name));
  return child;
}

QPushButton* Button(TSMain& w, const char* name) { return Child<QPushButton>(Tab(w), name); }
void Click(TSMain& w, const char* name) { Button(w, name)->click(); }
QLineEdit* NameEdit(TSMain& w) { return Child<QLineEdit>(Tab(w), "edRtDes"); }

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> LogLines(WindowSandbox& box) {
  // Splits the log on '\n'. Text after the last newline becomes the last entry, so back() is the
  // last logged line only while the log does not end in a newline; an empty log gives one empty
  // entry.
  std::vector<std::string> lines;
  const std::string text = box.LogText();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    // When no newline follows, npos as the count takes the rest of the text.
    lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Matches whole lines only, so "Saved." does not match a line such as "Not saved: ...".
bool HasLogLine(WindowSandbox& box, const std::string& line) {
  const auto lines = LogLines(box);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Every data row, number cell first.
std::vector<Row> DataRows(const StringGrid& grid) {
  std::vector<Row> rows;
  // Row 0 of the grid is the title row, so data rows start at 1; Cell takes the column first, then
  // the row.
  for (int r = 1; r < grid.RowCount(); ++r) {
    Row row;
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Names(const StringGrid& grid) {
  std::vector<std::string> names;
  for (int r = 1; r < grid.RowCount(); ++r) names.push_back(grid.Cell(rtcol::kName, r));
  return names;
}

// Points as the rows of the grid show them: number, then cells 1 to 15.
std::vector<Row> Numbered(const std::vector<Row>& points) {
  // Numbers the points from 1, as the grid's first column does after any load, move or delete.
  std::vector<Row> rows;
  for (std::size_t i = 0; i < points.size(); ++i) {
    Row row = {std::to_string(i + 1)};
    row.insert(row.end(), points[i].begin(), points[i].end());
    // Pads short rows with empty cells up to the grid's width. A 15-cell task point plus its
    // number fills the row exactly, and Numbered({Row{}}) is the empty route: "1" followed by 15
    // blanks.
    row.resize(rtcol::kCount);
    rows.push_back(row);
  }
  return rows;
}

// The view's model has no title row, so selectedRows reports rows counted from 0 in data order;
// adding 1 gives grid row numbers. Sorting makes the comparison independent of selection order.
std::vector<int> ViewSelection(TSMain& w) {
  std::vector<int> rows;
  for (const QModelIndex& i : Tab(w).GridView()->selectionModel()->selectedRows())
    rows.push_back(i.row() + 1);
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A real mouse click on the centre of the row's first cell, so the selection goes through the view
// as a user's would, unlike SelectRow on the tab. gridRow counts from 1, the view's rows from 0.
void ClickRow(TSMain& w, int gridRow) {
  QTableView* view = Tab(w).GridView();
  const QRect rect = view->visualRect(view->model()->index(gridRow - 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

std::string WriteText(WindowSandbox& box, const std::string& name, const std::string& text) {
  // Files go under the sandbox root, and the path is returned for the file-dialog queue.
  const std::string path = box.Root() + "/" + name;
  sky::WriteFileAtomic(path, text);
  return path;
}

// An own route file written here, line by line: the column count, the row
// count (title row, points, description row), then every cell column by
// column; the description row holds only the route's name in column 7.
std::string KxrText(const std::vector<Row>& points, const std::string& name) {
  // The title row and the description row come on top of the points; for the three-point task rows
  // is 5, and the text starts "16\n5\n", followed by 16 x 5 = 80 cell lines.
  const int rows = int(points.size()) + 2;
  std::string out = "16\n" + std::to_string(rows) + "\n";
  // Column-major order: all five cells of column 0 come first ("  ", "1", "2", "3", ""), then all
  // of column 1, and so on.
  for (int c = 0; c < 16; ++c)
    for (int r = 0; r < rows; ++r) {
      std::string cell;
      // The title row has two blanks in the number column and nothing elsewhere; an empty route
      // saved by the tab starts with the same "16\n3\n  \n" lines.
      if (r == 0)
        cell = c == 0 ? "  " : "";
      else if (r == rows - 1)
        cell = c == 7 ? name : "";
      else if (c == 0)
        cell = std::to_string(r);
      else if (std::size_t(c - 1) < points[std::size_t(r) - 1].size())
        cell = points[std::size_t(r) - 1][std::size_t(c) - 1];
      out += cell + "\n";
    }
  return out;
}

// A CompeGPS route file written here: a "W" and a "w" line per point.
std::string RteText(const std::vector<std::string>& names, const std::string& routeName,
                    double latBase = 45.5) {
  // The loader accepts the WGS 84 line and "U  1"; refusedFileChangesNothing shows other values
  // refused. The route name is the second comma-separated field of the R line. Lines end in CR LF.
  std::string text = "G  WGS 84\r\nU  1\r\nR  16711680," + routeName + ",1,-1\r\n";
  int i = 0;
  for (const std::string& name : names) {
    // Point i sits 0.01 degree further north, has altitude 100 x i and comment "comment i". For
    // the second point (i = 1) that is latitude text "45.510", altitude "100.000000" and comment
    // "comment 1", which the Waypoints test expects to see again as "100" and "comment 1".
    text += "W  " + name + " A " + sky::test::FixedText(latBase + 0.01 * i, 3) + "\xBAN 7.25\xBA" +
            "E 27-MAR-62 00:00:00 " + std::to_string(100 * i) + ".000000 comment " +
            std::to_string(i) + "\r\nw Waypoint,0,-1.0,16777215,255,1,7,,\r\n";
    ++i;
  }
  return text;
}

// Degrees that come back unchanged from the instrument's float32 radians
// as six-decimal text: the float nearest to `deg`, back in degrees.
std::string Stable(double deg) {
  // The sign is dropped because the grid keeps the hemisphere letter in its own column; the float
  // cast rounds to the nearest float32, as the instrument holds the radians.
  const float radians = float(std::fabs(deg) * M_PI / 180.0);
  // Converting the rounded float back to degrees gives text that survives an upload and download
  // unchanged, so uploadsAndReadsBack can compare the cells exactly.
  return sky::test::FixedText(double(radians) * 180.0 / M_PI, 6, 9);
}

// A task of three points: a start on entering with gates, a turnpoint, a
// goal line below sea level; names of 6 and comments of 16 characters, as
// the instrument keeps them.
std::vector<Row> Task() {
  // Cells in grid order after the number: name, latitude and its letter, longitude and its letter,
  // altitude, comment, symbol, radius, near distance, start/goal code, hour, minute, gates, gate
  // interval. START1 is code "E" at 12:30 with 3 gates every 10, which the editor later shows as
  // "On Enter".
  return {
      {"START1", Stable(46.1), "N", Stable(7.6), "E", "800", "start gate 12:30", "5", "400", "100",
       "E", "12", "30", "3", "10"},
      {"TURN02", Stable(46.2), "N", Stable(7.7), "E", "841", "second turnpoint", "A", "1500", "150",
       "", "", "", "", ""},
      {"GOAL03", Stable(46.15), "N", Stable(7.75), "E", "-12", "goal line at end", " ", "1000",
       "250", "L", "", "", "", ""},
  };
}

// The great-circle length of the rows' route in kilometres: the haversine
// form, on the sphere of 60 x 1.1515 x 1.609344 km per degree of arc.
double LengthKm(const std::vector<Row>& rows) {
  // 60 x 1.1515 x 1.609344 is about 111.19 km per degree of arc, so the radius works out at about
  // 6370.7 km.
  const double perDegree = 60 * 1.1515 * 1.609344;
  const double radius = perDegree * 180 / M_PI;
  // Reads the value in column col and negates it when the next column holds "S" or "W".
  const auto coord = [](const Row& r, int col) {
    return sky::test::ParseDouble(r[std::size_t(col)]) *
           ((r[std::size_t(col) + 1] == "S" || r[std::size_t(col) + 1] == "W") ? -1 : 1);
  };
  double km = 0;
  // Sums the legs between consecutive rows; one row, or none, gives 0 km.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const double p1 = coord(rows[i - 1], rtcol::kLat) * M_PI / 180;
    const double p2 = coord(rows[i], rtcol::kLat) * M_PI / 180;
    const double dl = (coord(rows[i], rtcol::kLon) - coord(rows[i - 1], rtcol::kLon)) * M_PI / 180;
    const double a = std::pow(std::sin((p2 - p1) / 2), 2) +
                     std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
    // a can exceed 1 by rounding for antipodal points; clamping keeps asin defined.
    km += 2 * radius * std::asin(std::sqrt(std::min(1.0, a)));
  }
  return km;
}

std::string Fixed2(double v, bool twoIntegerDigits) {
  // With twoIntegerDigits set, the width of 5 zero-pads, so 0 km reads "00.00", the form of the
  // load-time label; otherwise 0 reads "0.00", as in the "Tot. Dist.:" label.
  return sky::test::FixedText(v, 2, twoIntegerDigits ? 5 : 0);
}

// The window, shown, with the Routes tab in front.
TSMain& Open(WindowSandbox& box) {
  // The sandbox owns the window; the reference stays valid for the sandbox's lifetime.
  TSMain& w = box.CreateWindow();
  w.ShowTab(TabIndex::Routes);
  // Lets the showing and the first selection settle before tests read geometry, selection or the
  // grid.
  QCoreApplication::processEvents();
  return w;
}

bool ControlsEnabled(TSMain& w) {
  // Any single disabled button makes the whole check false.
  for (const char* name : kButtons)
    if (!Button(w, name)->isEnabled()) return false;
  return Tab(w).GridView()->isEnabled() && NameEdit(w)->isEnabled();
}

void Load(WindowSandbox& box, const std::string& path, int filter) {
  // The answer has to be queued before the click: the click runs the open-file request at once and
  // takes the queued path and filter (1 for .kxr, 2 for .rte, 3 for .kml in the save filters).
  box.Dialogs().QueueFile(path, filter);
  Click(box.Window(), "pnRtLoad");
}

// Loads the task as an own route file named "TASK12" and marks it saved.
void LoadTask(WindowSandbox& box) {
  Load(box, WriteText(box, "task.kxr", KxrText(Task(), "TASK12")), 1);
  // Clearing the records lets the caller count only the dialogs its own steps cause.
  box.Dialogs().Clear();
}

// Answers the slot dialog with the slot (0 to 11) and OK; records its texts.
std::function<int(QDialog&)> ChooseSlot(int slot, QStringList* looks = nullptr) {
  // slot is the combo index from 0, so 11 is the route the log calls "Route 12". looks records the
  // title, the description and the combo's starting index before it is changed.
  return [slot, looks](QDialog& d) {
    if (looks != nullptr)
      *looks << d.windowTitle() << Child<QLabel>(d, "lbDescription")->text()
             << QString::number(Child<QComboBox>(d, "cbRoute")->currentIndex());
    Child<QComboBox>(d, "cbRoute")->setCurrentIndex(slot);
    Child<QPushButton>(d, "pnOK")->click();
    // The result after clicking OK is what the dialog's caller receives as its exec result.
    return d.result();
  };
}

std::function<int(QDialog&)> CancelSlot() {
  return [](QDialog& d) {
    // Cancel closes the dialog with its result; CancelSlot and a plain reject() together cover
    // both ways of declining.
    Child<QPushButton>(d, "pnCancel")->click();
    return d.result();
  };
}

// The bytes a task row must become on the instrument, built here.
std::string TaskRecord(const Row& p) {
  // Empty cells fall back to the values the instrument record must carry for them; non-empty cells
  // have to be integers, or stoi throws.
  const auto number = [](const std::string& cell, int fallback) {
    return cell.empty() ? fallback : std::stoi(cell);
  };
  // The symbol "A" becomes byte 65; any other symbol is written as its first character, so " "
  // becomes a blank.
  const int kind = p[7] == "A" ? 65 : p[7][0];
  const std::string& code = p[10];
  // Only the codes E, X and L are kept; every other code becomes a blank.
  const int type = code == "E" || code == "X" || code == "L" ? code[0] : ' ';
  return sky::test::RoutePointBytes(
      {p[0], sky::test::ParseDouble(p[1]) * (p[2] == "S" ? -1 : 1),
       sky::test::ParseDouble(p[3]) * (p[4] == "W" ? -1 : 1), std::stoi(p[5]), kind, p[6],
       number(p[8], 400), number(p[9], 100)},
      {type, number(p[11], 13), number(p[12], 0), number(p[13], 1), number(p[14], 15)});
}

}  // namespace

// Qt Test runs each private slot as one test; a slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class RoutesTabTest : public QObject {
  Q_OBJECT

 private slots:
  void tabLayout();
  void loadsTheRealCompeGpsRoute();
  void savesInEveryFilter_data();
  void savesInEveryFilter();
  void failedSaveLeavesFileAndRoute();
  void refusedFileChangesNothing_data();
  void refusedFileChangesNothing();
  void importQuestionWheneverANamedPoint();
  void addsWaypointsFromTheWaypointsTab();
  void editMoveDeleteMarkUnsaved();
  void totalsAreHeardAsShown();
  void routeNameTypedUpTo6Characters();
  void emptyListAsks();
  void downloadsDemoSlots();
  void uploadsAndReadsBack();
  void slotDialogCancelDoesNothing();
  void refusedBeforeConnecting();
  void failuresEndTheTransferCleanly_data();
  void failuresEndTheTransferCleanly();
};

void RoutesTabTest::tabLayout() {
  WindowSandbox box;
  TSMain& w = Open(box);
  const struct {
    const char* name;
    const char* caption;
    const char* hint;
  } buttons[] = {
      {"pnRtLoad", "Load from file", ""},
      {"pnRtSave", "Save to file", ""},
      {"pnRtUpload", "Upload to Vyr", ""},
      {"pnRTDownload", "Download from Vyr", ""},
      {"pnrtEdit", "Edit", "Edit route waypoint"},
      {"pnRtDelete", "Delete", "Delete selected waypoint from current route"},
      {"pnRtEmpty", "Empty list", "Remove all waypoints of the list"},
      {"pnRtMoveUp", "Move up", "Move waypoint one position up "},
      {"pnRtMoveDown", "Move down", "Move waypoint one position down"},
  };
  QWidget* previous = nullptr;
  // Buttons are listed top to bottom, so each one must sit lower than the one before it, and its
  // caption must fit its width without being cut.
  for (const auto& b : buttons) {
    QPushButton* button = Button(w, b.name);
    QCOMPARE(button->text(), QString(b.caption));
    QCOMPARE(button->accessibleName(), QString(b.caption));
    QCOMPARE(button->toolTip(), QString(b.hint));
    if (previous != nullptr) QVERIFY(button->y() > previous->y());
    QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) < button->width());
    previous = button;
  }
  // The route's name and the totals between the transfers and the editing.
  QLineEdit* name = NameEdit(w);
  QCOMPARE(Child<QLabel>(Tab(w), "lbRtDes")->text(), QString("Route des.:"));
  QCOMPARE(name->accessibleName(), QString("Route des.:"));
  // Both positions are mapped into the tab's coordinates because the edit and the button sit in
  // different containers; the name edit must lie below the Download button.
  QVERIFY(name->parentWidget()->mapTo(&Tab(w), name->pos()).y() >
          Button(w, "pnRTDownload")->mapTo(&Tab(w), QPoint()).y());
  // The totals start empty and are heard as they read; their captions are
  // their descriptions.
  const std::pair<const char*, const char*> totals[] = {{"lbTotalRtWp", "Route points"},
                                                        {"lbtotalrtdist", "Route length"}};
  for (const auto& [name, caption] : totals) {
    QLabel* label = Child<QLabel>(Tab(w), name);
    QVERIFY(label->text().isEmpty());
    QCOMPARE(HeardName(label), label->text());
    QCOMPARE(label->accessibleDescription(), QString(caption));
  }
  QVERIFY(ControlsEnabled(w));

  // Whole rows are selected, and cells cannot be edited in place: every change goes through the
  // point editor.
  QTableView* view = Tab(w).GridView();
  QCOMPARE(view->objectName(), QString("grrt"));
  QCOMPARE(view->accessibleName(), QString("Route"));
  QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
  // After the first showing: the titles and one empty row, selected.
  const StringGrid& grid = Tab(w).Grid();
  QCOMPARE(grid.ColCount(), 16);
  QCOMPARE(grid.RowCount(), 2);
  QStringList titles;
  for (int c = 0; c < view->model()->columnCount(); ++c)
    titles << view->model()->headerData(c, Qt::Horizontal).toString();
  QCOMPARE(titles, (QStringList{"Name", "Lat", "E", "Lon", "E", "Alt", "Comment", "Typ", "Ra", "Ne",
                                "S/G", "HH", "MM", "Gat", "Gap"}));
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
  QVERIFY(w.State().Saved(DataKind::Route));
}

void RoutesTabTest::loadsTheRealCompeGpsRoute() {
  SKYBENCH_REQUIRE_REAL_FILES();
  const std::string dir = SKYBENCH_TESTDATA_DIR;
  const std::string path = dir + "/compegps/compegps.rte";
  WindowSandbox box;
  TSMain& w = Open(box);
  Load(box, path, 2);

  // The first record is this load's file request; its folder comes from the window's state.
  const auto& request = box.Dialogs().Records().front().Request;
  QCOMPARE(request.Title, std::string("Open route file"));
  QCOMPARE(request.Folder, w.State().Folders.RoutesDir);
  QCOMPARE(request.DefaultSuffix, std::string(".kxr"));
  std::vector<std::string> filters;
  for (const auto& f : request.Filters) filters.push_back(f.Name + " " + f.Pattern);
  QCOMPARE(filters,
           std::vector<std::string>({"Kestrix route file *.kxr", "CompeGPS route file *.rte"}));
  QVERIFY(HasLogLine(box, "Loading route file: " + path + "..."));
  QCOMPARE(LogLines(box).back(), std::string("Loaded."));
  QVERIFY(box.Dialogs().Unexpected().empty());

  // The points of the independent reading: names (cut to the instrument's
  // six characters), positions and altitudes.
  const std::string gpx = sky::ReadWholeFile(dir + "/compegps/compegps-rte.expected.gpx");
  // Captures latitude, longitude, an optional elevation and the name. A point without <ele> leaves
  // group 3 empty, and that point's altitude check is skipped.
  static const std::regex rtept(
      "<rtept lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*(?:<ele>([-0-9.]+)</ele>\\s*)?"
      "<name>([^<]*)</name>");
  std::vector<Row> expected;
  for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), rtept); it != std::sregex_iterator();
       ++it)
    expected.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4]});
  QCOMPARE(expected.size(), std::size_t(7));
  const std::regex routeName("<rte>\\s*<name>([^<]*)</name>");
  std::smatch m;
  QVERIFY(std::regex_search(gpx, m, routeName));
  // The file's name field is " test ": the leading blank goes, the trailing one stays.
  QCOMPARE(Tab(w).RouteName(), m[1].str() + " ");
  QCOMPARE(NameEdit(w)->text().toStdString(), m[1].str() + " ");

  const StringGrid& grid = Tab(w).Grid();
  QCOMPARE(grid.RowCount(), 8);
  std::vector<Row> shown = DataRows(grid);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Row& e = expected[i];
    const Row& r = shown[i];
    QCOMPARE(r[rtcol::kNumber], std::to_string(i + 1));
    // Names are cut to the first six characters; coordinates are shown unsigned, with the sign
    // moved into the hemisphere letter.
    QCOMPARE(r[rtcol::kName], e[3].substr(0, 6));
    QVERIFY(std::fabs(sky::test::ParseDouble(r[rtcol::kLat]) -
                      std::fabs(sky::test::ParseDouble(e[0]))) < 1e-9);
    QCOMPARE(r[rtcol::kLatHemisphere], std::string(sky::test::ParseDouble(e[0]) < 0 ? "S" : "N"));
    QVERIFY(std::fabs(sky::test::ParseDouble(r[rtcol::kLon]) -
                      std::fabs(sky::test::ParseDouble(e[1]))) < 1e-9);
    QCOMPARE(r[rtcol::kLonHemisphere], std::string(sky::test::ParseDouble(e[1]) < 0 ? "W" : "E"));
    if (!e[2].empty())
      QCOMPARE(sky::test::ParseDouble(r[rtcol::kAlt]), std::round(sky::test::ParseDouble(e[2])));
    // Points loaded from an .rte file get the symbol "Flag", and all columns from the radius on
    // stay empty.
    QCOMPARE(r[rtcol::kSymbol], std::string("Flag"));
    for (int c = rtcol::kRadius; c < rtcol::kCount; ++c) QVERIFY(r[std::size_t(c)].empty());
  }
  QCOMPARE(Tab(w).PointsText(), std::string("Waypts: 7"));
  QCOMPARE(Tab(w).LengthText(), "Total dist.: " + Fixed2(LengthKm(shown), true));
  // Loading leaves the saved flag as it was.
  QVERIFY(w.State().Saved(DataKind::Route));
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
}

void RoutesTabTest::savesInEveryFilter_data() {
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("suffix");
  QTest::newRow("Kestrix") << 1 << ".kxr";
  QTest::newRow("CompeGPS") << 2 << ".rte";
  QTest::newRow("KML") << 3 << ".kml";
}

void RoutesTabTest::savesInEveryFilter() {
  QFETCH(int, filter);
  QFETCH(QString, suffix);
  WindowSandbox box;
  TSMain& w = Open(box);
  // A fixed clock, so the file name the save request suggests, built from it, can be checked
  // exactly.
  w.Now = [] { return sky::DateTime::FromParts(2026, 12, 10, 21, 5, 0); };
  // A name with a blank (from another tool) and a point below sea level.
  std::vector<Row> points = Task();
  // The blank in the name shows how each filter treats it: kept in the KML name, replaced by "_"
  // in .rte.
  points[1][0] = "TURN 2";
  Load(box, WriteText(box, "task.kxr", KxrText(points, "TASK12")), 1);
  // Marked unsaved so that the saved flag after saving shows whether the filter counts as saved.
  w.State().Saved(DataKind::Route) = false;
  box.Dialogs().Clear();
  const std::vector<Row> before = DataRows(Tab(w).Grid());

  const std::string path = box.Root() + "/saved" + suffix.toStdString();
  box.Dialogs().QueueFile(path, filter);
  Click(w, "pnRtSave");
  const auto& request = box.Dialogs().Records().front().Request;
  QCOMPARE(request.Title, std::string("Save route file as"));
  QCOMPARE(request.Folder, w.State().Folders.RoutesDir);
  QCOMPARE(request.FileName, std::string("RT-20261210-2105"));
  QCOMPARE(request.DefaultSuffix, std::string(".kxr"));
  std::vector<std::string> filters;
  for (const auto& f : request.Filters) filters.push_back(f.Name + " " + f.Pattern);
  QCOMPARE(filters,
           std::vector<std::string>({"Kestrix route file *.kxr", "CompeGPS route file *.rte",
                                     "Google Earth kml file *.kml"}));
  QVERIFY(HasLogLine(box, "Saving route file: " + path + "..."));
  QCOMPARE(LogLines(box).back(), std::string("Saved."));
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Error).empty());
  // No description row is left in the route, whatever the filter.
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  // The KML export cannot be read back: it does not make the route saved.
  QCOMPARE(w.State().Saved(DataKind::Route), filter != 3);
  const std::string written = sky::ReadWholeFile(path);

  if (filter == 3) {
    // Both external tools must exit with status 0: the first checks that the XML is well formed,
    // the second that the file reads as KML.
    QCOMPARE(sky::test::RunTool({"xmllint", "--noout", path}, box.Root() + "/xmllint.log"), 0);
    QCOMPARE(sky::test::RunTool(
                 {"gpsbabel", "-i", "kml", "-f", path, "-o", "gpx", "-F", box.Root() + "/back.gpx"},
                 box.Root() + "/gpsbabel.log"),
             0);
    // A cylinder and a marker per point, and the task line.
    std::size_t placemarks = 0;
    for (std::size_t at = written.find("<Placemark>"); at != std::string::npos;
         at = written.find("<Placemark>", at + 1))
      ++placemarks;
    // Two placemarks per point plus one for the task line: 2 x 3 + 1 = 7 for the task.
    QCOMPARE(placemarks, std::size_t(2 * points.size() + 1));
    QVERIFY(Contains(written, "<name>TURN 2</name>"));
    return;
  }
  if (filter == 1) {
    // The description row holds the route's name.
    QCOMPARE(written, KxrText(points, "TASK12"));
  } else {
    // The tab writes .rte lines ending in LF only, yet reads back both its own files and the CR LF
    // files of RteText.
    QVERIFY2(written.starts_with("G  WGS 84\nU  1\nR  16711680,TASK12,1,-1\n"), written.c_str());
    QVERIFY(Contains(written, "W  TURN_2 A "));
    QVERIFY(Contains(written, " -12.000000 goal line at end\n"));
  }
  // Read back through the tab: the same route and name (a CompeGPS file
  // keeps the points' positions, altitudes, comments and names, not their
  // roles; a name with a blank is written with "_").
  if (filter == 2) box.Dialogs().QueueYesNo(false);  // replace the current route
  Load(box, path, filter);
  QCOMPARE(NameEdit(w)->text(), QString("TASK12"));
  if (filter == 1) {
    // An own file replaces the route without a question.
    QCOMPARE(DataRows(Tab(w).Grid()), before);
    // Only the save request and this load's request: an own file asks nothing.
    QCOMPARE(box.Dialogs().Records().size(), std::size_t(2));
  } else {
    QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
             std::vector<std::string>({kImportQuestion}));
    const std::vector<Row> back = DataRows(Tab(w).Grid());
    QCOMPARE(back.size(), before.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
      // The expected name is the original with blanks turned into "_", as the .rte writer stores
      // it.
      std::string name = before[i][rtcol::kName];
      std::replace(name.begin(), name.end(), ' ', '_');
      QCOMPARE(back[i][rtcol::kName], name);
      for (int c : {rtcol::kLat, rtcol::kLon})
        QCOMPARE(sky::test::ParseDouble(back[i][std::size_t(c)]),
                 sky::test::ParseDouble(before[i][std::size_t(c)]));
      for (int c : {rtcol::kLatHemisphere, rtcol::kLonHemisphere, rtcol::kAlt, rtcol::kComment})
        QCOMPARE(back[i][std::size_t(c)], before[i][std::size_t(c)]);
    }
  }
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void RoutesTabTest::failedSaveLeavesFileAndRoute() {
  WindowSandbox box;
  TSMain& w = Open(box);
  // A point whose latitude is no number: neither a CompeGPS file nor a KML
  // export can be written.
  std::vector<Row> points = Task();
  // A latitude that is not a number: loading an own file keeps the cell as text, but measuring,
  // .rte writing and KML export all fail on it.
  points[1][1] = "4x.5";
  Load(box, WriteText(box, "bad.kxr", KxrText(points, "BAD")), 1);
  // Nor can the route be measured: the label says so, the log says why.
  QCOMPARE(Tab(w).LengthText(), std::string("Total dist.: ?"));
  QVERIFY2(HasLogLine(box,
                      "The route length cannot be measured: Route point 2 \"TURN02\": the "
                      "latitude \"4x.5\" is not a number from 0 to 90."),
           box.LogText().c_str());
  QCOMPARE(LogLines(box).back(), std::string("Loaded."));
  w.State().Saved(DataKind::Route) = false;
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  // Each failing save must leave the existing file's contents, the grid and the unsaved flag as
  // they were.
  for (const auto& [filter, name] :
       std::vector<std::pair<int, std::string>>{{2, "old.rte"}, {3, "old.kml"}}) {
    const std::string path = WriteText(box, name, "the file as it was\n");
    box.Dialogs().Clear();
    box.Dialogs().QueueFile(path, filter);
    Click(w, "pnRtSave");
    const auto errors = box.Dialogs().Texts(DialogRecord::Kind::Error);
    QCOMPARE(errors.size(), std::size_t(1));
    QVERIFY2(Contains(errors[0], "4x.5"), errors[0].c_str());
    QVERIFY(LogLines(box).back().starts_with("Not saved: "));
    QVERIFY(!HasLogLine(box, "Saved."));
    QCOMPARE(sky::ReadWholeFile(path), std::string("the file as it was\n"));
    QCOMPARE(DataRows(Tab(w).Grid()), before);
    QVERIFY(!w.State().Saved(DataKind::Route));
  }
  // The own file keeps every cell as it is.
  box.Dialogs().QueueFile(box.Root() + "/bad-copy.kxr", 1);
  Click(w, "pnRtSave");
  QCOMPARE(LogLines(box).back(), std::string("Saved."));
  QVERIFY(w.State().Saved(DataKind::Route));
  // A route whose last point was deleted has no rows: nothing to save. The
  // empty route (one empty row) is saved.
  box.Dialogs().QueueYesNo(false);  // replace the route
  Load(box, WriteText(box, "one.rte", RteText({"ONE"}, "one")), 2);
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnRtDelete");
  QCOMPARE(Tab(w).Grid().RowCount(), 0);
  box.Dialogs().Clear();
  // Nothing to save: a warning, and no file request (the warning is the only record).
  Click(w, "pnRtSave");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>({"The selected waypoints list is empty."}));
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(1));
  // The route is unsaved after the delete, so Empty list asks first; Yes gives the empty route of
  // one empty row.
  box.Dialogs().QueueYesNo(true);  // discard the unsaved route
  Click(w, "pnRtEmpty");
  const std::string empty = box.Root() + "/empty.kxr";
  box.Dialogs().QueueFile(empty, 1);
  Click(w, "pnRtSave");
  QCOMPARE(LogLines(box).back(), std::string("Saved."));
  // The title row, the empty row and the description row, read back as the
  // empty route.
  QVERIFY(sky::ReadWholeFile(empty).starts_with("16\n3\n  \n\n\n"));
  // Loading the task first shows that the empty file really replaces a non-empty route.
  LoadTask(box);
  Load(box, empty, 1);
  QCOMPARE(DataRows(Tab(w).Grid()), Numbered({Row{}}));
}

void RoutesTabTest::refusedFileChangesNothing_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("refusal");  // a part of the error
  // Each row gives the file's bytes, the filter it is opened with, and a part of the single error
  // text it must cause.
  QTest::newRow("CompeGPS without a WGS 84 line") << QByteArray(
                                                         "G  WGS 85\nU  1\nW  A A 1.0\xBAN 2.0\xBA"
                                                         "E d t 3 c\n")
                                                  << 2 << "The coordinate fields are not valid.";
  QTest::newRow("CompeGPS in UTM coordinates") << QByteArray(
                                                      "G  WGS 84\nU  0\nW  A A 1.0\xBAN 2.0\xBA"
                                                      "E d t 3 c\n")
                                               << 2 << "line 2";
  QTest::newRow("CompeGPS latitude over 90") << QByteArray(
                                                    "G  WGS 84\nU  1\nW  A A 91.0\xBAN 2.0\xBA"
                                                    "E d t 3 c\n")
                                             << 2 << "line 3";
  // The counts promise 16 x 9 cells, but only two cell lines follow.
  QTest::newRow("own file shorter than its counts") << QByteArray("16\n9\n  \n1\n") << 1 << "line";
  QTest::newRow("own file with 11 columns") << QByteArray("11\n3\n") << 1 << "line 1";
  QTest::newRow("own file row count no number") << QByteArray("16\nx\n") << 1 << "line 2";
}

void RoutesTabTest::refusedFileChangesNothing() {
  QFETCH(QByteArray, bytes);
  QFETCH(int, filter);
  QFETCH(QString, refusal);
  WindowSandbox box;
  TSMain& w = Open(box);
  LoadTask(box);
  // A selection away from row 1, so the refusal can be shown to keep it.
  Tab(w).SelectRow(2);
  w.State().Saved(DataKind::Route) = true;
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  const std::string points = Tab(w).PointsText(), length = Tab(w).LengthText();

  const std::string path =
      WriteText(box, filter == 1 ? "refused.kxr" : "refused.rte", bytes.toStdString());
  Load(box, path, filter);
  const auto errors = box.Dialogs().Texts(DialogRecord::Kind::Error);
  QCOMPARE(errors.size(), std::size_t(1));
  QVERIFY2(Contains(errors[0], refusal.toStdString()), errors[0].c_str());
  QVERIFY(LogLines(box).back().starts_with("Error: "));
  QVERIFY(!HasLogLine(box, "Loaded."));
  // A refused file is rejected before the import question, even though the route has named points.
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Question).empty());
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  QCOMPARE(NameEdit(w)->text(), QString("TASK12"));
  QCOMPARE(Tab(w).PointsText(), points);
  QCOMPARE(Tab(w).LengthText(), length);
  QVERIFY(w.State().Saved(DataKind::Route));
  QCOMPARE(ViewSelection(w), std::vector<int>({2}));

  // A file that is not there.
  box.Dialogs().QueueFile(box.Root() + "/missing.rte", 2);
  Click(w, "pnRtLoad");
  QCOMPARE(LogLines(box).back(), std::string("File not found."));
  QCOMPARE(DataRows(Tab(w).Grid()), before);
}

void RoutesTabTest::importQuestionWheneverANamedPoint() {
  WindowSandbox box;
  TSMain& w = Open(box);
  // The route name has leading and trailing blanks: loading drops the leading ones and keeps the
  // trailing ones.
  const std::string two = WriteText(box, "two.rte", RteText({"B1", "B2"}, "  second route "));
  // The empty route: no question, the file's points and name.
  Load(box, WriteText(box, "one.rte", RteText({"A1"}, "first")), 2);
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Question).empty());
  QCOMPARE(Names(Tab(w).Grid()), std::vector<std::string>({"A1"}));
  QCOMPARE(NameEdit(w)->text(), QString("first"));
  QCOMPARE(Tab(w).PointsText(), std::string("Waypts: 1"));
  // A single point measures 0 km, shown in the load label's zero-padded form.
  QCOMPARE(Tab(w).LengthText(), std::string("Total dist.: 00.00"));
  QVERIFY(w.State().Saved(DataKind::Route));

  // One named point is enough for the question. No: the file replaces it.
  box.Dialogs().Clear();
  box.Dialogs().QueueYesNo(false);
  Load(box, two, 2);
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kImportQuestion}));
  QCOMPARE(Names(Tab(w).Grid()), std::vector<std::string>({"B1", "B2"}));
  QCOMPARE(NameEdit(w)->text(), QString("second route "));  // trailing blanks stay
  QVERIFY(w.State().Saved(DataKind::Route));

  // Yes: the file's points follow, numbered on, and the route is unsaved.
  box.Dialogs().QueueYesNo(true);
  Load(box, two, 2);
  QCOMPARE(Names(Tab(w).Grid()), std::vector<std::string>({"B1", "B2", "B1", "B2"}));
  // Appended points are numbered on from the existing ones, 3 and 4, rather than keeping their
  // numbers from the file.
  for (int r = 1; r <= 4; ++r) QCOMPARE(Tab(w).Grid().Cell(0, r), std::to_string(r));
  QCOMPARE(Tab(w).PointsText(), std::string("Waypts: 4"));
  QVERIFY(!w.State().Saved(DataKind::Route));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

namespace {

void Type(QWidget& d, const char* name, const QString& text) {
  // Select all, then Delete, then typing: the new text arrives through key events, so validators
  // and length limits apply as they would for a user.
  auto* e = Child<QLineEdit>(d, name);
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, text);
}

void TypeSpin(QWidget& d, const char* name, int value) {
  auto* s = Child<QSpinBox>(d, name);
  s->setFocus();
  // The typed digits replace the selected value; interpretText commits them to the spin box's
  // value without waiting for focus to leave.
  s->selectAll();
  QTest::keyClicks(s, QString::number(value));
  s->interpretText();
}

void ClickIn(QWidget& d, const char* name) { Child<QAbstractButton>(d, name)->click(); }

}  // namespace

void RoutesTabTest::addsWaypointsFromTheWaypointsTab() {
  WindowSandbox box;
  TSMain& w = Open(box);
  // Units 1 makes the editor show distances in feet while the grid keeps metres.
  w.State().Units = 1;  // feet
  sky::app::WaypointsTab& wp = *w.Waypoints();
  // Two waypoints from a CompeGPS file, and a row without coordinates.
  box.Dialogs().QueueFile(WriteText(box, "wp.wpt", RteText({"WPA", "WPB"}, "")), 2);
  w.ShowTab(TabIndex::Waypoints);
  Child<QPushButton>(wp, "pnWpLoad")->click();
  QCOMPARE(wp.Grid().RowCount(), 3);
  // A copy taken before any add, to prove later that adding leaves the waypoint list unchanged.
  const StringGrid waypointsBefore = wp.Grid();
  box.Dialogs().Clear();
  QPushButton* add = Child<QPushButton>(wp, "pnWpAddToRte");
  QVERIFY(add->isEnabled());

  // The editor opens in append mode, filled from the waypoint; in feet the
  // radius of 400 m shows 1312 and is stored as 400.
  QString shownName, shownLat;
  int shownRadius = 0;
  bool appendOffered = false, updateOffered = true;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    // Shown first because isVisible is false for every child of a hidden dialog; the button checks
    // below rely on it.
    d.show();
    shownName = Child<QLineEdit>(d, "edwpnome")->text();
    shownLat = Child<QLineEdit>(d, "edwplat")->text();
    shownRadius = Child<QSpinBox>(d, "spWpRadius")->value();
    appendOffered = Child<QPushButton>(d, "pnWpAppend")->isVisible();
    updateOffered = Child<QPushButton>(d, "pnWpUpdate")->isVisible();
    ClickIn(d, "pnWpAppend");
    return d.result();
  });
  wp.SelectRow(2);
  add->click();
  QCOMPARE(shownName, QString("WPB"));
  QCOMPARE(shownLat, QString::fromStdString(wp.Grid().Cell(rtcol::kLat, 2)));
  // 400 m / 0.3048 = 1312.3 ft, shown as 1312; the grid still gets "400".
  QCOMPARE(shownRadius, 1312);
  QVERIFY(appendOffered && !updateOffered);
  // Adding switches to the Routes tab.
  QCOMPARE(box.CurrentTab(), int(TabIndex::Routes));
  // The first added point takes the place of the empty route row as number 1, with symbol " ",
  // radius 400 and near distance 100, and no start/goal code.
  const Row wpb = {"1",
                   "WPB",
                   wp.Grid().Cell(2, 2),
                   "N",
                   wp.Grid().Cell(4, 2),
                   "E",
                   "100",
                   "comment 1",
                   " ",
                   "400",
                   "100",
                   "",
                   "",
                   "",
                   "",
                   ""};
  QCOMPARE(DataRows(Tab(w).Grid()), std::vector<Row>({wpb}));
  QVERIFY(!w.State().Saved(DataKind::Route));
  // Adding sets the short label forms "Wpts.:" and "Tot. Dist.:... km", not those set by loading a
  // file.
  QCOMPARE(Tab(w).PointsText(), std::string("Wpts.:1"));
  QCOMPARE(Tab(w).LengthText(), std::string("Tot. Dist.:0.00 km"));
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));

  // The second as a start on exiting at 11:45, 4 gates every 20 minutes.
  box.Dialogs().QueueDialog([&](QDialog& d) {
    d.show();
    ClickIn(d, "rbStart");
    ClickIn(d, "rbStartOnExit");
    TypeSpin(d, "spRtStartHH", 11);
    TypeSpin(d, "spRTStartMM", 45);
    TypeSpin(d, "spRtStartGates", 4);
    TypeSpin(d, "spRtStartGatesIncrement", 20);
    ClickIn(d, "pnWpAppend");
    return d.result();
  });
  w.ShowTab(TabIndex::Waypoints);
  wp.SelectRow(1);
  add->click();
  QCOMPARE(box.CurrentTab(), int(TabIndex::Routes));
  const Row wpa = {"2",
                   "WPA",
                   wp.Grid().Cell(2, 1),
                   "N",
                   wp.Grid().Cell(4, 1),
                   "E",
                   "0",
                   "comment 0",
                   " ",
                   "400",
                   "100",
                   "X",
                   "11",
                   "45",
                   "4",
                   "20"};
  const std::vector<Row> route = DataRows(Tab(w).Grid());
  QCOMPARE(route, std::vector<Row>({wpb, wpa}));
  QCOMPARE(Tab(w).PointsText(), std::string("Wpts.:2"));
  QCOMPARE(Tab(w).LengthText(), "Tot. Dist.:" + Fixed2(LengthKm(route), false) + " km");
  // The selection follows the appended point.
  QCOMPARE(ViewSelection(w), std::vector<int>({2}));

  // Cancel adds nothing; a waypoint without coordinates opens nothing.
  box.Dialogs().QueueDialog([](QDialog& d) {
    ClickIn(d, "pnWpCancel");
    return d.result();
  });
  w.ShowTab(TabIndex::Waypoints);
  add->click();
  // After a cancelled editor the window stays on the Waypoints tab.
  QCOMPARE(box.CurrentTab(), int(TabIndex::Waypoints));
  // A waypoint with an empty longitude opens no editor, so the dialog record count stays the same.
  wp.Grid().SetCell(rtcol::kLon, 1, "");
  const std::size_t shown = box.Dialogs().Records().size();
  add->click();
  QCOMPARE(box.Dialogs().Records().size(), shown);
  QCOMPARE(DataRows(Tab(w).Grid()), route);
  // The waypoint list itself is not changed by adding.
  wp.Grid().SetCell(rtcol::kLon, 1, waypointsBefore.Cell(rtcol::kLon, 1));
  for (int r = 0; r < 3; ++r) QCOMPARE(wp.Grid().RowText(r), waypointsBefore.RowText(r));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void RoutesTabTest::editMoveDeleteMarkUnsaved() {
  WindowSandbox box;
  TSMain& w = Open(box);
  LoadTask(box);
  QVERIFY(w.State().Saved(DataKind::Route));
  std::vector<Row> rows = Numbered(Task());
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QCOMPARE(Tab(w).PointsText(), std::string("Waypts: 3"));
  QCOMPARE(Tab(w).LengthText(), "Total dist.: " + Fixed2(LengthKm(rows), true));

  // A double click opens the point in update mode with its role; a start
  // made a goal line keeps its start cells. The route is unsaved.
  QString type, option;
  QList<int> spins;
  bool updateOffered = false, appendOffered = true;
  box.Dialogs().QueueDialog([&](QDialog& d) {
    d.show();
    // The checked radio button's text in each group shows the role and start option the editor
    // read from the row.
    for (QRadioButton* b : Child<QWidget>(d, "rgType")->findChildren<QRadioButton*>())
      if (b->isChecked()) type = b->text();
    for (QRadioButton* b : Child<QWidget>(d, "rgStartType")->findChildren<QRadioButton*>())
      if (b->isChecked()) option = b->text();
    for (const char* s :
         {"spRtStartHH", "spRTStartMM", "spRtStartGates", "spRtStartGatesIncrement"})
      spins << Child<QSpinBox>(d, s)->value();
    updateOffered = Child<QPushButton>(d, "pnWpUpdate")->isVisible();
    appendOffered = Child<QPushButton>(d, "pnWpAppend")->isVisible();
    ClickIn(d, "rbGoal");
    ClickIn(d, "rbGoalLine");
    ClickIn(d, "pnWpUpdate");
    return d.result();
  });
  QTableView* view = Tab(w).GridView();
  // A click selects the first row and the double click then opens it in the editor, in update
  // mode.
  const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
  QCOMPARE(type, QString("Start"));
  QCOMPARE(option, QString("On Enter"));
  QCOMPARE(spins, (QList<int>{12, 30, 3, 10}));
  QVERIFY(updateOffered && !appendOffered);
  // Only the start/goal code changes, to "L"; the hour, minute, gates and interval cells of the
  // former start stay.
  rows[0][rtcol::kStartGoal] = "L";
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QVERIFY(!w.State().Saved(DataKind::Route));
  QCOMPARE(Tab(w).PointsText(), std::string("Wpts.:3"));
  QCOMPARE(Tab(w).LengthText(), "Tot. Dist.:" + Fixed2(LengthKm(rows), false) + " km");

  // Update without a change leaves the route saved; a refused entry keeps
  // the editor open and changes nothing.
  w.State().Saved(DataKind::Route) = true;
  box.Dialogs().QueueDialog([](QDialog& d) {
    d.show();
    // 99999 is outside -32768..32767, so the editor warns and stays open. open records that, and
    // -1 would be returned had the dialog closed on the refused value; 841 is TURN02's own
    // altitude, so the second update changes nothing.
    Type(d, "edwpaltezza", "99999");
    ClickIn(d, "pnWpUpdate");
    const bool open = d.isVisible();
    Type(d, "edwpaltezza", "841");
    ClickIn(d, "pnWpUpdate");
    return open ? d.result() : -1;
  });
  Tab(w).SelectRow(2);
  Click(w, "pnrtEdit");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>(
               {"The waypoints altitude must lie between -32768 and 32767 meters."}));
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QVERIFY(w.State().Saved(DataKind::Route));

  // Moving: the selected point goes with its row; only the length label,
  // as a bare figure, changes; the route is unsaved.
  const std::string points = Tab(w).PointsText();
  Tab(w).SelectRow(3);
  Click(w, "pnRtMoveUp");
  std::swap(rows[1], rows[2]);
  rows[1][0] = "2";
  rows[2][0] = "3";
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QCOMPARE(ViewSelection(w), std::vector<int>({2}));
  QVERIFY(!w.State().Saved(DataKind::Route));
  // After a move, the length label shows only the figure, in the long zero-padded form, while the
  // points label keeps its text.
  QCOMPARE(Tab(w).LengthText(), Fixed2(LengthKm(rows), true));
  QCOMPARE(Tab(w).PointsText(), points);
  Click(w, "pnRtMoveDown");
  // The second Move down finds the last row selected and changes nothing.
  Click(w, "pnRtMoveDown");  // already the last: nothing
  std::swap(rows[1], rows[2]);
  rows[1][0] = "2";
  rows[2][0] = "3";
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QCOMPARE(ViewSelection(w), std::vector<int>({3}));
  // With the flag set, Move down on the last row and Move up on the first row change nothing and
  // leave the route saved.
  w.State().Saved(DataKind::Route) = true;
  Click(w, "pnRtMoveDown");
  Tab(w).SelectRow(1);
  Click(w, "pnRtMoveUp");
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QVERIFY(w.State().Saved(DataKind::Route));

  // Deleting: No keeps the point; Yes deletes it and the route is unsaved.
  ClickRow(w, 2);
  box.Dialogs().Clear();
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnRtDelete");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kDeleteQuestion}));
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QVERIFY(w.State().Saved(DataKind::Route));
  box.Dialogs().QueueYesNo(true);
  Click(w, "pnRtDelete");
  rows.erase(rows.begin() + 1);
  // The row after the deleted one moves up and is renumbered 2.
  rows[1][0] = "2";
  QCOMPARE(DataRows(Tab(w).Grid()), rows);
  QVERIFY(!w.State().Saved(DataKind::Route));
  QCOMPARE(Tab(w).PointsText(), std::string("Wpts.:2"));
  // The expected length goes through float before formatting, as the label must match after a
  // deletion.
  QCOMPARE(Tab(w).LengthText(),
           "Tot. Dist.:" + Fixed2(double(float(LengthKm(rows))), false) + " km");
  // The selection stays at row 2, now the point that followed the deleted one.
  QCOMPARE(ViewSelection(w), std::vector<int>({2}));

  // The last points: the grid loses its titles, the labels keep their texts;
  // an edit then starts from the empty route.
  for (int i = 0; i < 2; ++i) {
    box.Dialogs().QueueYesNo(true);
    Click(w, "pnRtDelete");
  }
  QCOMPARE(Tab(w).Grid().RowCount(), 0);
  QCOMPARE(Tab(w).Grid().ColCount(), 0);
  QCOMPARE(Tab(w).GridView()->model()->rowCount(), 0);
  QCOMPARE(Tab(w).PointsText(), std::string("Wpts.:1"));
  QCOMPARE(Tab(w).LengthText(), std::string("Tot. Dist.:0.00 km"));
  // Move up and Delete on the empty grid ask and change nothing; a question here would show up as
  // unexpected at the end.
  Click(w, "pnRtMoveUp");
  Click(w, "pnRtDelete");
  QString shownName = "not shown";
  // Edit on the grid without rows first restores the empty route (2 rows, 16 columns, row 1
  // selected) and opens the editor with an empty name, even though the editor is then cancelled.
  box.Dialogs().QueueDialog([&](QDialog& d) {
    shownName = Child<QLineEdit>(d, "edwpnome")->text();
    ClickIn(d, "pnWpCancel");
    return d.result();
  });
  Click(w, "pnrtEdit");
  QCOMPARE(shownName, QString());
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  QCOMPARE(Tab(w).Grid().ColCount(), 16);
  QCOMPARE(ViewSelection(w), std::vector<int>({1}));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void RoutesTabTest::totalsAreHeardAsShown() {
  WindowSandbox box;
  TSMain& w = Open(box);
  QLabel* points = Child<QLabel>(Tab(w), "lbTotalRtWp");
  QLabel* length = Child<QLabel>(Tab(w), "lbtotalrtdist");
  // The route after each step: loaded, its third point moved up, then that
  // point deleted.
  const std::vector<Row> loaded = Numbered(Task());
  std::vector<Row> moved = loaded;
  std::swap(moved[1], moved[2]);
  std::vector<Row> deleted = moved;
  deleted.erase(deleted.begin() + 1);
  // Each step runs its action, and then both labels must show, and be heard as, the stated text.
  const auto q = [](const std::string& text) { return QString::fromStdString(text); };
  const struct {
    std::function<void()> act;
    QString points, length;
  } steps[] = {
      {[&] { LoadTask(box); }, "Waypts: 3", q("Total dist.: " + Fixed2(LengthKm(loaded), true))},
      {[&] {
         Tab(w).SelectRow(3);
         Click(w, "pnRtMoveUp");
       },
       "Waypts: 3", q(Fixed2(LengthKm(moved), true))},
      {[&] {
         Tab(w).SelectRow(2);
         box.Dialogs().QueueYesNo(true);
         Click(w, "pnRtDelete");
       },
       "Wpts.:2", q("Tot. Dist.:" + Fixed2(double(float(LengthKm(deleted))), false) + " km")},
      {[&] {
         // The deletion left the route unsaved, so Empty list asks; Yes empties both labels.
         box.Dialogs().QueueYesNo(true);  // discard the unsaved route
         Click(w, "pnRtEmpty");
       },
       "", ""},
  };
  for (const auto& step : steps) {
    step.act();
    for (const auto& [label, shown] :
         {std::pair{points, step.points}, std::pair{length, step.length}}) {
      QCOMPARE(label->text(), shown);
      QCOMPARE(HeardName(label), shown);
    }
  }
  QVERIFY(box.Dialogs().Unexpected().empty());
  // Every queued answer must have been taken, so each step asked exactly the questions it was
  // meant to.
  QVERIFY(box.Dialogs().AllAnswersUsed());
}

void RoutesTabTest::routeNameTypedUpTo6Characters() {
  WindowSandbox box;
  TSMain& w = Open(box);
  QLineEdit* name = NameEdit(w);
  name->setFocus();
  // Typing stops at six characters: "ABCDEFGH" becomes "ABCDEF".
  QTest::keyClicks(name, "ABCDEFGH");
  QCOMPARE(name->text(), QString("ABCDEF"));
  QCOMPARE(Tab(w).RouteName(), std::string("ABCDEF"));
  // Typing the name is a change of the route.
  QVERIFY(!w.State().Saved(DataKind::Route));
  // A longer name from a file can be shortened, not lengthened.
  box.Dialogs().QueueYesNo(true);  // discard the unsaved route
  Load(box, WriteText(box, "long.kxr", KxrText(Task(), "A LONG ROUTE NAME")), 1);
  QCOMPARE(name->text(), QString("A LONG ROUTE NAME"));
  name->setFocus();
  // Moves the cursor to the end without selecting, so Backspace removes the last character.
  name->end(false);
  QTest::keyClick(name, Qt::Key_Backspace);
  QCOMPARE(Tab(w).RouteName(), std::string("A LONG ROUTE NAM"));
  // The name, still longer than six characters, accepts no more typing.
  QTest::keyClicks(name, "XY");
  QCOMPARE(name->text(), QString("A LONG ROUTE NAM"));
  QCOMPARE(Tab(w).RouteName(), std::string("A LONG ROUTE NAM"));
}

void RoutesTabTest::emptyListAsks() {
  WindowSandbox box;
  TSMain& w = Open(box);
  LoadTask(box);
  w.State().Saved(DataKind::Route) = false;
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  // The route is unsaved, so Empty list asks; No keeps both the points and the name.
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnRtEmpty");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kDiscardQuestion}));
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  QCOMPARE(NameEdit(w)->text(), QString("TASK12"));
  box.Dialogs().QueueYesNo(true);
  // Yes gives the empty route (title plus one empty row), an empty name and empty labels, and the
  // Routes tab stays in front.
  Click(w, "pnRtEmpty");
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  QVERIFY(Tab(w).Grid().Cell(rtcol::kName, 1).empty());
  QCOMPARE(NameEdit(w)->text(), QString());
  QCOMPARE(Tab(w).PointsText(), std::string());
  QCOMPARE(Tab(w).LengthText(), std::string());
  QCOMPARE(box.CurrentTab(), int(TabIndex::Routes));
}

void RoutesTabTest::downloadsDemoSlots() {
  WindowSandbox box;
  // The simulated instrument writes a list of its stored routes to this file, which is read back
  // as the expected slots.
  const std::string description = box.Root() + "/routes.tsv";
  sky::test::VyrSimOptions options;
  options.extraArgs = {"--routes", "demo", "--routes-list", description};
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  const auto stored = sky::test::ReadSimRoutes(description);

  std::vector<bool> enabledDuringTransfer;
  QTimer probe;
  // A zero-interval timer fires whenever events are processed, including during a transfer; it
  // records whether the controls are enabled each time the link is busy.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (!w.Link().Idle) enabledDuringTransfer.push_back(ControlsEnabled(w));
  });
  probe.start(0);

  for (int slot : {1, 2, 3, 4}) {
    const auto route =
        std::find_if(stored.begin(), stored.end(), [&](const auto& r) { return r.slot == slot; });
    QVERIFY(route != stored.end());
    QStringList looks;
    // Slots here count from 1 and the combo index from 0.
    box.Dialogs().QueueDialog(ChooseSlot(slot - 1, &looks));
    Click(w, "pnRTDownload");
    // The dialog opens at index 0 whatever was chosen before.
    QCOMPARE(looks, (QStringList{"Route download", "Select which route download.", "0"}));
    QVERIFY(HasLogLine(box, "Routes downloading..."));
    QVERIFY2(HasLogLine(box, "Routes download finished."), box.LogText().c_str());
    QVERIFY(Contains(LogLines(box).back(), "Kbytes transferred"));
    // The last sentence reads the slot's page from offset 0 with length 4096, matched up to the
    // '*'.
    QVERIFY(sim.ReceivedSentences().back().starts_with("$PKXFRMM,1," + std::to_string(route->page) +
                                                       ",0,4096*"));
    const StringGrid& grid = Tab(w).Grid();
    QCOMPARE(grid.RowCount(), int(route->points.size()) + 1);
    for (int r = 1; r < grid.RowCount(); ++r) {
      const auto& e = route->points[std::size_t(r) - 1];
      QCOMPARE(grid.Cell(rtcol::kNumber, r), std::to_string(r));
      QCOMPARE(grid.Cell(rtcol::kName, r), e.name);
      // 6e-7 degrees allows for the float32 values the instrument stores.
      QVERIFY(std::fabs(sky::test::ParseDouble(grid.Cell(rtcol::kLat, r)) - std::fabs(e.lat)) <
              6e-7);
      QCOMPARE(grid.Cell(rtcol::kLatHemisphere, r), std::string(e.lat > 0 ? "N" : "S"));
      QVERIFY(std::fabs(sky::test::ParseDouble(grid.Cell(rtcol::kLon, r)) - std::fabs(e.lon)) <
              6e-7);
      QCOMPARE(grid.Cell(rtcol::kLonHemisphere, r), std::string(e.lon > 0 ? "E" : "W"));
      QCOMPARE(grid.Cell(rtcol::kAlt, r), std::to_string(e.alt));
      QCOMPARE(grid.Cell(rtcol::kComment, r), e.comment);
      // The symbol cell is checked only for kinds 32, 65 or a digit; those show as a blank, "A" or
      // the digit.
      if (e.kind == 32 || e.kind == 65 || (e.kind >= '0' && e.kind <= '9'))
        QCOMPARE(grid.Cell(rtcol::kSymbol, r), std::string(1, e.kind == 65 ? 'A' : char(e.kind)));
      QCOMPARE(grid.Cell(rtcol::kRadius, r), std::to_string(e.radius));
      QCOMPARE(grid.Cell(rtcol::kNear, r), std::to_string(e.nearDist));
      // A start shows its letter and start cells, a goal line "L", every
      // other point type nothing.
      const bool start = e.pointType == 'E' || e.pointType == 'X';
      const std::string code = start || e.pointType == 'L' ? std::string(1, char(e.pointType)) : "";
      QCOMPARE(grid.Cell(rtcol::kStartGoal, r), code);
      QCOMPARE(grid.Cell(rtcol::kStartHour, r), start ? std::to_string(e.startHour) : "");
      QCOMPARE(grid.Cell(rtcol::kStartMinute, r), start ? std::to_string(e.startMinute) : "");
      QCOMPARE(grid.Cell(rtcol::kGates, r), start ? std::to_string(e.gates) : "");
      QCOMPARE(grid.Cell(rtcol::kGateInterval, r), start ? std::to_string(e.gateInterval) : "");
    }
    // The name as stored, trailing blanks kept; none for erased bytes.
    const std::string name = route->name == std::string(16, '\xFF') ? "" : route->name;
    QCOMPARE(Tab(w).RouteName(), name);
    QCOMPARE(NameEdit(w)->text().toStdString(), name);
    QCOMPARE(Tab(w).PointsText(), "Wpts.:" + std::to_string(route->points.size()));
    QCOMPARE(Tab(w).LengthText(), "Tot. Dist.:" + Fixed2(LengthKm(DataRows(grid)), true) + " km");
    QCOMPARE(ViewSelection(w), std::vector<int>({1}));
    // A downloaded route counts as saved, and the port is closed once the transfer ends.
    QVERIFY(w.State().Saved(DataKind::Route));
    QVERIFY(!w.Link().Port().IsOpen());
    QVERIFY(ControlsEnabled(w));
  }
  probe.stop();
  // The probe must have caught the transfer at least once, and each time it found the controls
  // disabled.
  QVERIFY(!enabledDuringTransfer.empty());
  for (bool e : enabledDuringTransfer) QVERIFY(!e);

  // An erased slot: the empty route, no name, the labels as they were.
  const std::string points = Tab(w).PointsText(), length = Tab(w).LengthText();
  // Index 11 holds no route in the demo data: the result is the empty route with no name, and the
  // labels keep their last texts.
  box.Dialogs().QueueDialog(ChooseSlot(11));
  Click(w, "pnRTDownload");
  QVERIFY2(HasLogLine(box, "Routes download finished."), box.LogText().c_str());
  QCOMPARE(Tab(w).Grid().RowCount(), 2);
  QVERIFY(Tab(w).Grid().Cell(rtcol::kName, 1).empty());
  QCOMPARE(NameEdit(w)->text(), QString());
  QCOMPARE(Tab(w).PointsText(), points);
  QCOMPARE(Tab(w).LengthText(), length);

  // An unsaved route: the discard question first; No sends nothing.
  w.State().Saved(DataKind::Route) = false;
  const std::size_t sent = sim.ReceivedSentences().size();
  box.Dialogs().Clear();
  // With an unsaved route the discard question comes before the slot dialog; No ends there, with
  // no slot dialog and no sentence sent.
  box.Dialogs().QueueYesNo(false);
  Click(w, "pnRTDownload");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Question),
           std::vector<std::string>({kDiscardQuestion}));
  QCOMPARE(box.Dialogs().Records().size(), std::size_t(1));
  QCOMPARE(sim.ReceivedSentences().size(), sent);
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void RoutesTabTest::uploadsAndReadsBack() {
  WindowSandbox box;
  sky::test::VyrSimOptions options;
  options.extraArgs = {"--routes", "demo"};
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  LoadTask(box);
  QStringList looks;
  box.Dialogs().QueueDialog(ChooseSlot(11, &looks));
  Click(w, "pnRtUpload");
  // The upload dialog's title and description differ from the download's, and it also opens at
  // index 0.
  QCOMPARE(looks, (QStringList{"Route Upload", "Select which route upload.", "0"}));
  QVERIFY(HasLogLine(box, "Route 12 uploading..."));
  QVERIFY2(HasLogLine(box, "Routes upload finished."), box.LogText().c_str());
  QVERIFY(Contains(LogLines(box).back(), "Kbytes transferred"));

  // Slot 12 is page 225: the point count, the name padded to 16, the three
  // records, and an erased record after them.
  std::string expected = std::string(1, '\x03') + "TASK12          ";
  for (const Row& p : Task()) expected += TaskRecord(p);
  const std::string page = sim.FlashPage(225);
  // Compared as hex, so a mismatch shows which bytes differ.
  QCOMPARE(sky::test::HexOf(page.substr(0, expected.size())), sky::test::HexOf(expected));
  QCOMPARE(page.substr(expected.size(), 44), kErasedRecord);
  // Uploading leaves the route and its saved flag alone.
  QCOMPARE(DataRows(Tab(w).Grid()), Numbered(Task()));
  QVERIFY(w.State().Saved(DataKind::Route));

  // Read back: every cell as it was sent; the name with its blanks.
  box.Dialogs().QueueYesNo(true);
  // Emptying the route first, so the download must bring every cell back.
  Click(w, "pnRtEmpty");
  box.Dialogs().QueueDialog(ChooseSlot(11));
  Click(w, "pnRTDownload");
  QVERIFY2(HasLogLine(box, "Routes download finished."), box.LogText().c_str());
  QCOMPARE(DataRows(Tab(w).Grid()), Numbered(Task()));
  // The name comes back padded to 16 characters, as it was written.
  QCOMPARE(Tab(w).RouteName(), std::string("TASK12          "));
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(ControlsEnabled(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void RoutesTabTest::slotDialogCancelDoesNothing() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  TSMain& w = Open(box);
  LoadTask(box);
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  const std::string log = box.LogText();
  for (const char* button : {"pnRTDownload", "pnRtUpload"}) {
    box.Dialogs().QueueDialog(CancelSlot());
    Click(w, button);
    // Escape too.
    box.Dialogs().QueueDialog([](QDialog& d) {
      d.reject();
      return d.result();
    });
    Click(w, button);
  }
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Dialog).size(), std::size_t(4));
  // No slot is chosen: RouteSlot keeps -1, nothing is sent, and not a single log line is added.
  QCOMPARE(w.State().RouteSlot, std::int16_t(-1));
  QVERIFY(sim.ReceivedSentences().empty());
  QCOMPARE(box.LogText(), log);
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  QCOMPARE(NameEdit(w)->text(), QString("TASK12"));
  QVERIFY(ControlsEnabled(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void RoutesTabTest::refusedBeforeConnecting() {
  WindowSandbox box;
  sky::test::VyrSim& sim = box.StartSimulator();
  TSMain& w = Open(box);
  const auto fill = [&](int count) {
    std::vector<Row> points;
    for (int i = 0; i < count; ++i) {
      // Copies of TURN02 named TP0001, TP0002 and so on; the 8-byte buffer holds the six
      // characters and the terminator.
      Row p = Task()[1];
      char name[8];
      std::snprintf(name, sizeof name, "TP%04d", i + 1);
      p[0] = name;
      points.push_back(p);
    }
    Load(box, WriteText(box, "many.kxr", KxrText(points, "MANY")), 1);
  };
  // The empty route.
  Click(w, "pnRtUpload");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>({"The selected route list is empty."}));
  // 93 points do not fit a route slot.
  fill(93);
  box.Dialogs().Clear();
  Click(w, "pnRtUpload");
  QCOMPARE(box.Dialogs().Texts(DialogRecord::Kind::Warning),
           std::vector<std::string>({"Route points limit reached. 92 Allowed."}));
  // A row the instrument cannot hold is named.
  fill(5);
  // A radius of 70000 on row 3 is refused: the warning names the point and the value, and nothing
  // is sent.
  Tab(w).Grid().SetCell(rtcol::kRadius, 3, "70000");
  box.Dialogs().Clear();
  Click(w, "pnRtUpload");
  const auto warnings = box.Dialogs().Texts(DialogRecord::Kind::Warning);
  QCOMPARE(warnings.size(), std::size_t(1));
  QVERIFY2(warnings[0].starts_with("Route point 3 \"TP0003\"") && Contains(warnings[0], "70000"),
           warnings[0].c_str());
  // Nothing asked beyond the warnings, nothing sent.
  QVERIFY(box.Dialogs().Texts(DialogRecord::Kind::Dialog).empty());
  QVERIFY(sim.ReceivedSentences().empty());
  QVERIFY(!HasLogLine(box, "Route 1 uploading..."));
  QVERIFY(ControlsEnabled(w));

  // 92 points fill the page and go.
  fill(92);
  box.Dialogs().QueueDialog(ChooseSlot(0));
  Click(w, "pnRtUpload");
  QVERIFY2(HasLogLine(box, "Routes upload finished."), box.LogText().c_str());
  QCOMPARE(sim.FlashPage(214).substr(17 + 91 * 44, 44), TaskRecord([] {
             Row p = Task()[1];
             p[0] = "TP0092";
             return p;
           }()));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

void RoutesTabTest::failuresEndTheTransferCleanly_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QStringList>("simArgs");
  QTest::addColumn<QString>("logged");
  // Sentences count from 1: two identify sentences, then the page's commands. The write fields are
  // page, offset and length, so the task goes as offset 0 length 110, then offset 110 length 39.
  QTest::addColumn<QString>("lastSent");  // the sentence the instrument failed on
  // Sentences: identify twice (search, connect), then the page's commands.
  // The task's image of 149 bytes goes in chunks of 110 and 39 bytes.
  QTest::newRow("time-out mid-upload") << "pnRtUpload" << QStringList({"--silent-from", "4"})
                                       << QString(kAdviceLine) << "PKXFWMM,1,225,110,39,";
  // The read is sentence 3, so a simulated instrument that falls silent from sentence 3 fails the
  // download on its only page command.
  QTest::newRow("time-out on the page read")
      << "pnRTDownload" << QStringList({"--silent-from", "3"}) << QString(kAdviceLine)
      << "PKXFRMM,1,225,";
  QTest::newRow("page reply not hexadecimal")
      << "pnRTDownload" << QStringList({"--nonhex-on", "3"}) << "Error: "
      << "PKXFRMM,1,225,";
  // Vanishing on sentence 3 ends the upload on its first chunk.
  QTest::newRow("instrument gone during the upload")
      << "pnRtUpload" << QStringList({"--vanish-on", "3"}) << QString(kAdviceLine)
      << "PKXFWMM,1,225,0,110,";
}

void RoutesTabTest::failuresEndTheTransferCleanly() {
  QFETCH(QString, button);
  QFETCH(QStringList, simArgs);
  QFETCH(QString, logged);
  QFETCH(QString, lastSent);
  WindowSandbox box;
  sky::test::VyrSimOptions options;
  options.extraArgs = {"--routes", "demo"};
  // The failure options are added to the demo routes, so the download rows have a stored page to
  // ask for.
  for (const QString& a : simArgs) options.extraArgs.push_back(a.toStdString());
  sky::test::VyrSim& sim = box.StartSimulator(options);
  TSMain& w = Open(box);
  LoadTask(box);
  const std::vector<Row> before = DataRows(Tab(w).Grid());
  const std::string points = Tab(w).PointsText(), length = Tab(w).LengthText();

  box.Dialogs().QueueDialog(ChooseSlot(11));
  Click(w, button.toUtf8().constData());
  // The log plus every received sentence, printed when a check fails, to show where the transfer
  // stopped.
  std::string trace = box.LogText();
  for (const std::string& s : sim.ReceivedSentences()) trace += "\n> " + s;
  QVERIFY2(!Contains(box.LogText(), "finished."), trace.c_str());
  QVERIFY2(Contains(box.LogText(), logged.toStdString()), trace.c_str());
  QVERIFY2(Contains(sim.ReceivedSentences().back(), lastSent.toStdString()), trace.c_str());
  // A failed transfer still ends with the transferred-size line.
  QVERIFY2(Contains(LogLines(box).back(), "Kbytes transferred"), trace.c_str());
  // The route shown is the one loaded; the transfer has ended.
  QCOMPARE(DataRows(Tab(w).Grid()), before);
  QCOMPARE(NameEdit(w)->text(), QString("TASK12"));
  QCOMPARE(Tab(w).PointsText(), points);
  QCOMPARE(Tab(w).LengthText(), length);
  // After the failure the port is closed, the link is idle and the controls are enabled again,
  // with the loaded route untouched.
  QVERIFY(!w.Link().Port().IsOpen());
  QVERIFY(w.Link().Idle);
  QVERIFY(ControlsEnabled(w));
  QVERIFY(box.Dialogs().Unexpected().empty());
}

SKYBENCH_WINDOW_TEST_MAIN(RoutesTabTest)
#include "test_routes_tab.moc"
