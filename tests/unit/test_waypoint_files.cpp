// Waypoint files: the own .kxt file, CompeGPS and GPSDump .wpt files, the
// .wpt format detection, the import question and the 186 limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/StringGrid.h"
#include "data/WaypointGrid.h"
#include "formats/CompeGpsWpt.h"
#include "formats/GpsDumpWpt.h"
#include "formats/WaypointFile.h"
#include "formats/WaypointKml.h"
#include "formats/WaypointRows.h"
#include "formats/WptFormat.h"
#include "tests/support/CompeGpsNameCases.h"
#include "tests/support/NumberText.h"
#include "tests/support/RealFiles.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using test::ScriptedPrompter;
using Row = std::vector<std::string>;

// Tests reading and writing a waypoint list, held as an eleven-column StringGrid with a title row,
// through three formats: the own .kxt file and CompeGPS and GPSDump .wpt files, plus KML where
// saves are refused. Helpers write file text by hand from Wp records, fill grids as the list tab
// would, and turn grids into rows of cells so whole lists compare at once. Formats() bundles each
// format's text builder, reader and writer, so one loop covers all three. Readers take a
// ScriptedPrompter whose queued answers drive the append-or-replace question and which records
// questions and warnings. Further tests cover line ends, the 186 limit, sort order, refused files
// and saves, and .wpt format detection; kRealDir points at the real sample files.
const std::string kRealDir = SKYBENCH_TESTDATA_DIR;

// Every cell of every row, titles included.
std::vector<Row> Cells(const StringGrid& grid) {
  std::vector<Row> rows;
  for (int r = 0; r < grid.RowCount(); ++r) {
    Row row;
    // Cell takes the column first and the row second, the order every call in this file keeps.
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
    rows.push_back(row);
  }
  return rows;
}

// Cells of one column from row 1 down, skipping the titles, so the result has RowCount() - 1
// entries; a grid that holds only titles gives an empty vector.
std::vector<std::string> Column(const StringGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r < grid.RowCount(); ++r) cells.push_back(grid.Cell(col, r));
  return cells;
}

// One waypoint as a test writes it into a file by hand.
struct Wp {
  std::string name;
  // Degrees, minutes and seconds are kept apart because the GPSDump builder prints each in its own
  // fixed columns; the hemisphere letter carries the sign of a position, while the altitude keeps
  // its own sign.
  int latDeg, latMin;
  double latSec;
  char latHemi;
  int lonDeg, lonMin;
  double lonSec;
  char lonHemi;
  int alt;
  std::string comment;

  // Decimal degrees as the readers store them: 45°30'0" gives 45 + 30/60 = 45.5, and 33°51'25.02"
  // gives 33 + 0.85 + 0.00695 = 33.85695.
  double Lat() const { return latDeg + latMin / 60.0 + latSec / 3600.0; }
  double Lon() const { return lonDeg + lonMin / 60.0 + lonSec / 3600.0; }
};

// Coordinates as the readers put them in a cell: six decimals, as in "45.500000".
std::string Fixed6(double v) { return test::FixedText(v, 6, 9); }

// The grid cells a reader should make of a waypoint (number cell left out).
Row ExpectedCells(const Wp& w) {
  // Cells in grid order after the number: name, latitude, its hemisphere, longitude, its
  // hemisphere, altitude, comment, kind, radius and near. The last three are what every reader
  // here gives an imported waypoint: a one-blank kind, 400 and 100.
  return {w.name,
          Fixed6(w.Lat()),
          std::string(1, w.latHemi),
          Fixed6(w.Lon()),
          std::string(1, w.lonHemi),
          std::to_string(w.alt),
          w.comment,
          " ",
          "400",
          "100"};
}

std::string CompeGpsText(const std::vector<Wp>& wps) {
  std::string out = "G  WGS 84\nU  1\n";
  for (const Wp& w : wps) {
    // The comment runs to the end of the line, so a comment holding blanks, such as "two words",
    // reads back whole.
    out += "W  " + w.name + " A " + Fixed6(w.Lat()) + "\xBA" + w.latHemi + " " + Fixed6(w.Lon()) +
           "\xBA" + w.lonHemi + " 27-MAR-62 00:00:00 " + std::to_string(w.alt) + ".000000 " +
           w.comment + "\n";
    // The lowercase w line after each waypoint is not a waypoint: a file holding only such a line
    // is refused with "no waypoints".
    out += "w Waypoint,0,0.0,16777215,255,1,7,,0.0\n";
  }
  return out;
}

std::string GpsDumpText(const std::vector<Wp>& wps) {
  // "$FormatGEO" is the marker DetectWptFormat looks for; the hand-written lines end in CR LF,
  // while the writer test shows the writer uses LF alone.
  std::string out = "$FormatGEO\r\n";
  for (const Wp& w : wps) {
    char buf[256];
    // Columns as in the writer test: name padded or cut to 6, hemisphere at 11, degrees, minutes
    // and seconds at 13, 16 and 19, longitude hemisphere at 28, its fields at 30, 34 and 37,
    // altitude right-aligned in 42-47, comment from 50. "%-6.6s" turns "A" into "A     " and
    // "LONGNAME" into "LONGNA"; altitudes from -32768 to 32767 fit the six columns.
    std::snprintf(buf, sizeof buf, "%-6.6s    %c %02d %02d %s    %c %03d %02d %s%6d  %s\r\n",
                  w.name.c_str(), w.latHemi, w.latDeg, w.latMin,
                  test::FixedText(w.latSec, 2, 5).c_str(), w.lonHemi, w.lonDeg, w.lonMin,
                  test::FixedText(w.lonSec, 2, 5).c_str(), w.alt, w.comment.c_str());
    out += buf;
  }
  return out;
}

std::string KxtText(const std::vector<Wp>& wps) {
  // Column-major: the column count 11, then the row count with the title row included, then each
  // column's cells from top to bottom, one per line. For n waypoints that is 2 + 11 * (n + 1)
  // lines, so 24 lines for one waypoint.
  const int rows = static_cast<int>(wps.size()) + 1;
  std::string out = "11\n" + std::to_string(rows) + "\n";
  for (int c = 0; c < 11; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (r == 0) {
        // The title row is stored as blanks rather than titles: two blanks in the number column,
        // one blank in the kind column and empty lines elsewhere, as the writer test shows
        // SaveWaypointFile writes them.
        out += c == 0 ? "  " : c == 8 ? " " : "";
      } else if (c == 0) {
        out += std::to_string(r);
      } else {
        // ExpectedCells leaves out the number cell, so grid column c takes index c - 1.
        out += ExpectedCells(wps[r - 1])[c - 1];
      }
      out += "\n";
    }
  }
  return out;
}

std::vector<Wp> Numbered(int count, const std::string& prefix) {
  std::vector<Wp> wps;
  for (int i = 0; i < count; ++i) {
    // Six characters, as a GPSDump line holds them.
    char name[16];
    // "%0*d" pads the index with zeros to fill the six characters the prefix leaves: prefix "F"
    // and i = 7 give "F00007", prefix "KEEP" leaves two digits, as in "KEEP03". The zero padding
    // makes name order equal index order, so the sorting readers keep the list as built.
    std::snprintf(name, sizeof name, "%s%0*d", prefix.c_str(), static_cast<int>(6 - prefix.size()),
                  i);
    // Minutes i % 60 and 59 - i % 60 stay within 0..59, and seconds of 1.5 and 30.25 are whole
    // hundredths, so a GPSDump round trip is exact. The altitude 100 + i and the comment "wp i"
    // make each row distinct.
    wps.push_back({name, 45, i % 60, 1.5, 'N', 7, 59 - i % 60, 30.25, 'E', 100 + i,
                   "wp " + std::to_string(i)});
  }
  return wps;
}

// A list built cell by cell, as the tab would hold it.
StringGrid ListOf(const std::vector<Wp>& wps) {
  StringGrid grid;
  // InitWaypointGrid sets up the columns and the title row; the row count is then waypoints + 1 so
  // that row 1 holds the first waypoint.
  InitWaypointGrid(grid);
  grid.SetRowCount(static_cast<int>(wps.size()) + 1);
  for (std::size_t i = 0; i < wps.size(); ++i) {
    const Row cells = ExpectedCells(wps[i]);
    const int row = static_cast<int>(i) + 1;
    grid.SetCell(0, row, std::to_string(row));
    for (int c = 1; c < 11; ++c) grid.SetCell(c, row, cells[c - 1]);
  }
  // An empty list still keeps one placeholder row under the titles (row count 2). The import test
  // treats it as an empty list, and the save test expects kEmptyWaypointListMessage for it.
  if (wps.empty()) grid.SetRowCount(2);
  return grid;
}

// One format under test: a name for traces, the builder of hand-written text, the reader that
// imports text into a grid through a Prompter, and the writer that returns the file's bytes for a
// grid.
struct Format {
  const char* name;
  std::function<std::string(const std::vector<Wp>&)> text;
  std::function<WaypointImportResult(std::string_view, StringGrid&, Prompter&)> read;
  std::function<std::string(StringGrid&)> write;
  bool sorts;
};

const std::vector<Format>& Formats() {
  // A function-local static built on first use, so every test loops over the same three entries in
  // the same order.
  static const std::vector<Format> formats = {
      {"CompeGPS", CompeGpsText, ReadCompeGpsWpt, [](StringGrid& g) { return CompeGpsWptBytes(g); },
       false},
      {"GPSDump", GpsDumpText, ReadGpsDumpWpt, [](StringGrid& g) { return GpsDumpWptBytes(g); },
       true},
      {"Kestrix", KxtText, ReadWaypointFile, [](StringGrid& g) { return WaypointFileBytes(g); },
       true},
  };
  return formats;
}

// The expected rows of a list made of these waypoints, numbered 1, 2, ...
std::vector<Row> ExpectedRows(const std::vector<Wp>& wps) {
  std::vector<Row> rows;
  for (std::size_t i = 0; i < wps.size(); ++i) {
    Row row = ExpectedCells(wps[i]);
    // The number goes in front as "1", "2", ..., matching grid row 1 under the titles; the readers
    // renumber, as the sort test shows.
    row.insert(row.begin(), std::to_string(i + 1));
    rows.push_back(row);
  }
  return rows;
}

std::vector<Row> DataRows(const StringGrid& grid) {
  std::vector<Row> rows = Cells(grid);
  // Drops row 0, the titles, leaving the waypoints in grid order.
  rows.erase(rows.begin());
  return rows;
}

// ---------------------------------------------------------------------------
// The real files.

struct GpxWaypoint {
  double lat, lon, ele;
  std::string name, cmt;
};

// The waypoints of the accompanying GPX file, read with a regular expression.
std::vector<GpxWaypoint> ReadGpx(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  // The pattern needs the lat and lon attributes in that order, then ele, name and cmt with only
  // white space between them. A waypoint laid out otherwise is not matched, and the test's check
  // for 24 waypoints would then fail.
  static const std::regex wpt(
      "<wpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>\\s*<name>([^<]*)</"
      "name>\\s*<cmt>([^<]*)</cmt>");
  std::vector<GpxWaypoint> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), wpt); it != std::sregex_iterator();
       ++it) {
    const auto& m = *it;
    out.push_back({sky::test::ParseDouble(m[1]), sky::test::ParseDouble(m[2]),
                   sky::test::ParseDouble(m[3]), m[4], m[5]});
  }
  return out;
}

TEST(WaypointFiles, RealCompeGpsFileGivesTheNamesPositionsAndAltitudesOfItsGpx) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const std::string bytes = ReadWholeFile(kRealDir + "/compegps/compegps.wpt");
  const std::vector<GpxWaypoint> gpx = ReadGpx(kRealDir + "/compegps/compegps-wpt.expected.gpx");
  ASSERT_EQ(gpx.size(), 24u);
  EXPECT_EQ(DetectWptFormat(bytes), WptFormat::kCompeGps);

  StringGrid grid;
  InitWaypointGrid(grid);
  ScriptedPrompter prompter;
  // The list holds only titles, so nothing is asked, appended stays false and all 24 rows come in
  // file order.
  const WaypointImportResult result = ReadCompeGpsWpt(bytes, grid, prompter);
  EXPECT_EQ(result.added, 24);
  EXPECT_FALSE(result.appended);
  EXPECT_FALSE(result.limitReached);
  EXPECT_TRUE(prompter.questions.empty());
  EXPECT_TRUE(prompter.warnings.empty());
  ASSERT_EQ(grid.RowCount(), 25);
  // Two or three digits before the point and exactly six after, so a one-digit degree value must
  // come zero-padded.
  const std::regex sixDecimals("[0-9]{2,3}\\.[0-9]{6}");
  for (int r = 1; r < grid.RowCount(); ++r) {
    const GpxWaypoint& w = gpx[r - 1];  // file order is kept
    SCOPED_TRACE(w.name);
    EXPECT_EQ(grid.Cell(wpcol::kNumber, r), std::to_string(r));
    EXPECT_EQ(grid.Cell(wpcol::kName, r), w.name);
    EXPECT_TRUE(std::regex_match(grid.Cell(wpcol::kLat, r), sixDecimals));
    EXPECT_TRUE(std::regex_match(grid.Cell(wpcol::kLon, r), sixDecimals));
    // The cell is rounded to six decimals, so it may differ from the GPX value by half a unit in
    // the sixth place; 1e-9 allows for binary rounding of the parsed numbers.
    EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(wpcol::kLat, r)), w.lat, 0.5e-6 + 1e-9);
    EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(wpcol::kLon, r)), w.lon, 0.5e-6 + 1e-9);
    EXPECT_EQ(grid.Cell(wpcol::kLatHemisphere, r), "N");
    EXPECT_EQ(grid.Cell(wpcol::kLonHemisphere, r), "E");
    // std::nearbyint rounds halves to even in the default rounding mode, which is the rounding the
    // CompeGPS line tests expect: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(grid.Cell(wpcol::kAlt, r), std::to_string(static_cast<long>(std::nearbyint(w.ele))));
    EXPECT_EQ(grid.Cell(wpcol::kComment, r), w.cmt);
    EXPECT_EQ(grid.Cell(wpcol::kKind, r), " ");
    EXPECT_EQ(grid.Cell(wpcol::kRadius, r), "400");
    EXPECT_EQ(grid.Cell(wpcol::kNear, r), "100");
  }
  EXPECT_EQ(grid.Cell(wpcol::kAlt, 10), "347");  // 346.9
  EXPECT_EQ(grid.Cell(wpcol::kAlt, 15), "252");  // 252.3

  // Written back in each own or exchange format and read again: the same list
  // (the names are already in order, so the sorting readers keep it).
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    // Each format writes the imported grid and reads it into a fresh grid. Because the names
    // already sort in file order, the sorting readers give the same row order.
    const std::string written = f.write(grid);
    StringGrid again;
    ScriptedPrompter quiet;
    f.read(written, again, quiet);
    if (std::string(f.name) == "GPSDump") {
      // A GPSDump line holds hundredths of a second: the positions come back
      // within that, everything else exactly.
      ASSERT_EQ(again.RowCount(), grid.RowCount());
      for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c : {wpcol::kLat, wpcol::kLon}) {
          // The tolerance is half a hundredth of a second in degrees (0.005 / 3600, about 1.39e-6)
          // plus half a unit of the sixth decimal for the rounding of the cell.
          EXPECT_NEAR(sky::test::ParseDouble(again.Cell(c, r)),
                      sky::test::ParseDouble(grid.Cell(c, r)), 0.005 / 3600 + 0.5e-6);
          // Copying the original coordinates back lets the whole-grid comparison below check every
          // other cell exactly.
          again.SetCell(c, r, grid.Cell(c, r));
        }
      }
    }
    EXPECT_EQ(Cells(again), Cells(grid));
  }
}

TEST(WaypointFiles, RealGpsDumpFileGivesItsFiveWaypoints) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const std::string bytes = ReadWholeFile(kRealDir + "/formatgeo/waypoints_geo.wpt");
  EXPECT_EQ(DetectWptFormat(bytes), WptFormat::kGpsDump);
  StringGrid grid;
  InitWaypointGrid(grid);
  ScriptedPrompter prompter;
  // Five waypoints, each with a name cut to six columns, such as "Aconca" and "Red Sq" with its
  // inner blank. Longitudes come as "07.706117" with two digits or "122.478333" with three.
  EXPECT_EQ(ReadGpsDumpWpt(bytes, grid, prompter).added, 5);
  // Worked out by hand from the file's columns: degrees + minutes / 60 +
  // seconds / 3600 to six decimals; the names are columns 1-6.
  const std::vector<Row> expected = {
      {"1", "Aconca", "32.653333", "S", "70.011667", "W", "6962", "Aconcagua", " ", "400", "100"},
      {"2", "Bergne", "51.051950", "N", "07.706117", "E", "488", "Bergneustadt [A]", " ", "400",
       "100"},
      {"3", "Golden", "37.817500", "N", "122.478333", "W", "227", "Golden Gate Bridge", " ", "400",
       "100"},
      {"4", "Red Sq", "55.754167", "N", "37.620000", "E", "123", "Red Square", " ", "400", "100"},
      {"5", "Sydney", "33.856950", "S", "151.215267", "E", "5", "Sydney Opera", " ", "400", "100"},
  };
  EXPECT_EQ(DataRows(grid), expected);
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    // A copy per format, so the CompeGPS rename below does not reach the grids of the other
    // formats.
    StringGrid copy = grid;
    if (std::string(f.name) == "CompeGPS") {
      // A CompeGPS name is one word: "Red Sq" is written as "Red_Sq".
      copy.SetCell(wpcol::kName, 4, "Red_Sq");
    }
    const std::string written = f.write(copy);
    StringGrid again;
    ScriptedPrompter quiet;
    f.read(written, again, quiet);
    EXPECT_EQ(Cells(again), Cells(copy));
  }
}

// ---------------------------------------------------------------------------
// Round trips of hand-made lists through every format.

TEST(WaypointFiles, EveryFormatReadsBackWhatItWrote) {
  // Sorted by name, positions on whole hundredths of a second (what a GPSDump
  // line holds), both hemispheres of each axis, negative and zero altitudes,
  // empty and blank-led comments.
  const std::vector<Wp> wps = {
      {"ALPHA1", 45, 30, 0.0, 'N', 7, 15, 0.0, 'W', 1200, "Take-off & landing <1>"},
      {"BRAVO2", 0, 0, 0.0, 'S', 0, 0, 0.0, 'E', 0, ""},
      {"CHARLI", 33, 51, 25.02, 'S', 151, 12, 54.96, 'E', -12, "  two blanks before"},
      {"DELTA4", 89, 59, 59.99, 'N', 179, 59, 59.99, 'W', 32767, "x"},
      {"ECHO55", 12, 0, 36.0, 'N', 0, 1, 0.01, 'E', -32768, "\xE9t\xE9 caf\xC3\xA9"},
  };
  // A fresh ListOf for each format, because the writers take the grid by non-const reference and
  // the Kestrix writer test shows that a save changes cells, turning an empty kind into one blank.
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    StringGrid grid = ListOf(wps);
    const std::string written = f.write(grid);
    StringGrid again;
    ScriptedPrompter quiet;
    // DELTA4 tests a carry: 89°59'59.99" is 89.99999722, stored as "89.999997". The GPSDump writer
    // turns that back into 59' 59.99" (0.999997 * 3600 = 3599.9892 s), so the row still reads back
    // exact. The altitudes 32767 and -32768 just fit the GPSDump field.
    EXPECT_EQ(f.read(written, again, quiet).added, 5);
    EXPECT_EQ(DataRows(again), ExpectedRows(wps));
    // Reading into a default grid with no columns still gives the list's own title row.
    EXPECT_EQ(Cells(again)[0], Cells(grid)[0]);  // the titles of an empty list
  }
}

TEST(WaypointFiles, HandWrittenFilesOfEachFormatRead) {
  const std::vector<Wp> wps = {
      {"ALPHA1", 45, 30, 0.0, 'N', 7, 15, 0.0, 'W', 1200, "Take-off"},
      {"BRAVO2", 46, 1, 46.16, 'S', 11, 49, 33.16, 'E', -5, "two words"},
  };
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    StringGrid grid;
    ScriptedPrompter prompter;
    // Each reader must turn the hand-written text of its format into the expected cells. BRAVO2's
    // 46°1'46.16" becomes 46 + 0.0166667 + 0.0128222, or "46.029489".
    f.read(f.text(wps), grid, prompter);
    EXPECT_EQ(DataRows(grid), ExpectedRows(wps));
  }
}

TEST(WaypointFiles, LineEndsMayBeCrLfLfOrCrAfterAnOptionalByteOrderMark) {
  const std::vector<Wp> wps = Numbered(3, "LE");
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.name);
    std::string lf;
    // Removing every CR turns GPSDump's CR LF text into the LF base from which the other variants
    // are built.
    for (char c : f.text(wps))
      if (c != '\r') lf += c;
    std::string crlf, cr;
    for (char c : lf) {
      crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
      // Each LF becomes a CR LF pair in one variant and a lone CR in the other.
      cr += c == '\n' ? '\r' : c;
    }
    // Four texts per format: LF, CR LF, CR alone, and CR LF after a UTF-8 byte order mark; all
    // must give the same three rows.
    for (const std::string& text : {lf, crlf, cr, "\xEF\xBB\xBF" + crlf}) {
      StringGrid grid;
      ScriptedPrompter prompter;
      f.read(text, grid, prompter);
      EXPECT_EQ(DataRows(grid), ExpectedRows(wps));
    }
  }
}

// ---------------------------------------------------------------------------
// The import question and the limit.

TEST(WaypointFiles, ImportQuestionYesAppendsNoReplacesAndAnEmptyListIsNotAsked) {
  // Whole degrees with zero minutes and seconds give exact values in every format.
  const std::vector<Wp> current = {{"OLD001", 1, 0, 0, 'N', 2, 0, 0, 'E', 10, "old"},
                                   {"OLD002", 3, 0, 0, 'N', 4, 0, 0, 'E', 20, ""}};
  // Named to sort after the current ones, so every format gives one order.
  const std::vector<Wp> file = {{"ZNEW01", 5, 0, 0, 'S', 6, 0, 0, 'W', 30, "new"}};
  std::vector<Wp> both = current;
  both.insert(both.end(), file.begin(), file.end());
  const std::vector<Wp> oneNamed = {current[0]};

  // list is a factory, so each format and case starts from a fresh grid. answers are queued into
  // the prompter; asked, expect and appended are what the import must do with them.
  struct Case {
    const char* what;
    std::function<StringGrid()> list;
    std::deque<bool> answers;
    bool asked;
    std::vector<Wp> expect;
    bool appended;
  };
  // Three kinds of empty list (no columns, the placeholder row, the title row alone) all count as
  // empty: no question is asked and the file replaces the list.
  const std::vector<Case> cases = {
      {"never set up (no rows, no columns)",
       [] { return StringGrid(0, 0); },
       {},
       false,
       file,
       false},
      {"only the empty placeholder row", [] { return ListOf({}); }, {}, false, file, false},
      {"title row alone (after the last delete)",
       [] {
         StringGrid g = ListOf({});
         g.SetRowCount(1);
         return g;
       },
       {},
       false,
       file,
       false},
      {"one named waypoint, Yes",
       [&] { return ListOf(oneNamed); },
       {true},
       true,
       {current[0], file[0]},
       true},
      {"two waypoints, Yes", [&] { return ListOf(current); }, {true}, true, both, true},
      {"two waypoints, No", [&] { return ListOf(current); }, {false}, true, file, false},
  };
  for (const Format& f : Formats()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f.name) + ": " + c.what);
      StringGrid grid = c.list();
      // With no answers queued, any question would throw a logic_error (as the refusal test
      // notes), so an unexpected question fails the case.
      ScriptedPrompter prompter(c.answers);
      const WaypointImportResult result = f.read(f.text(file), grid, prompter);
      // At most one question per import, always the shared kWaypointImportQuestion text.
      EXPECT_EQ(prompter.questions, c.asked ? std::vector<std::string>{kWaypointImportQuestion}
                                            : std::vector<std::string>{});
      EXPECT_EQ(result.appended, c.appended);
      EXPECT_EQ(result.added, 1);
      EXPECT_TRUE(prompter.warnings.empty());
      // Yes appends after the current rows and numbers on, so OLD001, OLD002 and ZNEW01 become 1,
      // 2 and 3; No replaces the list with the file alone.
      EXPECT_EQ(DataRows(grid), ExpectedRows(c.expect));
      // The titles are always the list's own, even when the grid started with no columns at all.
      EXPECT_EQ(Cells(grid)[0], Cells(ListOf({}))[0]);
    }
  }
}

TEST(WaypointFiles, TheListStopsAt186WithOneWarning) {
  struct Case {
    const char* what;
    int current;
    int inFile;
    int expectAdded;
    bool warned;
  };
  // Room is 186 minus the current rows. 180 current and a file of 10 leave room for 6, so 6 are
  // added and a warning is given because 4 are dropped. A file of exactly 6 fills the list to 186
  // without a warning, and 186 current rows leave room for 0. A warning comes only when a waypoint
  // is left out.
  const std::vector<Case> cases = {
      {"200 into an empty list", 0, 200, 186, true},
      {"186 into an empty list", 0, 186, 186, false},
      {"180 and a file of 10, Yes", 180, 10, 6, true},
      {"180 and a file of 6, Yes", 180, 6, 6, false},
      {"186 and a file of 1, Yes", 186, 1, 0, true},
  };
  for (const Format& f : Formats()) {
    for (const Case& c : cases) {
      const std::string kind = f.name;
      // The own file refuses a file of more than 186 waypoints outright.
      if (kind == "Kestrix" && c.inFile > kMaxWaypoints) continue;
      SCOPED_TRACE(kind + ": " + c.what);
      const std::vector<Wp> current = Numbered(c.current, "A");
      const std::vector<Wp> file = Numbered(c.inFile, "F");
      StringGrid grid = ListOf(current);
      // A list of zero current rows is the placeholder list, which is not asked, so Yes is queued
      // only when rows exist.
      ScriptedPrompter prompter(c.current > 0 ? std::deque<bool>{true} : std::deque<bool>{});
      const WaypointImportResult result = f.read(f.text(file), grid, prompter);
      EXPECT_EQ(result.added, c.expectAdded);
      EXPECT_EQ(result.limitReached, c.warned);
      EXPECT_EQ(prompter.warnings, c.warned ? std::vector<std::string>{kWaypointsLimitMessage}
                                            : std::vector<std::string>{});
      std::vector<Wp> expect = current;
      // The first expectAdded waypoints of the file are kept, so the limit cuts the end of the
      // file and not its head.
      expect.insert(expect.end(), file.begin(), file.begin() + c.expectAdded);
      EXPECT_EQ(DataRows(grid), ExpectedRows(expect));  // "A..." names sort before "F..."
    }
  }
}

TEST(WaypointFiles, GpsDumpAndOwnFilesAreSortedCompeGpsKeepsTheFileOrder) {
  // The names mix case and length, and the comments record each waypoint's position in the file,
  // so the order of the comments shows where each row went.
  const std::vector<Wp> file = {{"B", 1, 0, 0, 'N', 1, 0, 0, 'E', 1, "1"},
                                {"a", 2, 0, 0, 'N', 2, 0, 0, 'E', 2, "2"},
                                {"A1", 3, 0, 0, 'N', 3, 0, 0, 'E', 3, "3"},
                                {"A", 4, 0, 0, 'N', 4, 0, 0, 'E', 4, "4"}};
  const auto comments = [](const StringGrid& g) { return Column(g, wpcol::kComment); };
  {
    StringGrid grid;
    ScriptedPrompter prompter;
    // CompeGPS rows keep the order of the file, case and length notwithstanding.
    ReadCompeGpsWpt(CompeGpsText(file), grid, prompter);
    EXPECT_EQ(Column(grid, wpcol::kName), (std::vector<std::string>{"B", "a", "A1", "A"}));
  }
  {
    // The own file sorts as the list's Sort does: A1, a, A, B (a and A keep
    // the order of their rows 2 and 4).
    StringGrid grid;
    ScriptedPrompter prompter;
    ReadWaypointFile(KxtText(file), grid, prompter);
    EXPECT_EQ(Column(grid, wpcol::kName), (std::vector<std::string>{"A1", "a", "A", "B"}));
    EXPECT_EQ(comments(grid), (std::vector<std::string>{"3", "2", "4", "1"}));
    // The number column is rewritten 1 to 4 after sorting, not carried over from the file.
    EXPECT_EQ(Column(grid, wpcol::kNumber), (std::vector<std::string>{"1", "2", "3", "4"}));
  }
  {
    // GPSDump names are six columns wide, blanks included: "A     " sorts
    // before "A1    ", and "a     " / "A     " keep their row order.
    StringGrid grid;
    ScriptedPrompter prompter;
    // The reader keeps the six-column names with their padding blanks, and the sort compares those
    // padded names.
    ReadGpsDumpWpt(GpsDumpText(file), grid, prompter);
    EXPECT_EQ(Column(grid, wpcol::kName),
              (std::vector<std::string>{"a     ", "A     ", "A1    ", "B     "}));
    EXPECT_EQ(comments(grid), (std::vector<std::string>{"2", "4", "3", "1"}));
  }
}

// ---------------------------------------------------------------------------
// What each format decides.

TEST(CompeGpsWpt, WaypointLines) {
  // Each case line is placed after this header and followed by a w line, so the parser sees a
  // whole file with one waypoint.
  const std::string head = "G  WGS 84\nU  1\n";
  struct Case {
    const char* what;
    std::string line;
    Row expect;  // name, lat, N/S, lon, E/W, alt, comment
  };
  // Each "\xBA" is closed with its own string literal before an "E" or another hex digit, because
  // a hex escape takes every hex digit that follows. The cases show what the reader accepts: comma
  // decimals (46,0294899313 gives 46.029490), halves rounded to even (2.5 to 2, 3.5 to 4, -0.5 to
  // 0), -12.6 giving -13, 179.9999999 rounding to 180.000000, and any date and time field.
  const std::vector<Case> cases = {
      {"as written by this program",
       "W  LAN052 A 45.500000\xBAS 07.250000\xBAW 01-MAR-00 00:00:00 1200.000000 A comment",
       {"LAN052", "45.500000", "S", "07.250000", "W", "1200", "A comment"}},
      {"altitude at the end of the line, no comment",
       "W  X A 1.0\xBAN 2.0\xBA"
       "E 01-MAR-00 00:00:00 1234",
       {"X", "01.000000", "N", "02.000000", "E", "1234", ""}},
      {"four-digit year",
       "W  Y A 1.0\xBAN 2.0\xBA"
       "E 27-MAR-2062 12:34:56 250.4 c",
       {"Y", "01.000000", "N", "02.000000", "E", "250", "c"}},
      {"negative altitude keeps its sign",
       "W  Z A 1.0\xBAN 2.0\xBA"
       "E 27-MAR-62 00:00:00 -12.6 c",
       {"Z", "01.000000", "N", "02.000000", "E", "-13", "c"}},
      {"a half rounds to even (down)",
       "W  H A 1.0\xBAN 2.0\xBA"
       "E d t 2.5 c",
       {"H", "01.000000", "N", "02.000000", "E", "2", "c"}},
      {"a half rounds to even (up)",
       "W  H A 1.0\xBAN 2.0\xBA"
       "E d t 3.5 c",
       {"H", "01.000000", "N", "02.000000", "E", "4", "c"}},
      {"a negative half rounds to even",
       "W  H A 1.0\xBAN 2.0\xBA"
       "E d t -0.5 c",
       {"H", "01.000000", "N", "02.000000", "E", "0", "c"}},
      {"line starting with a blank, comma decimals",
       " W  B A 46,0294899313\xBAN 11,8258790855\xBA"
       "E 27-MAR-62 00:00:00 1400,5  two blanks",
       {"B", "46.029490", "N", "11.825879", "E", "1400", " two blanks"}},
      {"UTF-8 degree sign",
       "W  U A 46.5\xC2\xBAN 179.9999999\xC2\xBAW d t 5 c",
       {"U", "46.500000", "N", "180.000000", "W", "5", "c"}},
      {"extra blanks between the fields",
       "W  N   A   10.5\xBAN   20.5\xBA"
       "E   d   t   7 c",
       {"N", "10.500000", "N", "20.500000", "E", "7", "c"}},
      {"letters holding 0xBA in the name",
       "W  T\xC3\xBAnel\xD0\xBA\xE4\xBA\xBA A 46.5\xBAN 7.5\xC2\xBA"
       "E d t 5 c\xC5\xBA",
       {"T\xC3\xBAnel\xD0\xBA\xE4\xBA\xBA", "46.500000", "N", "07.500000", "E", "5", "c\xC5\xBA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // ParseCompeGpsWpt returns the rows without a grid or a prompter, so the fields are checked
    // here before any import logic.
    const ParsedWaypoints parsed = ParseCompeGpsWpt(head + c.line + "\nw Waypoint,0\n");
    ASSERT_EQ(parsed.count, 1u);
    const WaypointRow& w = parsed.rows[0];
    // WaypointRow's fields are taken in the order of the expected rows: name, lat, N/S, lon, E/W,
    // alt, comment.
    const Row cells = {w.Name, w.Lat, w.LatHemi, w.Lon, w.LonHemi, w.Alt, w.Comment};
    EXPECT_EQ(cells, c.expect);
  }
}

TEST(CompeGpsWpt, WriterLinesAndNamesWithBlanks) {
  StringGrid grid = ListOf({{"LAN052", 45, 30, 0, 'S', 7, 15, 0, 'W', 1200, "A comment"}});
  // The writer trims the outer blanks and turns the inner one into "_", so " LA N " is written as
  // "LA_N".
  grid.SetCell(wpcol::kName, 1, " LA N ");  // from the instrument: padded with blanks
  grid.SetCell(wpcol::kComment, 1, "line\nbreak");
  // The line break in the comment is written as a blank, keeping the waypoint on one W line; the
  // writer's w line ("-1.0", trailing comma) differs from the one CompeGpsText builds.
  EXPECT_EQ(CompeGpsWptBytes(grid),
            "G  WGS 84\nU  1\n"
            "W  LA_N A 45.500000\xBAS 07.250000\xBAW 01-MAR-00 00:00:00 1200.000000 line break\n"
            "w Waypoint,0,-1.0,16777215,255,1,7,,0.0,\n");
  StringGrid again;
  ScriptedPrompter prompter;
  ReadCompeGpsWpt(CompeGpsWptBytes(grid), again, prompter);
  // The underscore stays an underscore on reading.
  EXPECT_EQ(again.Cell(wpcol::kName, 1), "LA_N");
  EXPECT_EQ(again.Cell(wpcol::kLat, 1), "45.500000");
}

TEST(CompeGpsWpt, CoordinatesWithAnExponentAreWrittenInPlainDecimals) {
  // A list edited elsewhere may hold "4.5e1": readers of the file take its digits one by one.
  StringGrid grid = ListOf({{"EXP", 45, 0, 0, 'N', 7, 0, 0, 'E', 100, ""}});
  // "4.5e1" is 45 and " 725E-2 " is 7.25 with blanks around it. The writer puts them as plain "45"
  // and "7.25", which the reader then stores as "45.000000" and "07.250000".
  grid.SetCell(wpcol::kLat, 1, "4.5e1");
  grid.SetCell(wpcol::kLon, 1, " 725E-2 ");
  const std::string bytes = CompeGpsWptBytes(grid);
  EXPECT_NE(bytes.find("W  EXP A 45\xBAN 7.25\xBA"
                       "E 01-MAR-00"),
            std::string::npos)
      << bytes;
  StringGrid again;
  ScriptedPrompter prompter;
  ReadCompeGpsWpt(bytes, again, prompter);
  EXPECT_EQ(again.Cell(wpcol::kLat, 1), "45.000000");
  EXPECT_EQ(again.Cell(wpcol::kLon, 1), "07.250000");
}

TEST(CompeGpsWpt, NamesKeepTheirLettersAndWriteDegreeSignsAsUnderscores) {
  // The degree sign marks the end of a latitude: in a name it is written as "_", like a blank,
  // whether it comes as the single Latin-1 byte or as UTF-8 "\xC2\xBA". A 0xBA inside a UTF-8
  // letter is no degree sign: the letter is written as it is and reads back.
  for (const test::CompeGpsNameCase& c : test::CompeGpsNameCases()) {
    SCOPED_TRACE(c.what);
    StringGrid grid = ListOf({{"X", 45, 30, 0, 'S', 7, 15, 0, 'W', 1200, "Deg \xBA here"},
                              {"Y", 1, 0, 0, 'N', 2, 0, 0, 'E', 5, ""}});
    grid.SetCell(wpcol::kName, 1, c.name);
    const std::string bytes = CompeGpsWptBytes(grid);
    // The leading "\n" anchors the match at the start of a W line, so the written name must be
    // followed directly by " A " and the latitude.
    EXPECT_NE(bytes.find("\nW  " + c.written + " A 45.500000\xBAS 07.250000\xBAW 01-MAR-00"),
              std::string::npos);
    const std::string written = test::FirstPointName(bytes);
    EXPECT_EQ(written, c.written);
    // A name that was well-formed UTF-8 must stay well-formed after degree signs become
    // underscores.
    if (test::IsWellFormedUtf8(c.name)) {
      EXPECT_TRUE(test::IsWellFormedUtf8(written));
    }
    StringGrid again;
    ScriptedPrompter prompter;
    // Two rows back, the second unchanged, shows that the first line's name did not run into its
    // coordinates or into the next line.
    ASSERT_EQ(ReadCompeGpsWpt(bytes, again, prompter).added, 2);
    EXPECT_EQ(DataRows(again), (std::vector<Row>{{"1", c.written, "45.500000", "S", "07.250000",
                                                  "W", "1200", "Deg \xBA here", " ", "400", "100"},
                                                 {"2", "Y", "01.000000", "N", "02.000000", "E", "5",
                                                  "", " ", "400", "100"}}));
  }
}

TEST(GpsDumpWpt, WriterColumnsAndSignedAltitude) {
  StringGrid grid = ListOf({{"ABC", 45, 30, 0, 'N', 7, 15, 0, 'W', -12345, "Hi there"},
                            {"LONGNAME", 7, 59, 59.999, 'S', 100, 0, 0, 'E', 5, ""}});
  // 7.999999 degrees is 59.99994 minutes, or 59' and 59.9964", which rounds to "60.00" with the
  // minutes left at 59. Reading back gives 7 + 59/60 + 60/3600 = 8, hence "08.000000".
  grid.SetCell(wpcol::kLat, 2, "07.999999");  // 59.9964 seconds: "60.00", no carry
  // Columns: 1-6 name, 11 N/S, 13-14, 16-17, 19-23, 28 E/W, 30-32, 34-35,
  // 37-41, 42-47 altitude, 50- comment.
  EXPECT_EQ(GpsDumpWptBytes(grid),
            "$FormatGEO\n"
            "ABC       N 45 30 00.00    W 007 15 00.00-12345  Hi there\n"
            "LONGNA    S 07 59 60.00    E 100 00 00.00     5  \n");
  StringGrid again;
  ScriptedPrompter prompter;
  ReadGpsDumpWpt(GpsDumpWptBytes(grid), again, prompter);
  // Names read back with the padding of their six columns, "ABC   " included.
  EXPECT_EQ(Column(again, wpcol::kName), (std::vector<std::string>{"ABC   ", "LONGNA"}));
  EXPECT_EQ(Column(again, wpcol::kAlt), (std::vector<std::string>{"-12345", "5"}));
  EXPECT_EQ(Column(again, wpcol::kLat), (std::vector<std::string>{"45.500000", "08.000000"}));
}

TEST(WaypointFile, WriterStoresTheTitleRowAsBlanksAndEmptyKindsAsOneBlank) {
  test::TempDir dir;
  StringGrid grid = ListOf({{"ONE", 1, 30, 0, 'N', 2, 15, 0, 'E', 7, "c"}});
  // An empty kind is stored as one blank, and the save puts that blank into the grid's cell too.
  grid.SetCell(wpcol::kKind, 1, "");
  const std::string path = dir.Path() + "/list.kxt";
  // The file sits inside a TempDir, so each run starts from a fresh directory.
  SaveWaypointFile(grid, path);
  // Column by column, row 0 first.
  EXPECT_EQ(ReadWholeFile(path),
            "11\n2\n"
            "  \n1\n"
            "\nONE\n"
            "\n01.500000\n"
            "\nN\n"
            "\n02.250000\n"
            "\nE\n"
            "\n7\n"
            "\nc\n"
            " \n \n"
            "\n400\n"
            "\n100\n");
  EXPECT_EQ(grid.Cell(wpcol::kKind, 1), " ");
  // The file holds blanks for the titles, yet the grid keeps its own title "Typ".
  EXPECT_EQ(grid.Cell(wpcol::kKind, 0), "Typ");  // the title stays
}

TEST(WaypointFile, LoadingAFileKeepsTheTitlesOfTheList) {
  std::string text = KxtText({{"ONE", 1, 30, 0, 'N', 2, 15, 0, 'E', 7, "c"}});
  // Whatever the file's title lines hold, the list keeps its own titles.
  text.replace(text.find("\n  \n"), 4, "\nXX\n");
  StringGrid grid;
  ScriptedPrompter prompter;
  ReadWaypointFile(text, grid, prompter);
  EXPECT_EQ(Cells(grid)[0], Cells(ListOf({}))[0]);
}

// ---------------------------------------------------------------------------
// Refused files: a message naming the line, the list untouched, nothing asked.

// The message with which the parser refuses the text; a failure when it
// parses.
std::string RefusalMessage(const std::function<ParsedWaypoints(std::string_view)>& parse,
                           const std::string& text) {
  // The parse is called only to see whether it throws; FileError's what() is the message the cases
  // look into.
  try {
    parse(text);
  } catch (const FileError& e) {
    return e.what();
  }
  // Reaching this line means the text parsed. That fails the current test, and the empty string
  // then fails the message check as well.
  ADD_FAILURE() << "parsed";
  return {};
}

TEST(WaypointFiles, RefusedFilesLeaveTheListAsItWas) {
  const std::string cg = "G  WGS 84\nU  1\n";
  const std::string good =
      "W  OK A 1.0\xBAN 2.0\xBA"
      "E d t 5 c\n";
  const std::string gdGood = "ABC       N 45 30 00.00    W 007 15 00.00  1200  c\n";
  const std::string kxtOne = KxtText({{"ONE", 1, 30, 0, 'N', 2, 15, 0, 'E', 7, "c"}});
  struct Case {
    const char* what;
    std::function<ParsedWaypoints(std::string_view)> parse;
    std::function<WaypointImportResult(std::string_view, StringGrid&, Prompter&)> read;
    std::string text;
    std::string message;  // part of the message
  };
  // Plain function names, turned into std::function when the cases are built.
  const auto C = ParseCompeGpsWpt;
  const auto G = ParseGpsDumpWpt;
  const auto K = ParseWaypointFile;
  // Dropping the last four bytes removes "100\n", the near cell, so the file ends one line before
  // the cell count needs.
  std::string kxtShort = kxtOne.substr(0, kxtOne.size() - 4);  // the last cell gone
  std::string kxtLong = kxtOne + "extra\n";
  // Row counts include the title row, so "188" means 187 waypoints, one over the limit. The "no
  // waypoints" Kestrix text has eleven title cells and no data row, and a blank line after
  // "$FormatGEO" is no waypoint either.
  const std::vector<Case> cases = {
      {"CompeGPS in UTM", C, ReadCompeGpsWpt, "G  WGS 84\nU  0\n" + good, "line 2:"},
      {"CompeGPS, late bad latitude", C, ReadCompeGpsWpt,
       cg + good + good +
           "W  BAD A x\xBAN 2.0\xBA"
           "E d t 5 c\n",
       "line 5: the latitude"},
      {"CompeGPS, no degree sign", C, ReadCompeGpsWpt, cg + "W  BAD A 1.0N 2.0E d t 5 c\n",
       "line 3: no latitude"},
      {"CompeGPS, 0xBA only inside a letter", C, ReadCompeGpsWpt,
       cg + "W  BAD A 1.0\xC3\xBAN 2.0\xBA"
            "E d t 5 c\n",
       "line 3: no latitude"},
      {"CompeGPS, hemisphere X", C, ReadCompeGpsWpt,
       cg + "W  BAD A 1.0\xBAX 2.0\xBA"
            "E d t 5 c\n",
       "line 3: the latitude's hemisphere"},
      {"CompeGPS, latitude over 90", C, ReadCompeGpsWpt,
       cg + "W  BAD A 90.5\xBAN 2.0\xBA"
            "E d t 5 c\n",
       "line 3"},
      {"CompeGPS, longitude over 180", C, ReadCompeGpsWpt,
       cg + "W  BAD A 9.5\xBAN 180.01\xBA"
            "E d t 5 c\n",
       "line 3"},
      {"CompeGPS, no altitude", C, ReadCompeGpsWpt,
       cg + "W  BAD A 1.0\xBAN 2.0\xBA"
            "E d t\n",
       "line 3"},
      {"CompeGPS, altitude not a number", C, ReadCompeGpsWpt,
       cg + "W  BAD A 1.0\xBAN 2.0\xBA"
            "E d t abc c\n",
       "line 3: the altitude"},
      {"CompeGPS, altitude out of range", C, ReadCompeGpsWpt,
       cg + "W  BAD A 1.0\xBAN 2.0\xBA"
            "E d t 9999999 c\n",
       "line 3: the altitude"},
      {"CompeGPS, no waypoints", C, ReadCompeGpsWpt, cg + "w Waypoint\n", "no waypoints"},
      {"CompeGPS, name only", C, ReadCompeGpsWpt, cg + "W  NAME\n", "line 3"},
      {"GPSDump, short line", G, ReadGpsDumpWpt, "$FormatGEO\n" + gdGood + "ABC N 45\n",
       "line 3: the line is too short"},
      {"GPSDump, hemisphere", G, ReadGpsDumpWpt,
       "$FormatGEO\nABC       X 45 30 00.00    W 007 15 00.00  1200  c\n", "line 2: column 11"},
      {"GPSDump, minutes 60", G, ReadGpsDumpWpt,
       "$FormatGEO\nABC       N 45 60 00.00    W 007 15 00.00  1200  c\n", "line 2: the latitude"},
      {"GPSDump, negative degrees", G, ReadGpsDumpWpt,
       "$FormatGEO\nABC       N -5 30 00.00    W 007 15 00.00  1200  c\n", "line 2: the latitude"},
      {"GPSDump, seconds not a number", G, ReadGpsDumpWpt,
       "$FormatGEO\nABC       N 45 30 0x.00    W 007 15 00.00  1200  c\n", "line 2: the latitude"},
      {"GPSDump, seconds over 60", G, ReadGpsDumpWpt,
       "$FormatGEO\nABC       N 45 30 61.00    W 007 15 00.00  1200  c\n", "line 2"},
      {"GPSDump, longitude over 180", G, ReadGpsDumpWpt,
       "$FormatGEO\nABC       N 45 30 00.00    W 180 15 00.00  1200  c\n", "line 2"},
      {"GPSDump, altitude", G, ReadGpsDumpWpt,
       "$FormatGEO\nABC       N 45 30 00.00    W 007 15 00.00    x   c\n", "line 2: the altitude"},
      {"GPSDump, no waypoints", G, ReadGpsDumpWpt, "$FormatGEO\r\n\r\n", "no waypoints"},
      {"Kestrix, column count not a number", K, ReadWaypointFile, "x\n2\n", "line 1"},
      {"Kestrix, 12 columns", K, ReadWaypointFile, "12\n2\n", "line 1"},
      {"Kestrix, row count not a number", K, ReadWaypointFile, "11\n-3\n", "line 2"},
      {"Kestrix, 187 waypoints", K, ReadWaypointFile, "11\n188\n", "line 2"},
      {"Kestrix, a huge row count", K, ReadWaypointFile, "11\n99999999999\n", "line 2"},
      {"Kestrix, no count lines", K, ReadWaypointFile, "11\n", "no count lines"},
      {"Kestrix, no waypoints", K, ReadWaypointFile, "11\n1\n  \n\n\n\n\n\n\n \n\n\n\n",
       "no waypoints"},
      {"Kestrix, a cell missing", K, ReadWaypointFile, kxtShort, "ends after line"},
      {"Kestrix, a line too many", K, ReadWaypointFile, kxtLong, "line 25"},
      {"Kestrix, only the empty row", K, ReadWaypointFile,
       KxtText({{"", 0, 0, 0, 'N', 0, 0, 0, 'E', 0, ""}}), "no waypoints"},
  };
  // Three "KEEP" rows; every refused read must leave them exactly as they were.
  const StringGrid before = ListOf(Numbered(3, "KEEP"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = RefusalMessage(c.parse, c.text);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    StringGrid grid = before;
    ScriptedPrompter prompter;  // any question would throw a logic_error
    // The read must throw before the list changes or a question is asked, which the next two
    // checks confirm.
    EXPECT_THROW(c.read(c.text, grid, prompter), FileError);
    EXPECT_EQ(Cells(grid), Cells(before));
    EXPECT_TRUE(prompter.questions.empty());
  }
}

// A refusal quotes a few dozen characters of a field, however long it is.
TEST(WaypointFiles, RefusalsQuoteABoundedExcerptOfAHugeField) {
  const std::string cg = "G  WGS 84\nU  1\n";
  // A field of a million digits; the refusal message must still stay under 200 characters.
  const std::string huge(1'000'000, '4');
  // The quoted excerpt: a quote, the field's first 40 characters, "..." and a closing quote.
  const std::string shown = "\"" + std::string(40, '4') + "...\"";
  struct Case {
    const char* what;
    std::function<ParsedWaypoints(std::string_view)> parse;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"CompeGPS latitude", ParseCompeGpsWpt,
       cg + "W  BAD A 4" + huge + "\xBAN 2.0\xBA" + "E d t 5 c\n"},
      {"CompeGPS hemisphere", ParseCompeGpsWpt,
       cg + "W  BAD A 4.0\xBA" + huge + " 2.0\xBA" + "E d t 5 c\n"},
      {"CompeGPS altitude", ParseCompeGpsWpt,
       cg + "W  BAD A 1.0\xBAN 2.0\xBA" + "E d t 4" + huge + " c\n"},
      {"Kestrix column count", ParseWaypointFile, "x" + huge + "\n2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = RefusalMessage(c.parse, c.text);
    EXPECT_LT(message.size(), 200u) << message.substr(0, 300);
    EXPECT_NE(message.find("line "), std::string::npos) << message.substr(0, 300);
  }
  const std::string message =
      RefusalMessage(ParseCompeGpsWpt, cg + "W  BAD A " + huge + "x\xBAN 2.0\xBA" + "E d t 5 c\n");
  EXPECT_NE(message.find(shown), std::string::npos) << message;
}

TEST(WaypointFiles, ExtraEmptyLinesAfterAnOwnFileAreAccepted) {
  const std::vector<Wp> wps = Numbered(2, "E");
  StringGrid grid;
  ScriptedPrompter prompter;
  // Two empty lines after the last cell are accepted, while a non-empty extra line is refused at
  // its line number.
  ReadWaypointFile(KxtText(wps) + "\n\n", grid, prompter);
  EXPECT_EQ(DataRows(grid), ExpectedRows(wps));
}

TEST(WaypointFiles, ReadingAMissingFileThrowsAFileError) {
  test::TempDir dir;
  StringGrid grid = ListOf(Numbered(1, "K"));
  const StringGrid before = grid;
  ScriptedPrompter prompter;
  // None of the paths exist inside the new TempDir; each load must throw and leave the grid as it
  // was.
  EXPECT_THROW(LoadCompeGpsWpt(dir.Path() + "/none.wpt", grid, prompter), FileError);
  EXPECT_THROW(LoadGpsDumpWpt(dir.Path() + "/none.wpt", grid, prompter), FileError);
  EXPECT_THROW(LoadWaypointFile(dir.Path() + "/none.kxt", grid, prompter), FileError);
  EXPECT_EQ(Cells(grid), Cells(before));
}

TEST(WaypointFiles, LoadAndSaveThroughFiles) {
  test::TempDir dir;
  const std::vector<Wp> wps = Numbered(4, "P");
  struct Case {
    const char* file;
    std::function<void(StringGrid&, const std::string&)> save;
    std::function<WaypointImportResult(const std::string&, StringGrid&, Prompter&)> load;
  };
  const std::vector<Case> cases = {
      {"c.wpt", [](StringGrid& g, const std::string& p) { SaveCompeGpsWpt(g, p); },
       LoadCompeGpsWpt},
      {"g.wpt", [](StringGrid& g, const std::string& p) { SaveGpsDumpWpt(g, p); }, LoadGpsDumpWpt},
      {"k.kxt", [](StringGrid& g, const std::string& p) { SaveWaypointFile(g, p); },
       LoadWaypointFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    StringGrid grid = ListOf(wps);
    const std::string path = dir.Path() + "/" + c.file;
    // A round trip through a real file on disk, not through bytes held in memory.
    c.save(grid, path);
    StringGrid again;
    ScriptedPrompter prompter;
    c.load(path, again, prompter);
    EXPECT_EQ(DataRows(again), ExpectedRows(wps));
  }
}

// ---------------------------------------------------------------------------
// Refused saves: nothing written, the previous file intact.

TEST(WaypointFiles, SavingAnEmptyOrBrokenListIsRefusedAndKeepsTheOldFile) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/old.wpt";
  // Every refused save below must leave this "previous" content in place.
  WriteFileAtomic(path, "previous");
  using Save = std::function<void(StringGrid&, const std::string&)>;
  const std::vector<std::pair<const char*, Save>> savers = {
      {"Kestrix", [](StringGrid& g, const std::string& p) { SaveWaypointFile(g, p); }},
      {"CompeGPS", [](StringGrid& g, const std::string& p) { SaveCompeGpsWpt(g, p); }},
      {"GPSDump", [](StringGrid& g, const std::string& p) { SaveGpsDumpWpt(g, p); }},
      {"KML", [](StringGrid& g, const std::string& p) { SaveKmlWpt(g, p); }},
  };
  struct Case {
    const char* what;
    std::function<StringGrid()> list;
    std::string message;
    bool kestrixRefuses;
  };
  // Builds a factory that breaks one cell of row 2, so the message must name "Waypoint 2".
  const auto broken = [](int col, const char* text) {
    return [col, text] {
      StringGrid g = ListOf(Numbered(2, "B"));
      g.SetCell(col, 2, text);
      return g;
    };
  };
  // The own file saves any list that is not empty, even with broken cells; every other format
  // refuses both empty lists and broken cells.
  const std::vector<Case> cases = {
      {"the empty placeholder row", [] { return ListOf({}); }, kEmptyWaypointListMessage, true},
      {"no rows at all", [] { return StringGrid(0, 0); }, kEmptyWaypointListMessage, true},
      {"latitude not a number", broken(wpcol::kLat, "4x.5"), "Waypoint 2", false},
      {"longitude over 180", broken(wpcol::kLon, "180.5"), "Waypoint 2", false},
      {"signed latitude", broken(wpcol::kLat, "-45.5"), "Waypoint 2", false},
      {"hemisphere", broken(wpcol::kLonHemisphere, "X"), "Waypoint 2", false},
      {"altitude with decimals", broken(wpcol::kAlt, "12.5"), "Waypoint 2", false},
      {"altitude too long", broken(wpcol::kAlt, "1234567"), "Waypoint 2", false},
  };
  for (const auto& [format, save] : savers) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(format) + ": " + c.what);
      StringGrid grid = c.list();
      if (std::string(format) == "Kestrix" && !c.kestrixRefuses) {
        // Written to another path, so old.wpt stays "previous" for the checks of the other
        // formats.
        EXPECT_NO_THROW(save(grid, dir.Path() + "/dump.kxt"));  // a dump of the cells
        continue;
      }
      try {
        save(grid, path);
        ADD_FAILURE() << "saved";
      } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
      EXPECT_EQ(ReadWholeFile(path), "previous");
    }
  }
  // A name of blanks only has nothing left once blanks are trimmed, and the CompeGPS save refuses
  // it.
  StringGrid unnamed = ListOf(Numbered(2, "B"));
  unnamed.SetCell(wpcol::kName, 1, "  ");
  EXPECT_THROW(SaveCompeGpsWpt(unnamed, path), FileError);
  EXPECT_EQ(ReadWholeFile(path), "previous");
}

// ---------------------------------------------------------------------------
// Telling CompeGPS and GPSDump files apart.

TEST(WptFormat, Detection) {
  struct Case {
    const char* what;
    std::string text;
    WptFormat expect;
  };
  // CompeGPS is recognised by a whole line "G  WGS 84", wherever it stands and with any line end,
  // but not with a trailing blank or without "G  ". GPSDump is recognised by "$FormatGEO"
  // anywhere, even inside a line. When both markers are present, CompeGPS wins.
  const std::vector<Case> cases = {
      {"CompeGPS header", "G  WGS 84\nU  1\n", WptFormat::kCompeGps},
      {"CompeGPS with CR LF", "G  WGS 84\r\nU  1\r\n", WptFormat::kCompeGps},
      {"CompeGPS with CR", "G  WGS 84\rU  1\r", WptFormat::kCompeGps},
      {"datum line last, no line end", "U  1\nG  WGS 84", WptFormat::kCompeGps},
      {"text begins with the datum", "WGS 84\nW  X\n", WptFormat::kUnknown},
      {"text begins with the datum, GPSDump too", "WGS 84\n$FormatGEO\n", WptFormat::kGpsDump},
      {"a blank after the datum", "G  WGS 84 \nU  1\n", WptFormat::kUnknown},
      {"both", "G  WGS 84\n$FormatGEO\n", WptFormat::kCompeGps},
      {"GPSDump", "$FormatGEO\r\nABC\r\n", WptFormat::kGpsDump},
      {"GPSDump marker inside a line", "x $FormatGEO y", WptFormat::kGpsDump},
      {"neither", "G  NAD27\nU  1\n", WptFormat::kUnknown},
      {"empty", "", WptFormat::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty text and a text with neither marker give kUnknown.
    EXPECT_EQ(DetectWptFormat(c.text), c.expect);
  }
}

}  // namespace
}  // namespace sky
