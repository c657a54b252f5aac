// Arcs of OpenAir shapes: DA by angles and DB between points, checked point
// by point against a computation in Python, and polygon closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/Errors.h"
#include "formats/OpenAirArcs.h"
#include "tests/support/NumberText.h"
#include "tests/support/PythonNumbers.h"
#include "tests/support/PythonSphere.h"

namespace sky {
namespace {

std::string Num(double v) { return test::RoundTripText(v); }

void ExpectPoints(const std::vector<TSUAPoint>& got, const std::vector<double>& expected) {
  ASSERT_EQ(2 * got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].Lat, expected[2 * i], 1e-9) << "point " << i;
    EXPECT_NEAR(got[i].Lon, expected[2 * i + 1], 1e-9) << "point " << i;
  }
}

using test::kPythonSphere;

const TSUAPoint kCentre{45, 7};

TEST(OpenAirArcs, ArcByAnglesStepsFiveDegreesAndEndsAtTheEndBearing) {
  struct Case {
    const char* argument;
    int direction;
    std::vector<double> bearings;  // of the points, in order
  };
  auto range = [](double from, double to, double step) {
    std::vector<double> v;
    for (double b = from; step > 0 ? b <= to : b >= to; b += step) v.push_back(b);
    return v;
  };
  auto with = [](std::vector<double> v, double last) {
    v.push_back(last);
    return v;
  };
  const Case cases[] = {
      // Clockwise 0 to 90: 0, 5, ..., 80, then the end bearing.
      {"1,0,90", 1, with(range(0, 80, 5), 90)},
      // Counter-clockwise 90 to 0: 90, 85, ..., 10, then 0.
      {"1,90,0", -1, with(range(90, 10, -5), 0)},
      // Blanks around the numbers; across north.
      {" 2 , 350 , 20 ", 1, with({350, 355, 0, 5, 10}, 20)},
      {"2,20,350", -1, with({20, 15, 10, 5, 0}, 350)},
      // No sweep: the end point alone.
      {"1,45,45", 1, {45}},
      {"1,10,-350", 1, {10}},  // -360 degrees: no arc
      // A full turn: every 5 degrees from 0 to 350, then 0 again.
      {"1,0,360", 1, with(range(0, 350, 5), 0)},
      {"1,0,720", 1, with(range(0, 350, 5), 0)},
      // A sweep far beyond one turn is taken modulo 360: 1e18 is 280
      // beyond a whole number of turns.
      {"1,0,1e18", 1, with(range(0, 270, 5), 280)},
      {"1,0,-1e18", 1, with(range(0, 70, 5), 80)},
      // Short of the last step: 7.5 degrees and less end at once.
      {"1,0,7.5", 1, {7.5}},
      {"1,0,7.6", 1, {0, 7.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string radiusText = std::string(c.argument).substr(0, std::string(c.argument).find(','));
    std::erase(radiusText, ' ');
    const double radius = test::ParseDouble(radiusText) * 1851.96;
    std::string script = kPythonSphere + "show([";
    for (double b : c.bearings) script += "dest(45, 7, " + Num(b) + ", " + Num(radius) + "),";
    script += "])\n";
    std::vector<TSUAPoint> points = {{1, 2}};  // points already there stay
    ASSERT_TRUE(AddArcByAngles(c.argument, points, kCentre, c.direction));
    EXPECT_EQ(points.front(), (TSUAPoint{1, 2}));
    points.erase(points.begin());
    ExpectPoints(points, test::PythonNumbers(script));
  }
}

TEST(OpenAirArcs, ArcByAnglesRefusals) {
  std::vector<TSUAPoint> points;
  // Fewer than three words.
  for (const char* argument : {"1,2", "", "1"}) {
    EXPECT_FALSE(AddArcByAngles(argument, points, kCentre, 1)) << argument;
  }
  // A word that is no number, or a value that is no finite number.
  for (const char* argument :
       {"X,0,90", "1,0,9O", "1,0,1e400", "1e306,0,90", "1,-1e308,1e308", "1,0,90;"}) {
    EXPECT_THROW(AddArcByAngles(argument, points, kCentre, 1), ConversionError) << argument;
  }
  EXPECT_TRUE(points.empty());
}

TEST(OpenAirArcs, ArcBetweenPointsMatchesAnIndependentComputation) {
  struct Case {
    const char* argument;
    double lat1, lon1, lat2, lon2;
    int direction;
  };
  const Case cases[] = {
      // East of the centre to north of it, counter-clockwise and clockwise.
      {"45:00:00 N 007:10:00 E, 45:10:00 N 007:00:00 E", 45, 7 + 10.0 / 60, 45 + 10.0 / 60, 7, -1},
      {"45:00:00 N 007:10:00 E, 45:10:00 N 007:00:00 E", 45, 7 + 10.0 / 60, 45 + 10.0 / 60, 7, 1},
      // Close to each other: the first and the last point only.
      {"45:10:00 N 007:00:00 E,45:10:00 N 007:00:30 E", 45 + 10.0 / 60, 7, 45 + 10.0 / 60,
       7 + 0.5 / 60, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::vector<TSUAPoint> points;
    ASSERT_TRUE(AddArcBetweenPoints(c.argument, points, kCentre, c.direction));
    const std::string script = kPythonSphere + "show(db_arc(45, 7, " + Num(c.lat1) + ", " +
                               Num(c.lon1) + ", " + Num(c.lat2) + ", " + Num(c.lon2) + ", " +
                               std::to_string(c.direction) + "))\n";
    ExpectPoints(points, test::PythonNumbers(script));
  }
}

TEST(OpenAirArcs, ArcBetweenPointsRefusals) {
  std::vector<TSUAPoint> points;
  for (const char* argument :
       {"45:00:00 N 007:10:00 E", "45:00 N, 45:10:00 N 007:00:00 E", "45 N 7 E, 46 N"})
    EXPECT_FALSE(AddArcBetweenPoints(argument, points, kCentre, 1)) << argument;
  EXPECT_THROW(AddArcBetweenPoints("45 N 7 E, 4X6 N 7 E", points, kCentre, 1), ConversionError);
}

TEST(OpenAirArcs, ClosePolygon) {
  struct Case {
    std::vector<TSUAPoint> points, closed;
  };
  const TSUAPoint a{1, 2}, b{3, 4}, c{1, 4};
  const Case cases[] = {
      {{}, {}},
      {{a}, {a}},
      {{a, b}, {a, b, a}},
      {{a, b, c}, {a, b, c, a}},
      {{a, b, c, a}, {a, b, c, a}},
      {{a, b, TSUAPoint{1, 2.0000001}}, {a, b, TSUAPoint{1, 2.0000001}, a}},
  };
  for (const Case& k : cases) {
    std::vector<TSUAPoint> points = k.points;
    ClosePolygon(points);
    EXPECT_EQ(points, k.closed);
  }
}

}  // namespace
}  // namespace sky
