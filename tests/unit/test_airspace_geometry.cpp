// Sphere geometry of the airspace model: destination point, distance and
// bearing, angle normalisation and the boxes and centres of airspaces,
// against the model's examples and against a computation in Python.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/AirspaceBounds.h"
#include "data/SphereGeometry.h"
#include "tests/support/NumberText.h"
#include "tests/support/PythonNumbers.h"
#include "tests/support/PythonSphere.h"

namespace sky {
namespace {

using test::kPythonSphere;
using test::PythonNumbers;

// Each printed line gives two numbers, so expected holds latitude and longitude pairs: indices 2i
// and 2i + 1 belong to case i. The cases cover all four compass points, southern and western
// hemispheres, a 1000 km leg and a start 0.1 degree from the pole.
TEST(SphereGeometry, DestinationPointMatchesAnIndependentComputation) {
  struct Case {
    double lat, lon, bearing, distance;
  };
  const std::vector<Case> cases = {
      {45, 7, 0, 10000},
      {45, 7, 90, 10000},
      {45, 7, 180, 10000},
      {45, 7, 270, 10000},
      {-15.67275, 34.916533, 33, 37039.2},
      {54.2, 13.7, 359, 1e6},
      {-33.9, -70.6, 123.4, 250000},
      {0, 0, 45, 5000},
      {89.9, 10, 180, 20000},
  };
  std::string script = kPythonSphere;
  for (const Case& c : cases)
    script += "print('%.12f %.12f' % dest(" + test::FixedText(c.lat, 6) + ", " +
              test::FixedText(c.lon, 6) + ", " + test::FixedText(c.bearing, 6) + ", " +
              test::FixedText(c.distance, 6) + "))\n";
  const std::vector<double> expected = PythonNumbers(script);
  ASSERT_EQ(expected.size(), 2 * cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const TSUAPoint p = DestinationPoint(c.lat, c.lon, c.bearing, c.distance);
    EXPECT_NEAR(p.Lat, expected[2 * i], 1e-9);
    EXPECT_NEAR(p.Lon, expected[2 * i + 1], 1e-9);
  }
}

TEST(SphereGeometry, DestinationPointEdgeCases) {
  // No distance: the start itself.
  const TSUAPoint same = DestinationPoint(45.5, 7.25, 123, 0);
  EXPECT_NEAR(same.Lat, 45.5, 1e-12);
  EXPECT_NEAR(same.Lon, 7.25, 1e-12);
  // About 2 degrees of arc along the equator across the antimeridian: the
  // truncating remainder keeps the sign of a negative sum.
  const double twoDegrees = 2 * std::numbers::pi / 180 * kSphereRadius;
  // Two degrees west of -179 comes out as -181, unwrapped, while two degrees east of 179 gives
  // -179, so a sum of 181 is brought back but -181 is not.
  EXPECT_NEAR(DestinationPoint(0, -179, 270, twoDegrees).Lon, -181, 1e-9);
  EXPECT_NEAR(DestinationPoint(0, 179, 90, twoDegrees).Lon, -179, 1e-9);
  // Due north by one degree of arc.
  const TSUAPoint north = DestinationPoint(10, 20, 0, std::numbers::pi / 180 * kSphereRadius);
  EXPECT_NEAR(north.Lat, 11, 1e-12);
  EXPECT_NEAR(north.Lon, 20, 1e-12);
}

TEST(SphereGeometry, DistanceAndBearing) {
  const DistanceBearing same = DistanceAndBearing(45, 7, 45, 7);
  // Equal points must give exactly 0 for both, not merely near it.
  EXPECT_EQ(same.Distance, 0);
  EXPECT_EQ(same.Bearing, 0);
  EXPECT_NEAR(DistanceAndBearing(45, 7, 46, 7).Bearing, 0, 1e-12);
  EXPECT_NEAR(DistanceAndBearing(45, 7, 46, 7).Distance, std::numbers::pi / 180 * kSphereRadius,
              1e-6);
  // Along the equator east is 90 and west is 270, not -90.
  EXPECT_NEAR(DistanceAndBearing(0, 7, 0, 8).Bearing, 90, 1e-12);
  EXPECT_NEAR(DistanceAndBearing(0, 7, 0, 6).Bearing, 270, 1e-12);
  EXPECT_NEAR(DistanceAndBearing(45, 7, 44, 7).Bearing, 180, 1e-12);

  struct Case {
    double lat1, lon1, lat2, lon2;
  };
  // Three short legs and one long one across both hemispheres; distances are checked to 1e-5 and
  // bearings to 1e-9.
  const std::vector<Case> cases = {{52.41, 13.13, 52.37, 13.14},
                                   {-15.67, 34.92, -15.23, 35.65},
                                   {54.8, 8.86, 54.81, 8.85},
                                   {-33, -70, 40, 120}};
  std::string script = kPythonSphere;
  for (const Case& c : cases)
    script += "print('%.12f %.12f' % dist_brg(" + test::FixedText(c.lat1, 6) + ", " +
              test::FixedText(c.lon1, 6) + ", " + test::FixedText(c.lat2, 6) + ", " +
              test::FixedText(c.lon2, 6) + "))\n";
  const std::vector<double> expected = PythonNumbers(script);
  ASSERT_EQ(expected.size(), 2 * cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(i);
    const DistanceBearing db = DistanceAndBearing(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_NEAR(db.Distance, expected[2 * i], 1e-5);
    EXPECT_NEAR(db.Bearing, expected[2 * i + 1], 1e-9);
  }
}

TEST(SphereGeometry, NormalizeAngle) {
  struct Case {
    double angle, expected;
  };
  // Negative angles come up from below: -90 gives 270 and -725 gives 355, that is -5 + 360; -1e18
  // gives 80, that is 360 - 280.
  const Case cases[] = {{0, 0},
                        {359.5, 359.5},
                        {360, 0},
                        {-90, 270},
                        {725, 5},
                        {-725, 355},
                        {-360, 0},
                        {1080.25, 0.25},
                        {-0.5, 359.5},
                        // Far beyond one turn, in one step: 1e18 = 360 x 2777777777777777 + 280.
                        {1e18, 280},
                        {-1e18, 80}};
  // EXPECT_DOUBLE_EQ allows only a few units in the last place, so 1080.25 must give 0.25 without
  // a larger rounding trace.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NormalizeAngle(c.angle), c.expected) << c.angle;
  // NaN comes back as NaN, not as a number in range.
  EXPECT_TRUE(std::isnan(NormalizeAngle(std::numeric_limits<double>::quiet_NaN())));
  // A remainder too small to add to 360 without rounding up stays in range.
  const double tiny = NormalizeAngle(-1e-20);
  EXPECT_GE(tiny, 0);
  EXPECT_LT(tiny, 360);
}

TEST(AirspaceBounds, CircleSpansItsFourDestinationPoints) {
  TAirSpace circle;
  circle.CenterLat = 45;
  circle.CenterLon = 7;
  circle.Radius = 10000;
  std::string script = kPythonSphere;
  for (const char* bearing : {"0", "90", "180", "270"})
    script += "print('%.12f %.12f' % dest(45, 7, " + std::string(bearing) + ", 10000))\n";
  // Four lat, lon pairs in bearing order 0, 90, 180, 270: p[0] is the north latitude, p[3] the
  // east longitude, p[4] the south latitude and p[7] the west longitude.
  const std::vector<double> p = PythonNumbers(script);
  ASSERT_EQ(p.size(), 8u);
  const AirspaceBox box = CircleBounds(circle);
  EXPECT_NEAR(box.MaxLat, p[0], 1e-9);  // north
  EXPECT_NEAR(box.MaxLon, p[3], 1e-9);  // east
  EXPECT_NEAR(box.MinLat, p[4], 1e-9);  // south
  EXPECT_NEAR(box.MinLon, p[7], 1e-9);  // west

  AirSpaceList list = {circle};
  // The list form must give exactly the box CircleBounds gives, hence EXPECT_EQ rather than a
  // tolerance.
  ComputeAirspaceBounds(list);
  EXPECT_EQ(list[0].MaxLat, box.MaxLat);
  EXPECT_EQ(list[0].MinLon, box.MinLon);
  EXPECT_EQ(list[0].CenterLat, 45);  // the centre stays
  EXPECT_EQ(list[0].CenterLon, 7);
}

TEST(AirspaceBounds, PolygonCentreIsTheCentreOfItsBox) {
  TAirSpace polygon;
  polygon.CenterLat = 99;  // replaced
  // Latitudes run 50 to 51 and longitudes 10 to 12, so the box centre is (50.5, 11), while the
  // mean of the five listed points is not.
  polygon.Points = {{50, 10}, {50, 12}, {51, 12}, {50.2, 10.1}, {50, 10}};
  TAirSpace zeroRadius = polygon;  // a radius of 0 is no circle
  // As a copy of polygon it carries CenterLat 99. Its box, -12 to -10 by -21 to -20, gives the
  // centre (-11, -20.5), so the old centre is replaced here too.
  zeroRadius.Points = {{-10, -20}, {-12, -21}, {-10, -20}};
  AirSpaceList list = {polygon, zeroRadius};
  ComputeAirspaceBounds(list);
  EXPECT_EQ(list[0].MaxLon, 12);
  EXPECT_EQ(list[0].MinLon, 10);
  EXPECT_EQ(list[0].MaxLat, 51);
  EXPECT_EQ(list[0].MinLat, 50);
  // The box's centre, not the centroid of the points.
  EXPECT_EQ(list[0].CenterLat, 50.5);
  EXPECT_EQ(list[0].CenterLon, 11);
  EXPECT_EQ(list[1].MaxLat, -10);
  EXPECT_EQ(list[1].MinLat, -12);
  EXPECT_EQ(list[1].CenterLat, -11);
  EXPECT_EQ(list[1].CenterLon, -20.5);
}

}  // namespace
}  // namespace sky
