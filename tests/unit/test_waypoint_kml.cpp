// The waypoint KML export: the document line by line, the text of names and
// comments, and the file checked by xmllint and read by gpsbabel.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/WaypointGrid.h"
#include "formats/WaypointKml.h"
#include "tests/support/KmlExpected.h"
#include "tests/support/RunTool.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using test::RunTool;

// One waypoint's text cells in the grid's column order, after the row number. Latitude and
// longitude are unsigned texts, and their hemisphere letters are separate fields.
struct Waypoint {
  std::string name, lat, latHemi, lon, lonHemi, alt, comment;
};

// Builds a waypoint grid with the title in row 0 and the waypoints from row 1 on. Column 0 gets
// the row number, and the last three cells are always " ", "400" and "100", so only the Waypoint
// fields differ between rows.
StringGrid ListOf(const std::vector<Waypoint>& wps) {
  StringGrid grid;
  InitWaypointGrid(grid);
  grid.SetRowCount(static_cast<int>(wps.size()) + 1);
  for (std::size_t i = 0; i < wps.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const Waypoint& w = wps[i];
    const std::vector<std::string> cells = {
        std::to_string(r), w.name, w.lat, w.latHemi, w.lon, w.lonHemi, w.alt,
        w.comment,         " ",    "400", "100"};
    // The order of the cells vector must match the wpcol column order for the first wpcol::kCount
    // columns.
    for (int c = 0; c < wpcol::kCount; ++c) grid.SetCell(c, r, cells[c]);
  }
  return grid;
}

const std::vector<std::string> kHead = test::ExpectedKmlHead("Waypoints");
const std::vector<std::string>& kTail = test::kExpectedKmlTail;

// Wraps placemark lines in the expected head and tail, so each test spells out only its
// placemarks.
std::vector<std::string> Document(const std::vector<std::string>& placemarks) {
  std::vector<std::string> lines = kHead;
  lines.insert(lines.end(), placemarks.begin(), placemarks.end());
  lines.insert(lines.end(), kTail.begin(), kTail.end());
  return lines;
}

// The hemisphere letter becomes the sign: "07.250000" W gives "-07.250000", and "00.000000" S
// keeps its minus as "-00.000000". Coordinates are written as longitude, latitude, altitude.
// Trailing spaces in names and comments are kept, and an empty comment gives an empty description.
TEST(WaypointKml, DocumentLineByLine) {
  const StringGrid grid = ListOf({{"WEST", "45.500000", "N", "07.250000", "W", "1200", "Take-off "},
                                  {"SOUTH ", "00.000000", "S", "12.000000", "E", "-5", ""}});
  const std::vector<std::string> expect = Document({
      "<Placemark>",
      "<name>WEST</name>",
      "<description>Take-off </description>",
      "<styleUrl>#msn_placemark_circle</styleUrl>",
      "<Point>",
      "<coordinates>-07.250000,45.500000,1200</coordinates>",
      "</Point>",
      "</Placemark>",
      "<Placemark>",
      "<name>SOUTH </name>",
      "<description></description>",
      "<styleUrl>#msn_placemark_circle</styleUrl>",
      "<Point>",
      "<coordinates>12.000000,-00.000000,-5</coordinates>",
      "</Point>",
      "</Placemark>",
  });
  EXPECT_EQ(test::DocumentLines(BuildWaypointKml(grid)), expect);
}

// A row count of 1 leaves only the title row, yet the head with its styles and the tail are still
// written.
TEST(WaypointKml, AListWithoutRowsGivesTheStylesAndAnEmptyFolder) {
  StringGrid grid;
  InitWaypointGrid(grid);
  grid.SetRowCount(1);
  EXPECT_EQ(test::DocumentLines(BuildWaypointKml(grid)), Document({}));
}

// The cases give the text rules. The five markup characters become entities, and valid UTF-8
// passes unchanged. Other bytes are read as Latin-1 and written as UTF-8. C0 controls, tab, CR,
// LF, DEL, NUL and C1 controls are dropped. A sequence rejected as UTF-8 is handled byte by byte,
// so any C1 byte inside it is also dropped.
TEST(WaypointKml, TextOfNamesAndComments) {
  struct Case {
    const char* what;
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"plain", "LAN052", "LAN052"},
      {"markup", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
      {"UTF-8 kept", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"Latin-1 read as such", "Z\xFCrich \xE9t\xE9", "Z\xC3\xBCrich \xC3\xA9t\xC3\xA9"},
      {"degree sign of a CompeGPS file", "45\xBAN", "45\xC2\xBAN"},
      {"C0 controls, tab and DEL dropped",
       "a\x01\tb\x7F"
       "c\r\n",
       "abc"},
      {"C1 controls dropped, as Latin-1 bytes and as UTF-8",
       "a\x85"
       "b\xC2\x9F"
       "c",
       "abc"},
      {"a lead byte at the end", "x\xC3", "x\xC3\x83"},
      {"an overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"a surrogate (its last byte a C1 control)", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0"},
      {"U+FFFF", "\xEF\xBF\xBF", "\xC3\xAF\xC2\xBF\xC2\xBF"},
      {"a NUL byte", std::string("a\0b", 3), "ab"},
  };
  // SCOPED_TRACE puts the case label on each failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KmlText(c.in), c.out);
  }
}

// Signs come from the hemisphere letters, so the expected GPX coordinates for W and S are
// negative. The Latin-1 name comes back as UTF-8.
TEST(WaypointKml, XmllintAndGpsbabelReadTheFile) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/waypoints.kml";
  StringGrid grid = ListOf({
      {"A&B", "45.500000", "N", "07.250000", "W", "1200", "fish & chips <cheap>"},
      {"<x>", "33.856950", "S", "151.215267", "E", "5", "\"quoted\" 'single'"},
      {"Z\xFCrich", "47.366667", "N", "08.550000", "E", "408", "Latin-1 \xE9t\xE9\x01"},
      {"Caf\xC3\xA9", "00.000000", "S", "00.000000", "W", "-3", "UTF-8 \xC3\xA9t\xC3\xA9"},
  });
  SaveKmlWpt(grid, path);
  const std::string text = test::KmlAsGpx(path, dir.Path());
  // Empty text means the conversion gave nothing, and the waypoint checks that follow would then
  // mean nothing.
  ASSERT_FALSE(text.empty());
  test::ExpectGpxWaypoints(test::GpxWaypoints(text), {{45.5, -7.25, 1200, "A&B"},
                                                      {-33.85695, 151.215267, 5, "<x>"},
                                                      {47.366667, 8.55, 408, "Z\xC3\xBCrich"},
                                                      {0, 0, -3, "Caf\xC3\xA9"}});
  // The comment's markup must appear escaped in the converted text.
  EXPECT_NE(text.find("fish &amp; chips &lt;cheap&gt;"), std::string::npos) << text;
}

// The first row puts all 256 byte values in both name and comment. Each further row tests one of
// the listed lead bytes: for every byte b from 0x80 up it adds the triple lead, b, b, which covers
// truncated, valid and rejected sequences. xmllint exiting with 0 means the file parsed, and on
// failure its log is printed.
TEST(WaypointKml, EveryByteInANameGivesAWellFormedDocument) {
  test::TempDir dir;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Every byte alone, then every pair of bytes after a lead byte.
  StringGrid grid = ListOf({{all, "01.000000", "N", "02.000000", "E", "3", all}});
  for (int lead : {0xC3, 0xE2, 0xF0, 0xED, 0xEF}) {
    std::string pairs;
    for (int b = 0x80; b < 0x100; ++b) {
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(b);
      pairs += static_cast<char>(b);
    }
    // Rows count from 0 with the title in row 0, so the old row count is the index of the new row
    // and also its number cell.
    const int r = grid.RowCount();
    grid.SetRowCount(r + 1);
    const std::vector<std::string> cells = {std::to_string(r),
                                            pairs,
                                            "01.000000",
                                            "N",
                                            "02.000000",
                                            "E",
                                            "3",
                                            pairs,
                                            " ",
                                            "400",
                                            "100"};
    for (int c = 0; c < wpcol::kCount; ++c) grid.SetCell(c, r, cells[c]);
  }
  const std::string path = dir.Path() + "/bytes.kml";
  SaveKmlWpt(grid, path);
  EXPECT_EQ(RunTool({"xmllint", "--noout", path}, dir.Path() + "/xmllint.log"), 0)
      << ReadWholeFile(dir.Path() + "/xmllint.log");
}

}  // namespace
}  // namespace sky
