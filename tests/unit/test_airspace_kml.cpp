// The airspace KML export: the document line by line, the placemark names,
// the circle ring against a computation in Python, and whole exports of the
// real files checked by xmllint and read by gpsbabel.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/AirspaceKml.h"
#include "formats/KmlCircleRing.h"
#include "formats/OpenAirReader.h"
#include "tests/support/NumberText.h"
#include "tests/support/PythonNumbers.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RunTool.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using test::RunTool;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the last line has no line feed";
  return lines;
}

const std::vector<std::string> kHead = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<kml xmlns=\"http://earth.google.com/kml/2.0\">",
    "<Document>",
    "<Style id=\"poly\">",
    "<LineStyle>",
    "<color>f0ffed42</color>",
    "</LineStyle>",
    "<PolyStyle>",
    "<color>e8ff9257</color>",
    "</PolyStyle>",
    "</Style>",
    "<Style id=\"bounds\">",
    "<LineStyle>",
    "<color>f02ee65c</color>",
    "</LineStyle>",
    "<PolyStyle>",
    "<color>e8199e19</color>",
    "</PolyStyle>",
    "</Style>",
};
const std::vector<std::string> kPolygonStart = {"<Polygon>", "<outerBoundaryIs>", "<LinearRing>",
                                                "<altitudeMode>absolute</altitudeMode>",
                                                "<coordinates>"};
const std::vector<std::string> kPolygonEnd = {"</coordinates>", "</LinearRing>",
                                              "</outerBoundaryIs>", "</Polygon>", "</Placemark>"};

std::vector<std::string> Placemark(const std::string& style, const std::string& name,
                                   const std::string& visibility,
                                   const std::vector<std::string>& coordinates) {
  std::vector<std::string> lines = {"<Placemark>", "<styleUrl>#" + style + "</styleUrl>",
                                    "<name>" + name + "</name>",
                                    "<visibility>" + visibility + "</visibility>"};
  lines.insert(lines.end(), kPolygonStart.begin(), kPolygonStart.end());
  lines.insert(lines.end(), coordinates.begin(), coordinates.end());
  lines.insert(lines.end(), kPolygonEnd.begin(), kPolygonEnd.end());
  return lines;
}

TAirSpace Square(int classCode, std::string name) {
  TAirSpace a;
  a.ClassCode = classCode;
  a.Name = std::move(name);
  a.Points = {{45.5, 7.25}, {45.5, -1.5}, {-0.25, -1.5}, {45.5, 7.25}};
  a.MaxLat = 45.5;
  a.MinLat = -0.25;
  a.MaxLon = 7.25;
  a.MinLon = -1.5;
  return a;
}

TEST(AirspaceKml, CoordinateNumbers) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{7.5, "007.500000"},          {-0.25, "-000.250000"},
                        {45.1234567, "045.123457"},   {-1.5, "-001.500000"},
                        {179.9999999, "180.000000"},  {0, "000.000000"},
                        {-123.4567891, "-123.456789"}};
  for (const Case& c : cases) EXPECT_EQ(KmlCoordinate(c.value), c.text) << c.value;
}

TEST(AirspaceKml, EmptySelectionGivesTheStylesAndNoPlacemark) {
  std::vector<std::string> expected = kHead;
  expected.push_back("</Document>");
  expected.push_back("</kml>");
  EXPECT_EQ(Lines(BuildAirspaceKml({Square(7, "X")}, {})), expected);
}

TEST(AirspaceKml, PolygonDocumentLineByLine) {
  const AirSpaceList list = {Square(8, "IGNORED"), Square(7, "A&B <C> \"D\" 'E'"),
                             Square(0, "\t caf\xE9 \x01")};
  std::vector<std::string> expected = kHead;
  const std::vector<std::string> box = {"-001.500000,-000.250000,0", "-001.500000,045.500000,0",
                                        "007.250000,045.500000,0", "007.250000,-000.250000,0",
                                        "-001.500000,-000.250000,0"};
  const std::vector<std::string> points = {"007.250000,045.500000,0", "-001.500000,045.500000,0",
                                           "-001.500000,-000.250000,0", "007.250000,045.500000,0"};
  // Names escaped; a Latin-1 byte written as UTF-8; blanks and control
  // characters trimmed at both ends; class code 0 under its own name.
  const std::string first = "Class C_A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos;_0";
  const std::string second = "Other_caf\xC3\xA9_1";
  for (const auto& lines :
       {Placemark("bounds", first + "_Bounds", "0", box), Placemark("poly", first, "1", points),
        Placemark("bounds", second + "_Bounds", "0", box), Placemark("poly", second, "1", points)})
    expected.insert(expected.end(), lines.begin(), lines.end());
  expected.push_back("</Document>");
  expected.push_back("</kml>");
  EXPECT_EQ(Lines(BuildAirspaceKml(list, {1, 2})), expected);
}

TEST(AirspaceKml, CircleRingAgainstAnIndependentRotation) {
  TAirSpace circle;
  circle.ClassCode = 7;
  circle.Name = " TEST TMA 1 ";
  circle.CenterLat = 45;
  circle.CenterLon = 7;
  circle.Radius = 10000;
  const AirSpaceList list = {Square(1, "A"), Square(2, "B"), circle};
  const std::vector<std::string> lines = Lines(BuildAirspaceKml(list, {0, 1, 2}));
  const std::vector<std::string> tail(lines.end() - 2 - 115 - 19, lines.end() - 2);
  // The last two placemarks: the box (19 lines) and the circle (115); the
  // third in the selection, so its names carry index 2; the ring after the
  // nine opening lines of its placemark.
  EXPECT_EQ(tail[2], "<name>Class C_TEST TMA 1_2_Bounds</name>");
  EXPECT_EQ(tail[19 + 2], "<name>Class C_TEST TMA 1_2</name>");
  const std::vector<std::string> ring(tail.begin() + 19 + 9, tail.end() - 5);
  ASSERT_EQ(ring.size(), 101u);
  EXPECT_EQ(ring[0], "007.127042,045.000000");
  EXPECT_EQ(ring[99], ring[0]);
  EXPECT_EQ(ring[100], ring[0]);
  EXPECT_EQ(tail.back(), "</Placemark>");

  // The ring as a rotation of the point east of the centre about the
  // centre's axis, in Python (Rodrigues' formula on unit vectors).
  const std::vector<double> expected = test::PythonNumbers(R"(
import math
R = 6378100.0
lat, lon, radius, n = math.radians(45), math.radians(7), 10000.0, 99
def vec(lo, la):
    return (math.cos(la) * math.cos(lo), math.cos(la) * math.sin(lo), math.sin(la))
k = vec(lon, lat)
v = vec(lon + radius / (math.cos(lat) * R), lat)
def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])
dot = sum(a * b for a, b in zip(k, v))
kxv = cross(k, v)
for i in range(n + 1):
    t = 2 * math.pi * i / n
    w = [v[j] * math.cos(t) + kxv[j] * math.sin(t) + k[j] * dot * (1 - math.cos(t)) for j in range(3)]
    print('%.10f %.10f' % (math.degrees(math.atan2(w[1], w[0])), math.degrees(math.asin(w[2]))))
)");
  ASSERT_EQ(expected.size(), 200u);
  double north = -90;
  for (std::size_t i = 0; i < 100; ++i) {
    const std::size_t comma = ring[i].find(',');
    ASSERT_NE(comma, std::string::npos) << ring[i];
    const double ringLon = test::ParseDouble(ring[i].substr(0, comma));
    const double ringLat = test::ParseDouble(ring[i].substr(comma + 1));
    EXPECT_NEAR(ringLon, expected[2 * i], 1.5e-6) << i;
    EXPECT_NEAR(ringLat, expected[2 * i + 1], 1.5e-6) << i;
    north = std::max(north, ringLat);
  }
  EXPECT_NEAR(north, 45.0898, 0.00005);
  // Counter-clockwise from the east: north of the centre a quarter round.
  const double lat25 = test::ParseDouble(ring[25].substr(ring[25].find(',') + 1));
  EXPECT_GT(lat25, 45.08);
}

TEST(AirspaceKml, RingFunctions) {
  std::vector<TKMLPoint> ring = {{1, 2}};  // points already there stay first
  AddKmlCircle(ring, 4, 7, 45, 10000, 90);
  ASSERT_EQ(ring.size(), 1u + 4 + 2);
  EXPECT_EQ(ring[0].Lat, 1);
  // A start angle of 90 begins north of the centre (the point east of it
  // lies on the parallel, a little north of due east, so the quarter turn
  // ends a little west of the meridian).
  EXPECT_NEAR(ring[1].Lon, 7, 2e-4);
  EXPECT_GT(ring[1].Lat, 45.08);
  EXPECT_NEAR(ring[5].Lat, ring[1].Lat, 1e-9);
  EXPECT_EQ(ring[6].Lat, ring[1].Lat);
  EXPECT_EQ(ring[6].Lon, ring[1].Lon);
  // West of the antimeridian, the point comes back with its own sign.
  const TKMLPoint w = KmlPointFromVector(
      LatLonToVector(-179.5 * std::numbers::pi / 180, -10 * std::numbers::pi / 180));
  EXPECT_NEAR(w.Lon, -179.5, 1e-9);
  EXPECT_NEAR(w.Lat, -10, 1e-9);
  // A quarter turn about the z axis takes x to y.
  const Vector3 y = RotateAboutAxis({0, 0, 1}, {1, 0, 0}, std::numbers::pi / 2);
  EXPECT_NEAR(y.x, 0, 1e-15);
  EXPECT_NEAR(y.y, 1, 1e-15);
}

TEST(AirspaceKml, CircleWithPointsIsDrawnThroughItsPoints) {
  TAirSpace a = Square(4, "CTR");
  a.Radius = 5000;
  a.CenterLat = 45;
  a.CenterLon = 7;
  const std::vector<std::string> lines = Lines(BuildAirspaceKml({a}, {0}));
  const std::vector<std::string> poly(lines.end() - 2 - 5 - 4, lines.end() - 2 - 5);
  EXPECT_EQ(poly,
            (std::vector<std::string>{"007.250000,045.500000,0", "-001.500000,045.500000,0",
                                      "-001.500000,-000.250000,0", "007.250000,045.500000,0"}));
}

TEST(AirspaceKml, RealFilesPassXmllintAndGpsbabel) {
  SKYBENCH_REQUIRE_REAL_FILES();
  test::TempDir dir;
  for (const char* name : {"MW-ASP-National-XCSoar.txt", "2026_03_Airspace_Germany_OA1.txt"}) {
    SCOPED_TRACE(name);
    const OpenAirResult result =
        ParseOpenAir(ReadWholeFile(std::string(SKYBENCH_TESTDATA_DIR) + "/openair/" + name));
    ASSERT_TRUE(result.ok);
    AirSpaceSelection selection;
    long points = 0;
    for (std::uint16_t i = 0; i < result.airspaces.size(); ++i) {
      selection.push_back(i);
      const std::size_t p = result.airspaces[i].Points.size();
      points += 5 + static_cast<long>(p == 0 ? 101 : p);
    }
    const std::string path = dir.Path() + "/airspaces.kml";
    SaveKmlAirspaces(path, result.airspaces, selection);
    ASSERT_EQ(RunTool({"xmllint", "--noout", path}, dir.Path() + "/xmllint.log"), 0)
        << ReadWholeFile(dir.Path() + "/xmllint.log");
    // gpsbabel reads every placemark as a track: all the corners and points.
    EXPECT_EQ(test::GpsbabelTrackPoints("kml", path, dir.Path()), points)
        << ReadWholeFile(dir.Path() + "/gpsbabel.log");
  }
}

TEST(AirspaceKml, SaveRefusesAnEmptySelectionAndKeepsThePreviousFile) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/airspaces.kml";
  WriteFileAtomic(path, "previous");
  try {
    SaveKmlAirspaces(path, {Square(7, "A")}, {});
    ADD_FAILURE() << "saved";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), kEmptySelectionMessage);
  }
  EXPECT_EQ(ReadWholeFile(path), "previous");
  SaveKmlAirspaces(path, {Square(7, "A")}, {0});
  EXPECT_EQ(ReadWholeFile(path), BuildAirspaceKml({Square(7, "A")}, {0}));
}

}  // namespace
}  // namespace sky
