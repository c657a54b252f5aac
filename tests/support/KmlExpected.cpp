/*
 * Holds the expected text of KML documents and reads written documents back through outside tools.
 * DocumentLines splits a document into lines to compare with ExpectedKmlHead, the placemarks and
 * kExpectedKmlTail. KmlAsGpx validates a file with xmllint and converts it with gpsbabel, and
 * GpxWaypoints and ExpectGpxWaypoints then compare the converted waypoints with expected ones.
 * Problems are reported to the running gtest test rather than thrown.
 */
#include "tests/support/KmlExpected.h"

#include <gtest/gtest.h>

#include <regex>
#include <utility>

#include "data/FileIO.h"
#include "tests/support/NumberText.h"
#include "tests/support/RunTool.h"

namespace sky::test {

std::vector<std::string> ExpectedKmlHead(const std::string& folderName) {
  // folderName goes into the name element as given, without escaping, so a name with markup must
  // be passed in its escaped form.
  return {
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
      "<name>" + folderName + "</name>",
  };
}

std::vector<std::string> DocumentLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line is the text between one LF and the next, and a CR before the LF stays in the line.
  // For "a\nb" the loop yields {"a"} and leaves start at 2, short of the size 3, so the check
  // below fails. An empty text gives no lines and passes.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the last line has no line feed";
  return lines;
}

std::string UnescapeXml(std::string text) {
  const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},    {"&gt;", ">"},
                                                          {"&quot;", "\""}, {"&apos;", "'"},
                                                          {"&#39;", "'"},   {"&amp;", "&"}};
  // &amp; comes last so that an escaped entity such as "&amp;lt;" ends as "&lt;" rather than "<".
  for (const auto& [from, to] : entities)
    for (std::size_t at; (at = text.find(from)) != std::string::npos;)
      text.replace(at, std::string(from).size(), to);
  return text;
}

std::string KmlAsGpx(const std::string& kmlPath, const std::string& workDir) {
  // xmllint runs first so that a malformed document is reported with its own messages before
  // gpsbabel sees it; each tool's log in workDir is overwritten on every call.
  if (RunTool({"xmllint", "--noout", kmlPath}, workDir + "/xmllint.log") != 0) {
    ADD_FAILURE() << "xmllint: " << ReadWholeFile(workDir + "/xmllint.log");
    return {};
  }
  const std::string gpx = workDir + "/kml.gpx";
  if (RunTool({"gpsbabel", "-i", "kml", "-f", kmlPath, "-o", "gpx", "-F", gpx},
              workDir + "/gpsbabel.log") != 0) {
    ADD_FAILURE() << "gpsbabel: " << ReadWholeFile(workDir + "/gpsbabel.log");
    return {};
  }
  return ReadWholeFile(gpx);
}

std::vector<GpxWaypoint> GpxWaypoints(const std::string& gpx) {
  // Compiled once. A waypoint matches only with lat before lon and an ele before its name; any
  // other waypoint is left out of the result. A lone "-" or "." caught by the number classes makes
  // ParseDouble throw.
  static const std::regex wpt(
      "<wpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>\\s*<name>([^<]*)</"
      "name>");
  std::vector<GpxWaypoint> read;
  for (auto it = std::sregex_iterator(gpx.begin(), gpx.end(), wpt); it != std::sregex_iterator();
       ++it)
    read.push_back({sky::test::ParseDouble((*it)[1]), sky::test::ParseDouble((*it)[2]),
                    sky::test::ParseDouble((*it)[3]), UnescapeXml((*it)[4])});
  return read;
}

void ExpectGpxWaypoints(const std::vector<GpxWaypoint>& read,
                        const std::vector<GpxWaypoint>& expected) {
  // ASSERT_EQ returns from this helper only, so no element past the shorter list is read, and the
  // calling test goes on.
  ASSERT_EQ(read.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(read[i].name, expected[i].name);
    EXPECT_NEAR(read[i].lat, expected[i].lat, 1e-6);
    EXPECT_NEAR(read[i].lon, expected[i].lon, 1e-6);
    EXPECT_NEAR(read[i].ele, expected[i].ele, 1e-6);
  }
}

}  // namespace sky::test
