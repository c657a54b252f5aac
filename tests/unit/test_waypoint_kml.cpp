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
#include "tests/support/RunTool.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using test::RunTool;

struct Waypoint {
  std::string name, lat, latHemi, lon, lonHemi, alt, comment;
};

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
    for (int c = 0; c < wpcol::kCount; ++c) grid.SetCell(c, r, cells[c]);
  }
  return grid;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the last line has no line feed";
  return lines;
}

// The document's lines before the folder's placemarks.
const std::vector<std::string> kHead = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<kml xmlns=\"http://earth.google.com/kml/2.1\">",
    "<Document>",
    "<StyleMap id=\"msn_placemark_circle\">",
    "<Pair>",
    "<key>normal</key>",
    "<styleUrl>#sn_placemark_circle</styleUrl>",
    "</Pair>",
    "<Pair>",
    "<key>highlight</key>",
    "<styleUrl>#sh_placemark_circle_highlight</styleUrl>",
    "</Pair>",
    "</StyleMap>",
    "<Style id=\"sh_placemark_circle_highlight\">",
    "<IconStyle>",
    "<scale>1.2</scale>",
    "<Icon>",
    "<href>http://maps.google.com/mapfiles/kml/shapes/placemark_circle_highlight.png</href>",
    "</Icon>",
    "</IconStyle>",
    "<ListStyle>",
    "</ListStyle>",
    "</Style>",
    "<Style id=\"sn_placemark_circle\">",
    "<IconStyle>",
    "<scale>1.2</scale>",
    "<Icon>",
    "<href>http://maps.google.com/mapfiles/kml/shapes/placemark_circle.png</href>",
    "</Icon>",
    "</IconStyle>",
    "<ListStyle>",
    "</ListStyle>",
    "</Style>",
    "<Folder>",
    "<name>Waypoints</name>",
};

const std::vector<std::string> kTail = {"</Folder>", "</Document>", "</kml>"};

std::vector<std::string> Document(const std::vector<std::string>& placemarks) {
  std::vector<std::string> lines = kHead;
  lines.insert(lines.end(), placemarks.begin(), placemarks.end());
  lines.insert(lines.end(), kTail.begin(), kTail.end());
  return lines;
}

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
  EXPECT_EQ(Lines(BuildWaypointKml(grid)), expect);
}

TEST(WaypointKml, AListWithoutRowsGivesTheStylesAndAnEmptyFolder) {
  StringGrid grid;
  InitWaypointGrid(grid);
  grid.SetRowCount(1);
  EXPECT_EQ(Lines(BuildWaypointKml(grid)), Document({}));
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KmlText(c.in), c.out);
  }
}

std::string Unescape(std::string text) {
  const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
      {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, from.size(), to);
  return text;
}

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
  ASSERT_EQ(RunTool({"xmllint", "--noout", path}, dir.Path() + "/xmllint.log"), 0)
      << ReadWholeFile(dir.Path() + "/xmllint.log");

  const std::string gpx = dir.Path() + "/out.gpx";
  ASSERT_EQ(RunTool({"gpsbabel", "-i", "kml", "-f", path, "-o", "gpx", "-F", gpx},
                    dir.Path() + "/gpsbabel.log"),
            0)
      << ReadWholeFile(dir.Path() + "/gpsbabel.log");
  const std::string text = ReadWholeFile(gpx);
  static const std::regex wpt(
      "<wpt lat=\"([-0-9.]+)\" "
      "lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>\\s*<name>([^<]*)</name>");
  struct Read {
    double lat, lon, ele;
    std::string name;
  };
  std::vector<Read> read;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), wpt); it != std::sregex_iterator();
       ++it)
    read.push_back(
        {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), Unescape((*it)[4])});
  ASSERT_EQ(read.size(), 4u) << text;
  const std::vector<Read> expect = {{45.5, -7.25, 1200, "A&B"},
                                    {-33.85695, 151.215267, 5, "<x>"},
                                    {47.366667, 8.55, 408, "Z\xC3\xBCrich"},
                                    {0, 0, -3, "Caf\xC3\xA9"}};
  for (std::size_t i = 0; i < expect.size(); ++i) {
    SCOPED_TRACE(expect[i].name);
    EXPECT_EQ(read[i].name, expect[i].name);
    EXPECT_NEAR(read[i].lat, expect[i].lat, 1e-6);
    EXPECT_NEAR(read[i].lon, expect[i].lon, 1e-6);
    EXPECT_NEAR(read[i].ele, expect[i].ele, 1e-6);
  }
  EXPECT_NE(text.find("fish &amp; chips &lt;cheap&gt;"), std::string::npos) << text;
}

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
