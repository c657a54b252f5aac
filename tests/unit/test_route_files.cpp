// Route files: the own .kxr file and CompeGPS .rte files, with the real CompeGPS route, the
// import question and what a refused file leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/RouteGrid.h"
#include "data/StringGrid.h"
#include "formats/CompeGpsRte.h"
#include "formats/RouteFile.h"
#include "tests/support/CompeGpsNameCases.h"
#include "tests/support/NumberText.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RouteGrids.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using test::ScriptedPrompter;
using Row = std::vector<std::string>;

// This is the folder of real files saved by other tools; the test that uses it starts with
// SKYBENCH_REQUIRE_REAL_FILES.
const std::string kRealDir = SKYBENCH_TESTDATA_DIR;
// These are the datum and coordinate-kind lines a CompeGPS file starts with. Without the WGS 84
// line, or with a U value of 0 or 2, the reader refuses the file.
const std::string kHead = "G  WGS 84\nU  1\n";

// The expected data rows: the number, then cells 1 to 15 (missing ones empty).
std::vector<Row> Numbered(const std::vector<Row>& rows) {
  std::vector<Row> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row row = rows[i];
    // Resizing pads short rows with empty cells, so rows that list only their first cells still
    // compare with full grid rows. Putting the number in front then makes 16 cells; {"A","1"}
    // becomes {"1","A","1","",...}.
    row.resize(15);
    row.insert(row.begin(), std::to_string(i + 1));
    out.push_back(row);
  }
  return out;
}

// The title row of every route grid has 16 cells, the first two blanks over the number column, and
// each read is expected to leave it in row 0.
const Row kTitles = {"  ",  "Name", "Lat", "E",   "Lon", "E",  "Alt", "Comment",
                     "Typ", "Ra",   "Ne",  "S/G", "HH",  "MM", "Gat", "Gap"};

// A start with its gates, a point with a blank in its name below sea level, a goal line.
const std::vector<Row> kTask = {
    {"START", "46.100000", "N", "07.600000", "E", "1200", "Take-off", "A", "2000", "150", "E", "12",
     "30", "3", "10"},
    {"TP 1", "45.5", "S", "7.25", "W", "-12", "Dead Sea", " ", "400", "100", "R", "", "", "", ""},
    {"GOAL", "46.200000", "N", "07.700000", "E", "480", "", "Landing", "", "", "L", "", "", "", ""},
};

// ---------------------------------------------------------------------------
// The own route file.

TEST(RouteFile, LayoutColumnByColumnWithTheDescriptionRow) {
  const StringGrid grid = test::RouteGridOf({{"ONE", "01.500000", "N", "02.250000", "E", "7", "c",
                                              " ", "400", "100", "E", "13", "0", "1", "15"}});
  // The file starts with 16 columns and 3 rows: the titles, the one point, and a description row
  // that exists only in the file.
  std::string expected = "16\n3\n";
  const Row one = {"1", "ONE", "01.500000", "N", "02.250000", "E", "7", "c",
                   " ", "400", "100",       "E", "13",        "0", "1", "15"};
  // The file lists the grid column by column, each column as three lines. First comes its title,
  // written as two blanks for column 0 and empty for the others; then the point's cell; then the
  // description cell, which holds the route name under column 7 and nothing elsewhere.
  for (int c = 0; c < 16; ++c)
    expected += std::string(c == 0 ? "  " : "") + "\n" + one[static_cast<std::size_t>(c)] + "\n" +
                (c == 7 ? "My task" : "") + "\n";
  EXPECT_EQ(RouteFileBytes(grid, "My task"), expected);
  EXPECT_EQ(test::GridCells(grid)[0], kTitles);  // the grid keeps its titles and gets no extra row
  EXPECT_EQ(grid.RowCount(), 2);
}

TEST(RouteFile, SavedAndLoadedAgainEveryCellAndTheName) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/task.kxr";
  const StringGrid route = test::RouteGridOf(kTask);
  SaveRouteFile(route, "Big task", path);

  StringGrid grid;  // a cleared grid is set up by the reader
  // The loader returns the route name taken from the description row, and it fills the grid,
  // titles included.
  EXPECT_EQ(LoadRouteFile(path, grid), "Big task");
  EXPECT_EQ(test::GridCells(grid)[0], kTitles);
  EXPECT_EQ(test::GridDataRows(grid), Numbered(kTask));

  // Loading again over a longer route replaces it whole; stale numbers are renumbered.
  StringGrid longer = test::RouteGridOf({kTask[0], kTask[1], kTask[2], kTask[0], kTask[1]});
  std::string text = ReadWholeFile(path);
  // The number column's cells 1, 2, 3 are rewritten as 7, 9, 1 in the file text. The reader must
  // ignore them and number the rows 1 to 3 itself.
  text.replace(text.find("\n1\n2\n3\n"), 7, "\n7\n9\n1\n");
  // The grid held five points before this read; afterwards only the file's three remain.
  EXPECT_EQ(ReadRouteFile(text, longer), "Big task");
  EXPECT_EQ(test::GridDataRows(longer), Numbered(kTask));
}

TEST(RouteFile, LineBreaksInCellsBecomeBlanks) {
  const StringGrid grid = test::RouteGridOf({{"A\nB", "1", "N", "2", "E", "3", "two\r\nlines"}});
  StringGrid back;
  // Each line-break character becomes one blank, in cells and in the route name alike, so \r\n
  // gives the two blanks of "two  lines".
  EXPECT_EQ(ReadRouteFile(RouteFileBytes(grid, "x\ny"), back), "x y");
  EXPECT_EQ(back.Cell(rtcol::kName, 1), "A B");
  EXPECT_EQ(back.Cell(rtcol::kComment, 1), "two  lines");
}

TEST(RouteFile, EmptyRouteAndRouteWithoutRows) {
  // The empty route (one empty row) is written as it is and reads back as the empty route,
  // its row numbered.
  StringGrid empty;
  InitRouteGrid(empty);
  StringGrid numbered = empty;
  // A read numbers the single empty row of the empty route, so the expected grid is that route
  // with 1 in its number cell.
  numbered.SetCell(rtcol::kNumber, 1, "1");
  StringGrid back = test::RouteGridOf(kTask);
  EXPECT_EQ(ReadRouteFile(RouteFileBytes(empty, "Name only"), back), "Name only");
  EXPECT_EQ(test::GridCells(back), test::GridCells(numbered));
  // A file of the title and description rows alone gives the empty route too.
  std::string noPoint = "16\n2\n";
  for (int c = 0; c < 16; ++c)
    noPoint += std::string(c == 0 ? "  " : "") + "\n" + (c == 7 ? "D" : "") + "\n";
  EXPECT_EQ(ReadRouteFile(noPoint, back), "D");
  EXPECT_EQ(test::GridCells(back), test::GridCells(numbered));

  // A grid with no data row (or none at all) is not written.
  StringGrid titlesOnly = test::RouteGridOf({});
  titlesOnly.SetRowCount(1);
  StringGrid cleared;
  // Neither grid has a data row, so both writes must throw with the same message.
  for (const StringGrid* g : {&titlesOnly, &cleared}) {
    try {
      RouteFileBytes(*g, "x");
      ADD_FAILURE() << "written";
    } catch (const FileError& e) {
      EXPECT_STREQ(e.what(), "The selected waypoints list is empty.");
    }
  }
}

TEST(RouteFile, RefusedFilesNameTheLineAndChangeNothing) {
  const std::string good = RouteFileBytes(test::RouteGridOf(kTask), "T");
  std::string extra = good + "\n\nextra\n";
  std::string shortOne = good.substr(0, good.size() - 3);  // the last cell and more gone
  struct Case {
    const char* what;
    std::string text, message;
  } const cases[] = {
      {"empty file", "", "no count lines"},
      {"a waypoint file", "11\n2\n", "line 1: the file holds 11 columns; a route has 16"},
      {"column count not a number", "x16\n5\n", "line 1"},
      {"row count not a number", "16\n-5\n", "line 2"},
      {"row count 1", "16\n1\n", "line 2"},
      {"row count 0", "16\n0\n", "line 2"},
      {"a huge row count", "16\n99999999999\n", "ends after line 2"},
      {"a row count the lines do not hold", "16\n60\n" + std::string(100, '\n'), "ends after line"},
      {"a cell missing", shortOne, "ends after line"},
      {"a line too many", extra,
       "line 85: the file holds more lines than its counts announce (82)"},
  };
  const StringGrid before = test::RouteGridOf(kTask);
  for (const Case& c : cases) {
    // Each case reads into a copy of a filled grid, which must still equal the original
    // afterwards. A refused file therefore changes no cell, even when its first lines were fine.
    StringGrid grid = before;
    try {
      ReadRouteFile(c.text, grid);
      ADD_FAILURE() << c.what << ": read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
      // Every message also names the kind of file read.
      EXPECT_NE(std::string(e.what()).find("Kestrix route file"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::GridCells(grid), test::GridCells(before)) << c.what;
  }
  // Empty lines after the last cell are allowed.
  StringGrid grid;
  // Empty lines after the last cell are accepted, including one that ends in \r.
  EXPECT_EQ(ReadRouteFile(good + "\n\r\n", grid), "T");
}

TEST(RouteFile, FailedSaveLeavesThePreviousFile) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/task.kxr";
  // A file is put in place first; the failed save of a grid with no rows must leave its bytes as
  // they were.
  WriteFileAtomic(path, "previous");
  StringGrid cleared;
  EXPECT_THROW(SaveRouteFile(cleared, "x", path), FileError);
  EXPECT_EQ(ReadWholeFile(path), "previous");
  EXPECT_THROW(SaveRouteFile(test::RouteGridOf(kTask), "x", dir.Path() + "/no/such/folder/t.kxr"),
               FileError);
  // The folder holds exactly one entry, the earlier file, so neither failed save leaves another
  // file behind in it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// ---------------------------------------------------------------------------
// CompeGPS route files.

struct GpxPoint {
  double lat, lon, ele;
  std::string name;
};

// The route name and points of the accompanying GPX file, read with regular expressions.
std::vector<GpxPoint> ReadGpxRoute(const std::string& path, std::string& routeName) {
  const std::string text = ReadWholeFile(path);
  std::smatch m;
  EXPECT_TRUE(std::regex_search(text, m, std::regex("<rte>\\s*<name>([^<]*)</name>")));
  routeName = m[1];
  // A point matches only when lat, lon, ele and name appear in this order with white space between
  // them. The numbers may hold only digits, minus and point.
  static const std::regex point(
      "<rtept lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>\\s*<name>([^<]*)</"
      "name>");
  std::vector<GpxPoint> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), point);
       it != std::sregex_iterator(); ++it)
    out.push_back({sky::test::ParseDouble((*it)[1]), sky::test::ParseDouble((*it)[2]),
                   sky::test::ParseDouble((*it)[3]), (*it)[4]});
  return out;
}

TEST(CompeGpsRte, RealRouteGivesThePointsOfItsGpx) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const std::string bytes = ReadWholeFile(kRealDir + "/compegps/compegps.rte");
  std::string gpxName;
  const std::vector<GpxPoint> gpx =
      ReadGpxRoute(kRealDir + "/compegps/compegps-rte.expected.gpx", gpxName);
  // The reference route has seven points; the loop below pairs them with grid rows 1 to 7.
  ASSERT_EQ(gpx.size(), 7u);

  StringGrid grid;
  InitRouteGrid(grid);
  ScriptedPrompter prompter;
  // The grid starts as the empty route, so no import question is asked and nothing is appended.
  const RouteImportResult result = ReadCompeGpsRte(bytes, grid, prompter);
  // The file's name field is " test ": the leading blank goes, the trailing one stays.
  EXPECT_EQ(result.name, gpxName + " ");
  EXPECT_EQ(result.added, 7);
  EXPECT_FALSE(result.appended);
  EXPECT_TRUE(prompter.questions.empty());
  // The title row plus the seven points.
  ASSERT_EQ(grid.RowCount(), 8);
  EXPECT_EQ(test::GridCells(grid)[0], kTitles);
  for (int r = 1; r < grid.RowCount(); ++r) {
    const GpxPoint& p = gpx[static_cast<std::size_t>(r - 1)];
    SCOPED_TRACE(p.name);
    EXPECT_EQ(grid.Cell(rtcol::kNumber, r), std::to_string(r));
    EXPECT_EQ(grid.Cell(rtcol::kName, r), p.name);
    EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(rtcol::kLat, r)), p.lat, 1e-9);
    EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(rtcol::kLon, r)), p.lon, 1e-9);
    // Every point of this route lies north and east, so both hemisphere cells are fixed.
    EXPECT_EQ(grid.Cell(rtcol::kLatHemisphere, r), "N");
    EXPECT_EQ(grid.Cell(rtcol::kLonHemisphere, r), "E");
    // The altitude cell holds the GPX elevation rounded to a whole number.
    EXPECT_EQ(grid.Cell(rtcol::kAlt, r), std::to_string(std::lround(p.ele)));
    EXPECT_EQ(grid.Cell(rtcol::kSymbol, r), "Flag");  // every point has its "w" line
    // The columns from kRadius on hold task data, which the CompeGPS reader leaves empty.
    for (int c = rtcol::kRadius; c < rtcol::kCount; ++c) EXPECT_EQ(grid.Cell(c, r), "");
  }
}

TEST(CompeGpsRte, WriterLineByLine) {
  StringGrid grid = test::RouteGridOf(kTask);
  grid.SetCell(rtcol::kName, 3, " GOAL  ");  // blanks around a name are not written
  // The comma in the route name becomes a blank ("Task  day 1"), because the R line separates its
  // fields with commas. A blank in a point name becomes _. Coordinates are written as in the
  // cells, each followed by 0xBA and its hemisphere. Date and time are fixed, the altitude gets
  // six decimals, the comment ends the W line, and the w line carries the symbol cell.
  EXPECT_EQ(CompeGpsRteBytes(grid, "Task, day 1"),
            kHead +
                "R  16711680,Task  day 1,1,-1\n"
                "W  START A 46.100000\xBAN 07.600000\xBA"
                "E 01-MAR-00 00:00:00 1200.000000 Take-off\n"
                "w Waypoint,0,-1.0,16777215,255,1,7,,A,\n"
                "W  TP_1 A 45.5\xBAS 7.25\xBAW 01-MAR-00 00:00:00 -12.000000 Dead Sea\n"
                "w Waypoint,0,-1.0,16777215,255,1,7,, ,\n"
                "W  GOAL A 46.200000\xBAN 07.700000\xBA"
                "E 01-MAR-00 00:00:00 480.000000 \n"
                "w Waypoint,0,-1.0,16777215,255,1,7,,Landing,\n");
  // The empty route gives the header and the route line.
  StringGrid empty;
  InitRouteGrid(empty);
  // With no named point there are no W or w lines, only the header and the route line.
  EXPECT_EQ(CompeGpsRteBytes(empty, "N"), kHead + "R  16711680,N,1,-1\n");
}

TEST(CompeGpsRte, WrittenAndReadAgain) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/task.rte";
  SaveCompeGpsRte(test::RouteGridOf(kTask), "Big task", path);
  StringGrid grid;
  ScriptedPrompter prompter;
  // Loading a file goes through the same reader as reading bytes; the grid starts cleared, so
  // there is no question.
  const RouteImportResult result = LoadCompeGpsRte(path, grid, prompter);
  EXPECT_EQ(result.name, "Big task");
  // Coordinates in general format, the blank of the name as "_", the altitude below sea level,
  // every symbol "Flag", the route cells empty.
  EXPECT_EQ(test::GridDataRows(grid),
            Numbered({
                {"START", "46.1", "N", "7.6", "E", "1200", "Take-off", "Flag"},
                {"TP_1", "45.5", "S", "7.25", "W", "-12", "Dead Sea", "Flag"},
                {"GOAL", "46.2", "N", "7.7", "E", "480", "", "Flag"},
            }));
  // Written again, the file is the same but for the symbols.
  std::string again = CompeGpsRteBytes(grid, result.name);
  EXPECT_EQ(again.substr(0, kHead.size()), kHead);
  // The TP_1 line carries no symbol, so the second write must give it byte for byte as the first.
  EXPECT_NE(again.find("W  TP_1 A 45.5\xBAS 7.25\xBAW 01-MAR-00 00:00:00 -12.000000 Dead Sea\n"),
            std::string::npos);
}

TEST(CompeGpsRte, DegreeSignsInPointNamesReadBack) {
  // A degree sign in a name (Latin-1 0xBA or UTF-8 "\xC2\xBA") is written as "_", like a
  // blank: the reader takes the first degree sign of a point line for the latitude's.
  const StringGrid route = test::RouteGridOf({
      {"1\xBA", "46.100000", "N", "07.600000", "E", "1200", "Start \xBA", "A"},
      {"2\xC2\xBA", "45.5", "S", "7.25", "W", "-12", "", " "},
      {"\xBA"
       "A B\xBA",
       "01.000000", "N", "02.000000", "E", "3", "c", ""},
  });
  const std::string bytes = CompeGpsRteBytes(route, "Degrees");
  for (const char* line : {"\nW  1_ A 46.100000\xBAN 07.600000\xBA"
                           "E 01-MAR-00",
                           "\nW  2_ A 45.5\xBAS 7.25\xBAW 01-MAR-00",
                           "\nW  _A_B_ A 01.000000\xBAN 02.000000\xBA"
                           "E 01-MAR-00"})
    EXPECT_NE(bytes.find(line), std::string::npos) << line;

  test::TempDir dir;
  const std::string path = dir.Path() + "/degrees.rte";
  SaveCompeGpsRte(route, "Degrees", path);
  StringGrid grid;
  ScriptedPrompter prompter;
  const RouteImportResult result = LoadCompeGpsRte(path, grid, prompter);
  EXPECT_EQ(result.name, "Degrees");
  EXPECT_EQ(result.added, 3);
  // The comment "Start º" keeps its degree sign, since only the name is rewritten. The third
  // latitude "01.000000" reads back as "1".
  EXPECT_EQ(test::GridDataRows(grid),
            Numbered({
                {"1_", "46.1", "N", "7.6", "E", "1200", "Start \xBA", "Flag"},
                {"2_", "45.5", "S", "7.25", "W", "-12", "", "Flag"},
                {"_A_B_", "1", "N", "2", "E", "3", "c", "Flag"},
            }));
}

TEST(CompeGpsRte, NamesKeepTheirLettersAndWriteDegreeSignsAsUnderscores) {
  // A 0xBA inside a UTF-8 letter is no degree sign: the letter is written as it is, and the
  // reader finds the latitude after the name all the same.
  for (const test::CompeGpsNameCase& c : test::CompeGpsNameCases()) {
    SCOPED_TRACE(c.what);
    const StringGrid route = test::RouteGridOf({
        {c.name, "45.5", "S", "7.25", "W", "-12", "c \xBA", "A"},
        {"Y", "1", "N", "2", "E", "3", "", ""},
    });
    const std::string bytes = CompeGpsRteBytes(route, "Letters");
    EXPECT_NE(bytes.find("\nW  " + c.written + " A 45.5\xBAS 7.25\xBAW 01-MAR-00"),
              std::string::npos);
    const std::string written = test::FirstPointName(bytes);
    EXPECT_EQ(written, c.written);
    // When the given name is well-formed UTF-8, replacing degree signs must not break any of its
    // multi-byte letters.
    if (test::IsWellFormedUtf8(c.name)) {
      EXPECT_TRUE(test::IsWellFormedUtf8(written));
    }
    StringGrid grid;
    ScriptedPrompter prompter;
    // The written bytes are read straight back without a file; the second point has an empty
    // symbol cell and still reads back as Flag.
    const RouteImportResult result = ReadCompeGpsRte(bytes, grid, prompter);
    EXPECT_EQ(result.name, "Letters");
    EXPECT_EQ(test::GridDataRows(grid),
              Numbered({
                  {c.written, "45.5", "S", "7.25", "W", "-12", "c \xBA", "Flag"},
                  {"Y", "1", "N", "2", "E", "3", "", "Flag"},
              }));
  }
}

TEST(CompeGpsRte, RouteNameKeepsItsTrailingBlanksAsTheOwnFileDoes) {
  test::TempDir dir;
  const StringGrid route = test::RouteGridOf({kTask[0]});
  const std::string rte = dir.Path() + "/task.rte";
  SaveCompeGpsRte(route, "TASK ", rte);
  // The trailing blank of the route name is written into the R line unchanged.
  EXPECT_NE(ReadWholeFile(rte).find("\nR  16711680,TASK ,1,-1\n"), std::string::npos);
  StringGrid grid;
  ScriptedPrompter prompter;
  EXPECT_EQ(LoadCompeGpsRte(rte, grid, prompter).name, "TASK ");
  const std::string kxr = dir.Path() + "/task.kxr";
  SaveRouteFile(route, "TASK ", kxr);
  // The own file keeps the same trailing blank; the grid already holds a route, which the loader
  // replaces.
  EXPECT_EQ(LoadRouteFile(kxr, grid), "TASK ");
}

TEST(CompeGpsRte, LinesFromOtherTools) {
  struct Case {
    const char* what;
    std::string line;
    Row cells;  // 1 to 7
  } const cases[] = {
      {"a name with blanks",
       "W  MY POINT A 45.5\xBAS 7.25\xBAW 27-MAR-62 00:00:00 -12.4 a comment",
       {"MY POI", "45.5", "S", "7.25", "W", "-12", "a comment"}},
      {"three characters",
       "W  ABC A 1\xBAN 2\xBA"
       "E d t 3",
       {"ABC", "1", "N", "2", "E", "3", ""}},
      {"eight characters",
       " W  ABCDEFGH A 1.25\xBAN 2,5\xBA"
       "E d t 3.5 c",
       {"ABCDEF", "1.25", "N", "2.5", "E", "4", "c"}},
      {"altitude at the end of the line",
       "W  X A 1\xBAN 2\xBA"
       "E 01-MAR-00 00:00:00 1234",
       {"X", "1", "N", "2", "E", "1234", ""}},
      {"other date widths",
       "W  X A 1\xBAN 2\xBA"
       "E 1-MAR-2000 0:00 -0.5  two blanks",
       {"X", "1", "N", "2", "E", "0", " two blanks"}},
      {"a UTF-8 degree sign",
       "W  X A 1.5\xC2\xBAN 2\xC2\xBA"
       "E d t 7 c",
       {"X", "1.5", "N", "2", "E", "7", "c"}},
      {"blanks between the fields",
       "W   X   A   1\xBAN   2\xBA"
       "E   d   t   8   c",
       {"X", "1", "N", "2", "E", "8", "  c"}},
      {"a name with blanks and letters holding 0xBA (cut to 6 bytes)",
       "W  \xD0\xBA \xC3\xBA \xE4\xBA\xBA A 45.5\xBAS 7.25\xBAW d t 9 c",
       {"\xD0\xBA \xC3\xBA", "45.5", "S", "7.25", "W", "9", "c"}},
      {"letters holding 0xBA before a UTF-8 degree sign",
       "W  T\xC3\xBAnel A 46.5\xC2\xBAN 7\xC2\xBA"
       "E d t 5 c",
       {"T\xC3\xBAnel", "46.5", "N", "7", "E", "5", "c"}},
      {"a word with a degree sign but no latitude in the name",
       "W  A 1\xBA A 46.5\xBAN 7\xBA"
       "E d t 5 c",
       {"A 1\xBA", "46.5", "N", "7", "E", "5", "c"}},
  };
  // These lines show tolerant reading. Names are cut to six bytes ("MY POINT" to "MY POI"). A
  // comma decimal 2,5 reads as 2.5. Altitudes are rounded (3.5 to 4, -12.4 to -12, -0.5 to 0). One
  // blank after the altitude is dropped from the comment, and a blank before W is accepted.
  for (const Case& c : cases) {
    StringGrid grid;
    ScriptedPrompter prompter;
    // Each line follows the standard header, so exactly one point row is expected.
    ReadCompeGpsRte(kHead + c.line + "\n", grid, prompter);
    ASSERT_EQ(grid.RowCount(), 2) << c.what;
    Row got;
    // Columns 1 to 7 are the name, latitude, its hemisphere, longitude, its hemisphere, altitude
    // and comment.
    for (int col = 1; col <= 7; ++col) got.push_back(grid.Cell(col, 1));
    EXPECT_EQ(got, c.cells) << c.what;
  }
}

TEST(CompeGpsRte, RouteNameAndSymbolLines) {
  struct Case {
    const char* what;
    std::string text, name;
    std::vector<std::string> symbols;
  } const cases[] = {
      {"22 characters cut to 16",
       "R  16711680,  ABCDEFGHIJKLMNOPQRSTUV,1,-1\n",
       "ABCDEFGHIJKLMNOP",
       {}},
      {"the later name wins", "R  1,first,1\n R 1, second ,1\n", "second ", {}},
      {"leading blanks go, trailing blanks stay", "R  16711680,   TASK  ,1,-1\n", "TASK  ", {}},
      {"blanks count toward the 16 characters",
       "R  1,ABCDEFGHIJKLMN   XYZ,1\n",
       "ABCDEFGHIJKLMN  ",
       {}},
      {"no second comma", "R  16711680,Only name\n", "Only name", {}},
      {"no comma", "R  16711680\n", "", {}},
      {"w lines before any point change none",
       "w Waypoint\nW  A A 1\xBAN 2\xBA"
       "E d t 3\nW  B A 1\xBAN 2\xBA"
       "E d t 3\n w x\n",
       "",
       {"", "Flag"}},
      {"no point", "R  1,Lonely,1\n", "Lonely", {""}},
  };
  for (const Case& c : cases) {
    StringGrid grid;
    ScriptedPrompter prompter;
    const RouteImportResult result = ReadCompeGpsRte(kHead + c.text, grid, prompter);
    EXPECT_EQ(result.name, c.name) << c.what;
    // An empty symbol list skips the grid check. The single empty entry of "no point" checks the
    // one empty row left when the file holds no point.
    if (c.symbols.empty()) continue;
    ASSERT_EQ(grid.RowCount(), static_cast<int>(c.symbols.size()) + 1) << c.what;
    for (std::size_t i = 0; i < c.symbols.size(); ++i)
      EXPECT_EQ(grid.Cell(rtcol::kSymbol, static_cast<int>(i) + 1), c.symbols[i]) << c.what;
  }
}

TEST(CompeGpsRte, ImportQuestionWheneverTheRouteHoldsANamedPoint) {
  const std::string file = kHead +
                           "R  1,File route,1\nW  F1 A 1\xBAN 2\xBA"
                           "E d t 3\nw\n" +
                           "W  F2 A 4\xBAS 5\xBAW d t 6\n";
  const std::string noPoint = kHead + "R  1,Empty,1\n";
  // F1 is followed by a w line and so gets the Flag symbol; F2 has none, and its symbol stays
  // empty.
  const Row f1 = {"F1", "1", "N", "2", "E", "3", "", "Flag"};
  const Row f2 = {"F2", "4", "S", "5", "W", "6", ""};
  const Row c1 = {"CUR1", "10", "N", "20", "E", "30"};
  const Row c2 = {"CUR2", "11", "N", "21", "E", "31"};
  StringGrid emptyRoute;
  InitRouteGrid(emptyRoute);
  // A point followed by an empty row; when appending, that empty last row gives way to the file's
  // points instead of staying between them.
  StringGrid placeholderAfter = test::RouteGridOf({c1, {}});
  struct Case {
    const char* what;
    StringGrid grid;
    std::string file;
    std::deque<bool> answers;
    std::vector<Row> rows;  // expected data rows, numbered here
    bool appended;
  } cases[] = {
      {"empty route: no question", emptyRoute, file, {}, {f1, f2}, false},
      {"cleared grid: no question", StringGrid(), file, {}, {f1, f2}, false},
      {"one point, No", test::RouteGridOf({c1}), file, {false}, {f1, f2}, false},
      {"one point, Yes", test::RouteGridOf({c1}), file, {true}, {c1, f1, f2}, true},
      {"two points, Yes", test::RouteGridOf({c1, c2}), file, {true}, {c1, c2, f1, f2}, true},
      {"an empty last row gives way", placeholderAfter, file, {true}, {c1, f1, f2}, true},
      {"one point, a file without points, No",
       test::RouteGridOf({c1}),
       noPoint,
       {false},
       {{}},
       false},
      {"one point, a file without points, Yes",
       test::RouteGridOf({c1}),
       noPoint,
       {true},
       {c1},
       true},
  };
  for (Case& c : cases) {
    // The prompter answers from the queue in order. Every case expects as many questions as it
    // queued answers: one whenever the grid holds a named point, even if the file has no point.
    ScriptedPrompter prompter(c.answers);
    const RouteImportResult result = ReadCompeGpsRte(c.file, c.grid, prompter);
    EXPECT_EQ(prompter.questions.size(), c.answers.size()) << c.what;
    for (const std::string& q : prompter.questions)
      EXPECT_EQ(q,
                "Current waypoints list contains one or more waypoints. Do you want import the "
                "file into current list?");
    EXPECT_EQ(result.appended, c.appended) << c.what;
    EXPECT_EQ(test::GridCells(c.grid)[0], kTitles) << c.what;
    EXPECT_EQ(test::GridDataRows(c.grid), Numbered(c.rows)) << c.what;
  }
}

TEST(CompeGpsRte, RefusedFilesNameTheLineAndChangeNothing) {
  const std::string ok =
      "W  OK A 1\xBAN 2\xBA"
      "E d t 3 c\n";
  struct Case {
    const char* what;
    std::string text, message;
  } const cases[] = {
      {"no WGS 84 line", "U  1\n" + ok, "The coordinate fields are not valid."},
      {"a GPSDump file", "$FormatGEO\nABC       N 45 30 00.00    W 007 15 00.00  1200  c\n",
       "The coordinate fields are not valid."},
      {"UTM", "G  WGS 84\nU  0\n" + ok, "line 2: the coordinates are not latitude and longitude"},
      {"UTM behind a blank", "G  WGS 84\n U   2 \n" + ok, "line 2:"},
      {"late bad latitude",
       kHead + ok + ok +
           "W  BAD A x\xBAN 2\xBA"
           "E d t 3\n",
       "CompeGPS route file, line 5: the latitude"},
      {"no degree sign", kHead + "W  BAD A 1.0N 2.0E d t 5 c\n", "line 3: no latitude"},
      {"0xBA only inside letters", kHead + "W  T\xC3\xBAn \xD0\xBA A 1.0N 2.0E d t 5 c\n",
       "line 3: no latitude"},
      {"hemisphere X",
       kHead + "W  BAD A 1.0\xBAX 2.0\xBA"
               "E d t 5 c\n",
       "line 3: the latitude's hemisphere"},
      {"longitude hemisphere", kHead + "W  BAD A 1.0\xBAN 2.0\xBAN d t 5 c\n",
       "line 3: the longitude's"},
      {"latitude over 90",
       kHead + "W  BAD A 90.5\xBAN 2.0\xBA"
               "E d t 5 c\n",
       "line 3: the latitude"},
      {"no name",
       kHead + "W  A 1\xBAN 2\xBA"
               "E d t 5\n",
       "line 3: not a waypoint line"},
      {"no format letter",
       kHead + "W 1\xBAN 2\xBA"
               "E d t 5\n",
       "line 3: not a waypoint line"},
      {"no altitude",
       kHead + "W  X A 1\xBAN 2\xBA"
               "E d t\n",
       "line 3: the date, time or altitude"},
      {"altitude not a number",
       kHead + "W  X A 1\xBAN 2\xBA"
               "E d t abc\n",
       "line 3: the altitude"},
      {"name only", kHead + "W  NAME\n", "line 3"},
  };
  const StringGrid before = test::RouteGridOf(kTask);
  for (const Case& c : cases) {
    StringGrid grid = before;
    ScriptedPrompter prompter;  // no answer queued: a question would throw
    try {
      ReadCompeGpsRte(c.text, grid, prompter);
      ADD_FAILURE() << c.what << ": read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
    EXPECT_EQ(test::GridCells(grid), test::GridCells(before)) << c.what;
    // The grid holds named points, yet a refused file must be rejected without any import
    // question.
    EXPECT_TRUE(prompter.questions.empty()) << c.what;
  }
}

TEST(CompeGpsRte, WriterRefusesRowsItCannotWrite) {
  struct Case {
    const char* what;
    Row row;
    std::string message;
  } const cases[] = {
      {"no name", {"", "1", "N", "2", "E", "3"}, "Waypoint 2 has no name"},
      {"latitude not a number",
       {"X", "1x", "N", "2", "E", "3"},
       "Waypoint 2 (\"X\"): the latitude"},
      {"letter", {"X", "1", "Q", "2", "E", "3"}, "hemisphere"},
      {"altitude", {"X", "1", "N", "2", "E", "3.5"}, "the altitude"},
  };
  for (const Case& c : cases) {
    try {
      // The bad row follows a good one, so the messages call it waypoint 2, and the whole write
      // throws. An altitude of 3.5 is refused rather than rounded.
      CompeGpsRteBytes(test::RouteGridOf({kTask[0], c.row}), "N");
      ADD_FAILURE() << c.what;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace sky
