// The route KML export: the document line by line, the cylinder rings against an independent
// computation, and the file checked by xmllint and read by gpsbabel.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/RouteGrid.h"
#include "formats/RouteKml.h"
#include "tests/support/KmlExpected.h"
#include "tests/support/NumberText.h"
#include "tests/support/RouteGrids.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using Row = std::vector<std::string>;
// Used for every degree-to-radian conversion in the reference ring computation below.
const double kPi = 3.14159265358979323846;

// The ring point at a bearing, found by turning the point's unit vector towards the bearing by
// the angle radius / 6378137 (a rotation in space, not the spherical formulas of the export).
std::array<double, 2> RingPointByVectors(double latDeg, double lonDeg, double radius,
                                         double bearingDeg) {
  // Takes latitude first but returns longitude first, the lon,lat order of KML coordinates, so
  // callers unpack it as [lon, lat].
  const double lat = latDeg * kPi / 180, lon = lonDeg * kPi / 180;
  // d is the ring's arc from the centre in radians. For example, 400 m gives 400 / 6378137 ≈
  // 6.2714e-5 rad ≈ 0.0035933°, the latitude step the next test expects at bearing 0.
  const double b = bearingDeg * kPi / 180, d = radius / 6378137.0;
  // The centre as a unit vector in Earth-centred axes: x through latitude 0, longitude 0 and z
  // through the north pole.
  const std::array<double, 3> p = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon),
                                   std::sin(lat)};
  // The unit tangent pointing north at p (the derivative of p by latitude), perpendicular to both
  // p and east.
  const std::array<double, 3> north = {-std::sin(lat) * std::cos(lon),
                                       -std::sin(lat) * std::sin(lon), std::cos(lat)};
  // The unit tangent pointing east, which has no z part; p, north and east form an orthonormal
  // set.
  const std::array<double, 3> east = {-std::sin(lon), std::cos(lon), 0};
  std::array<double, 3> q{};
  // Rotates p by d towards the direction cos b·north + sin b·east, so q stays a unit vector.
  // Bearing 0 moves north and bearing 90 moves east.
  for (int i = 0; i < 3; ++i)
    q[i] = std::cos(d) * p[i] + std::sin(d) * (std::cos(b) * north[i] + std::sin(b) * east[i]);
  // atan2 already yields longitudes in -180 .. 180, so points past the antimeridian come out with
  // the opposite sign, as the export's wrapping must too.
  return {std::atan2(q[1], q[0]) * 180 / kPi, std::atan2(q[2], std::hypot(q[0], q[1])) * 180 / kPi};
}

// The difference of two longitudes, the short way round.
double LonDifference(double a, double b) {
  // fmod keeps the sign of a - b, so d lies in (-360, 360) before the two corrections. For
  // example, 179.9999 against -179.9999 gives 359.9998, then -0.0002.
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// A ring holds 37 points at 10° steps from north, so index 9 is due east. Its latitude dips just
// under 46 because the great circle heading east curves towards the equator.
TEST(RouteKml, RingExamples) {
  // 46 N 8 E with a radius of 400 m: north at 46.0035933, east at 8.0051727 / 45.9999999.
  const std::vector<RingPoint> ring = CylinderRing(46.0, 8.0, 400);
  // Bearings 0, 10, ... 360: the last point repeats the first and closes the ring.
  ASSERT_EQ(ring.size(), 37u);
  EXPECT_NEAR(ring[0].Lon, 8.0, 1e-12);
  EXPECT_NEAR(ring[0].Lat, 46.0035933, 1e-7);
  EXPECT_NEAR(ring[9].Lon, 8.0051727, 1e-7);
  EXPECT_NEAR(ring[9].Lat, 45.9999999, 1e-7);
  // The closing latitude must match exactly, while longitude is allowed rounding from the sine at
  // 360°.
  EXPECT_EQ(ring[36].Lat, ring[0].Lat);
  EXPECT_NEAR(ring[36].Lon, ring[0].Lon, 1e-12);

  // A radius of 0 collapses every ring point onto the centre.
  for (const RingPoint& p : CylinderRing(-33.5, 151.25, 0)) {
    EXPECT_NEAR(p.Lat, -33.5, 1e-12);
    EXPECT_NEAR(p.Lon, 151.25, 1e-12);
  }
}

// The cases cover a near-polar centre, both sides of the antimeridian, a 100 km ring and 65535 m,
// the top of the 16-bit range.
TEST(RouteKml, RingsAgainstRotatedVectors) {
  struct Case {
    double lat, lon, radius;
  } const cases[] = {
      {46, 8, 400},     {-45.5, -7.25, 2000}, {0, 0, 100000},
      {89.9, 30, 5000}, {-12, 179.999, 400},  {-12, -179.999, 400},
      {60, 180, 1000},  {0, -180, 65535},     {33.85695, 151.2, 10},
  };
  for (const Case& c : cases) {
    const std::vector<RingPoint> ring = CylinderRing(c.lat, c.lon, c.radius);
    ASSERT_EQ(ring.size(), 37u);
    for (int i = 0; i < 37; ++i) {
      // The bearing for index i is 10·i, the same order the export uses.
      const auto [lon, lat] = RingPointByVectors(c.lat, c.lon, c.radius, 10.0 * i);
      SCOPED_TRACE(test::FixedText(c.lat, 6) + " " + test::FixedText(c.lon, 6) + " bearing " +
                   std::to_string(10 * i));
      EXPECT_NEAR(ring[i].Lat, lat, 1e-7);
      // Compared through LonDifference so that 180 and -180 count as the same meridian.
      EXPECT_NEAR(LonDifference(ring[i].Lon, lon), 0, 1e-7);
      // Wrapped into -180 .. 180 on both sides of the antimeridian.
      EXPECT_GE(ring[i].Lon, -180.0);
      EXPECT_LE(ring[i].Lon, 180.0);
    }
  }
  // Near the antimeridian the eastern half of a ring lies beyond it: west longitudes.
  const std::vector<RingPoint> east = CylinderRing(-12, 179.999, 400);
  // 400 m at 12° S spans about 0.00367° of longitude, so due east of 179.999 lies near 180.0027,
  // which wraps to about -179.9973.
  EXPECT_LT(east[9].Lon, -179.99);
  const std::vector<RingPoint> west = CylinderRing(-12, -179.999, 400);
  // Index 27 is due west, which crosses the antimeridian the other way.
  EXPECT_GT(west[27].Lon, 179.99);
}

// The lines every route document starts with, its name being "Route".
const std::vector<std::string> kHead = test::ExpectedKmlHead("Route");

// Reads "lon,lat,2000 " ring lines.
std::array<double, 2> RingLine(const std::string& line) {
  std::smatch m;
  // Ring lines carry a fixed altitude of 2000 and a trailing space. Group 1 is the longitude and
  // group 2 the latitude.
  EXPECT_TRUE(std::regex_match(line, m, std::regex("(-?[0-9.]+),(-?[0-9.]+),2000 "))) << line;
  return {sky::test::ParseDouble(m[1]), sky::test::ParseDouble(m[2])};
}

// The row's cells run name, latitude, N/S, longitude, E/W, altitude, description, symbol, radius,
// near distance. S and W become minus signs before the zero-padded text, and & in the name is
// escaped.
TEST(RouteKml, OnePointSouthWestLineByLine) {
  const StringGrid grid = test::RouteGridOf(
      {{"A&B", "45.500000", "S", "07.250000", "W", "-12", "x<y>", " ", "", "100"}});
  const std::vector<std::string> lines = test::DocumentLines(BuildRouteKml(grid));
  ASSERT_GT(lines.size(), kHead.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + kHead.size()), kHead);

  std::vector<std::string> expect = {"<Placemark>",
                                     "<name>A&amp;B</name>",
                                     "<LookAt>",
                                     "<longitude>-07.250000</longitude>",
                                     "<latitude>-45.500000</latitude>",
                                     "<range>400</range>",  // the default radius
                                     "<tilt>0</tilt>",
                                     "<heading>0</heading>",
                                     "</LookAt>",
                                     "<Style>",
                                     "<IconStyle>",
                                     "<color>ff0000ff</color>",
                                     "</IconStyle>",
                                     "<LineStyle>",
                                     "<color>82e76259</color>",
                                     "</LineStyle>",
                                     "<PolyStyle>",
                                     "<color>50ff3752</color>",
                                     "<fill>1</fill>",
                                     "<outline>0</outline>",
                                     "</PolyStyle>",
                                     "</Style>",
                                     "<Polygon>",
                                     "<extrude>1</extrude>",
                                     "<tessellate>1</tessellate>",
                                     "<altitudeMode>relativeToGround</altitudeMode>",
                                     "<outerBoundaryIs>",
                                     "<LinearRing >",
                                     "<coordinates>"};
  // at walks through the document past the head, and each block is checked in order.
  std::size_t at = kHead.size();
  for (const std::string& line : expect) ASSERT_EQ(lines.at(at++), line);
  // The outer boundary's 37 ring lines follow the coordinates tag.
  std::vector<std::string> outer(lines.begin() + at, lines.begin() + at + 37);
  at += 37;
  for (const char* line : {"</coordinates>", "</LinearRing>", "</outerBoundaryIs>",
                           "<innerBoundaryIs>", "<LinearRing >", "<coordinates>"})
    ASSERT_EQ(lines.at(at++), line);
  std::vector<std::string> inner(lines.begin() + at, lines.begin() + at + 37);
  at += 37;
  // The inner boundary repeats the outer ring line for line.
  EXPECT_EQ(inner, outer);
  for (int i = 0; i < 37; ++i) {
    const auto [lon, lat] = RingLine(outer[i]);
    const auto [elon, elat] = RingPointByVectors(-45.5, -7.25, 400, 10.0 * i);
    // Tighter than the ring test, since the printed text is compared directly with the reference.
    EXPECT_NEAR(lon, elon, 1e-9) << outer[i];
    EXPECT_NEAR(lat, elat, 1e-9) << outer[i];
  }
  // After the cylinder comes a marker placemark with the escaped description and the point's own
  // altitude. Then comes the task line, drawn through every point at 500.
  const std::vector<std::string> tail = {"</coordinates>",
                                         "</LinearRing>",
                                         "</innerBoundaryIs>",
                                         "</Polygon>",
                                         "</Placemark>",
                                         "<Placemark>",
                                         "<name>A&amp;B</name>",
                                         "<description>x&lt;y&gt;</description>",
                                         "<styleUrl>#msn_placemark_circle</styleUrl>",
                                         "<Point>",
                                         "<coordinates>-07.250000,-45.500000,-12</coordinates>",
                                         "</Point>",
                                         "</Placemark>",
                                         "<Placemark>",
                                         "<name>Task Line</name>",
                                         "<LineStyle>",
                                         "<color>ffff0000</color>",
                                         "<width>1.5</width>",
                                         "</LineStyle>",
                                         "<LineString>",
                                         "<tessellate>1</tessellate>",
                                         "<altitudeMode>relativeToGround</altitudeMode>",
                                         "<coordinates>",
                                         "-07.250000,-45.500000,500 ",
                                         "</coordinates>",
                                         "</LineString>",
                                         "</Placemark>"};
  std::vector<std::string> end = tail;
  // The closing lines shared by all KML documents follow the task line.
  end.insert(end.end(), test::kExpectedKmlTail.begin(), test::kExpectedKmlTail.end());
  EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.end()), end);
}

// Each case corrupts one cell of the second of two good rows. The message must name that row by
// its 1-based position.
TEST(RouteKml, RadiusAndRowsRefused) {
  const Row good = {"OK", "46", "N", "8", "E", "100", "", " ", "400", "100"};
  struct Case {
    const char* what;
    int col;
    std::string cell, message;
  } const cases[] = {
      {"radius not a number", 9, "4O0", "Route point 2 \"BAD\": the radius \"4O0\""},
      {"radius negative", 9, "-5", "the radius \"-5\" is not a number of metres from 0 up."},
      {"latitude", 2, "", "Waypoint 2 (\"BAD\"): the latitude"},
      {"letter", 5, "X", "hemisphere"},
      {"altitude", 6, "1e3", "the altitude"},
  };
  test::TempDir dir;
  const std::string path = dir.Path() + "/route.kml";
  // The file already holds "previous", so any write by a refused save would show.
  WriteFileAtomic(path, "previous");
  for (const Case& c : cases) {
    std::vector<Row> rows = {good, good};
    rows[1][0] = "BAD";
    // col is 1-based: 9 is the radius, 2 the latitude, 5 the E/W letter and 6 the altitude.
    rows[1][static_cast<std::size_t>(c.col - 1)] = c.cell;
    try {
      SaveKmlRoute(test::RouteGridOf(rows), path);
      // Reached only if the save did not throw.
      ADD_FAILURE() << c.what;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.what << ": " << e.what();
    }
    // A refused save must leave the existing file untouched.
    EXPECT_EQ(ReadWholeFile(path), "previous") << c.what;
  }
  // A grid with no point rows is refused as well.
  StringGrid empty;
  InitRouteGrid(empty);
  EXPECT_THROW(SaveKmlRoute(empty, path), FileError);
  EXPECT_EQ(ReadWholeFile(path), "previous");
  // A radius with a fraction draws its ring as given.
  const std::string text =
      BuildRouteKml(test::RouteGridOf({{"R", "46", "N", "8", "E", "1", "", "", "2.5"}}));
  EXPECT_NE(text.find("<range>2.5</range>"), std::string::npos);
}

TEST(RouteKml, XmllintAndGpsbabelReadTheFile) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/route.kml";
  const std::vector<Row> rows = {
      {"A&B", "45.500000", "N", "07.250000", "W", "1200", "fish & chips <cheap>", "A", "1000"},
      {"Z\xFCrich", "47.366667", "N", "08.550000", "E", "408", "Latin-1 \xE9t\xE9\x01", "", ""},
      {"DATE", "12.000000", "S", "179.999000", "E", "-3", "\"q\" 'a'", "Flag", "400"},
  };
  // The second row's name and description hold bytes above 127 and a control byte, which the
  // export must write as a file both tools accept.
  SaveKmlRoute(test::RouteGridOf(rows), path);
  // Converts the saved KML to GPX text; an empty result means the conversion produced nothing.
  const std::string text = test::KmlAsGpx(path, dir.Path());
  ASSERT_FALSE(text.empty());

  // The markers are its waypoints.
  const std::vector<test::GpxWaypoint> expect = {{45.5, -7.25, 1200, "A&B"},
                                                 {47.366667, 8.55, 408, "Z\xC3\xBCrich"},
                                                 {-12, 179.999, -3, "DATE"}};
  test::ExpectGpxWaypoints(test::GpxWaypoints(text), expect);

  // Each cylinder is a track of its 37 ring points at 2000 m, named after its point; the task
  // line a track through the points at 500 m.
  static const std::regex trk("<trk>\\s*<name>([^<]*)</name>([\\s\\S]*?)</trk>");
  static const std::regex trkpt(
      "<trkpt lat=\"([-0-9.]+)\" lon=\"([-0-9.]+)\">\\s*<ele>([-0-9.]+)</ele>");
  // The second row's empty radius cell draws the default 400 m.
  const double radii[] = {1000, 400, 400};
  int tracks = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), trk); it != std::sregex_iterator();
       ++it, ++tracks) {
    const std::string body = (*it)[2];
    std::vector<std::array<double, 3>> points;
    for (auto p = std::sregex_iterator(body.begin(), body.end(), trkpt);
         p != std::sregex_iterator(); ++p)
      points.push_back({sky::test::ParseDouble((*p)[1]), sky::test::ParseDouble((*p)[2]),
                        sky::test::ParseDouble((*p)[3])});
    // The first three tracks are the cylinders in row order, and the fourth is the task line.
    if (tracks < 3) {
      EXPECT_EQ(test::UnescapeXml((*it)[1]), expect[static_cast<std::size_t>(tracks)].name);
      ASSERT_EQ(points.size(), 37u);
      for (int i = 0; i < 37; ++i) {
        const auto [lon, lat] = RingPointByVectors(expect[static_cast<std::size_t>(tracks)].lat,
                                                   expect[static_cast<std::size_t>(tracks)].lon,
                                                   radii[tracks], 10.0 * i);
        // GPX gives the latitude first, so points[i][0] is latitude, unlike the ring helper's
        // return order.
        EXPECT_NEAR(points[static_cast<std::size_t>(i)][0], lat, 1e-8);
        EXPECT_NEAR(LonDifference(points[static_cast<std::size_t>(i)][1], lon), 0, 1e-8);
        EXPECT_EQ(points[static_cast<std::size_t>(i)][2], 2000);
      }
    } else {
      EXPECT_EQ((*it)[1], "Task Line");
      ASSERT_EQ(points.size(), 3u);
      for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(points[i][0], expect[i].lat, 1e-6);
        EXPECT_NEAR(points[i][1], expect[i].lon, 1e-6);
        EXPECT_EQ(points[i][2], 500);
      }
    }
  }
  // Three cylinders and one task line.
  EXPECT_EQ(tracks, 4);
  // The description's escaping survives the round trip through gpsbabel.
  EXPECT_NE(text.find("fish &amp; chips &lt;cheap&gt;"), std::string::npos);
}

}  // namespace
}  // namespace sky
