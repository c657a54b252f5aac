// The route grid: its set-up, what counts as a route with points, the position of a row and the
// route length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/RouteGrid.h"
#include "tests/support/NumberText.h"

namespace sky {
namespace {

// One kilometre of a great circle in degrees, as the program measures distances: 60 nautical
// miles of 1.1515 statute miles of 1.609344 km to the degree.
const double kKmPerDegree = 60 * 1.1515 * 1.609344;

// The four grid texts of one route point: latitude, its N or S letter, longitude, its E or W
// letter.
struct Point {
  std::string lat, ns, lon, ew;
};

// Builds a fresh route grid whose row 0 holds the titles and rows 1 to n the points, each named
// "P" plus its row number, so the second point is "P2"; with no points it returns the grid just as
// InitRouteGrid left it.
StringGrid RouteOf(const std::vector<Point>& points) {
  StringGrid grid;
  InitRouteGrid(grid);
  if (points.empty()) return grid;
  grid.SetRowCount(static_cast<int>(points.size()) + 1);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    grid.SetCell(rtcol::kName, r, "P" + std::to_string(r));
    grid.SetCell(rtcol::kLat, r, points[i].lat);
    grid.SetCell(rtcol::kLatHemisphere, r, points[i].ns);
    grid.SetCell(rtcol::kLon, r, points[i].lon);
    grid.SetCell(rtcol::kLonHemisphere, r, points[i].ew);
  }
  return grid;
}

// Twelve decimals keep the latitude 10 km north of 45 degrees exact enough that the round trip
// through text stays well inside the 1e-6 km tolerance.
std::string Text(double v) { return test::FixedText(v, 12); }

TEST(RouteGrid, InitAndClear) {
  // A 3 by 7 grid with a stale cell shows that InitRouteGrid replaces both the size and the
  // contents.
  StringGrid grid(3, 7);
  grid.SetCell(2, 5, "old");
  InitRouteGrid(grid);
  ASSERT_EQ(grid.ColCount(), 16);
  ASSERT_EQ(grid.RowCount(), 2);
  const std::vector<std::string> titles = {"  ",  "Name",    "Lat", "E",  "Lon", "E",
                                           "Alt", "Comment", "Typ", "Ra", "Ne",  "S/G",
                                           "HH",  "MM",      "Gat", "Gap"};
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(grid.Cell(c, 0), titles[static_cast<std::size_t>(c)]);
    EXPECT_EQ(grid.Cell(c, 1), "");
  }
  int resets = 0;
  // Only the second callback is set, and it counts resets, so the check below sees how often
  // ClearRouteGrid fires it.
  grid.SetListener({nullptr, [&resets] { ++resets; }});
  ClearRouteGrid(grid);
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(grid.ColCount(), 0);
  EXPECT_EQ(resets, 1);  // one repaint
}

TEST(RouteGrid, HasRoutePoints) {
  StringGrid cleared;
  EXPECT_FALSE(HasRoutePoints(cleared));
  StringGrid grid;
  InitRouteGrid(grid);
  EXPECT_FALSE(HasRoutePoints(grid));
  // Added rows have empty names and do not count as points; a name in any row, here row 3, does.
  grid.SetRowCount(4);
  EXPECT_FALSE(HasRoutePoints(grid));  // rows, but none named
  grid.SetCell(rtcol::kName, 3, "X");
  EXPECT_TRUE(HasRoutePoints(grid));
  StringGrid one = RouteOf({{"1", "N", "2", "E"}});
  EXPECT_TRUE(HasRoutePoints(one));
}

TEST(RouteGrid, LengthExamples) {
  // Ten km as degrees of latitude; along a meridian that offset alone is the distance.
  const double tenKm = 10 / kKmPerDegree;
  struct Case {
    const char* what;
    std::vector<Point> points;
    double km;
  } const cases[] = {
      {"the empty route", {}, 0},
      {"one point", {{"45.5", "N", "7.25", "E"}}, 0},
      {"two points 10 km apart on a meridian",
       {{"45.000000", "N", "07.000000", "E"}, {Text(45 + tenKm), "N", "07.000000", "E"}},
       10},
      {"a degree of the equator", {{"0", "N", "0", "E"}, {"0", "N", "1", "E"}}, kKmPerDegree},
      {"across the equator by the letters",
       {{"1", "S", "0", "W"}, {"1", "N", "0", "E"}},
       2 * kKmPerDegree},
      {"across the antimeridian",
       {{"0", "N", "179.5", "E"}, {"0", "N", "179.5", "W"}},
       kKmPerDegree},
      {"there and back",
       {{"0", "N", "0", "E"}, {"0", "N", "1", "E"}, {"0", "N", "0", "E"}},
       2 * kKmPerDegree},
      {"the same point twice", {{"46", "N", "8", "E"}, {"46", "N", "8", "E"}}, 0},
  };
  // Each case names itself on failure. The letters S and W make 1 S to 1 N two degrees apart, and
  // 179.5 E to 179.5 W comes out as one degree across the antimeridian.
  for (const Case& c : cases) {
    EXPECT_NEAR(RouteLengthKm(RouteOf(c.points)), c.km, 1e-6) << c.what;
  }
  // kKmPerDegree works out as 60 × 1.1515 × 1.609344 ≈ 111.19, so this pins the constant itself
  // and not just agreement with it.
  EXPECT_NEAR(RouteLengthKm(RouteOf({{"0", "N", "0", "E"}, {"0", "N", "1", "E"}})), 111.19, 0.01);
  // Two rows or fewer give 0 whatever their cells hold.
  EXPECT_EQ(RouteLengthKm(RouteOf({{"x", "?", "", ""}})), 0);
}

TEST(RouteGrid, PositionProblemsNameTheRow) {
  struct Case {
    Point p;
    std::string message;
  } const cases[] = {
      {{"", "N", "1", "E"},
       "Route point 2 \"P2\": the latitude \"\" is not a number from 0 to 90."},
      {{"91", "N", "1", "E"}, "the latitude \"91\""},
      {{"-1", "N", "1", "E"}, "the latitude \"-1\""},
      {{"1,5", "N", "1", "E"}, "the latitude \"1,5\""},
      {{"1", "s", "1", "E"}, "the latitude's letter \"s\" is not N or S."},
      {{"1", "N", "180.5", "E"}, "the longitude \"180.5\" is not a number from 0 to 180."},
      {{"1", "N", "1", ""}, "the longitude's letter \"\" is not E or W."},
  };
  for (const Case& c : cases) {
    // The bad point sits in row 2 between two good ones, so the message must carry that row number
    // and the name "P2".
    const StringGrid grid = RouteOf({{"1", "N", "1", "E"}, c.p, {"2", "N", "2", "E"}});
    // Preset to 7 and 8 so the checks below can see that a failing read writes nothing into the
    // position.
    RoutePosition position{7, 8};
    const std::string problem = RoutePointPosition(grid, 2, position);
    EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
    EXPECT_EQ(position.Lat, 7);
    EXPECT_EQ(position.Lon, 8);
    // RouteLengthKm must throw a ConversionError with the very same text; if it returns instead,
    // the case fails.
    try {
      RouteLengthKm(grid);
      ADD_FAILURE() << c.message;
    } catch (const ConversionError& e) {
      EXPECT_EQ(e.what(), problem);
    }
  }
  // Blanks around a number are accepted, and S and W make latitude and longitude negative.
  const StringGrid grid = RouteOf({{" 45.5 ", "S", "7.25", "W"}});
  RoutePosition position;
  EXPECT_EQ(RoutePointPosition(grid, 1, position), "");
  EXPECT_EQ(position.Lat, -45.5);
  EXPECT_EQ(position.Lon, -7.25);
}

}  // namespace
}  // namespace sky
