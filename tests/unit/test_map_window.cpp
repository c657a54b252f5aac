#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "formats/MapWindow.h"
#include "formats/SrtmTile.h"

namespace sky {
namespace {

// Windows whose cut was worked out by hand: each bound's distance from the
// north-west corner of the tiles, one sample every 3 arc-seconds.
struct CutCase {
  const char* what;
  MapBounds bounds;  // north, south, east, west
  int latN, latS, lonE, lonW;
  std::size_t rowStart, rowEnd, colStart, colEnd;
  std::vector<std::string> tiles;
};

const std::vector<CutCase>& CutCases() {
  static const std::vector<CutCase> cases = {
      {"two tile rows (the worked example)",
       {46.2, 45.8, 9.3, 8.7},
       46,
       45,
       9,
       8,
       960,
       1440,
       840,
       1560,
       {"N46E008.hgt", "N46E009.hgt", "N45E008.hgt", "N45E009.hgt"}},
      {"within one tile row",
       {45.9, 45.1, 9.6, 9.2},
       45,
       45,
       9,
       9,
       120,
       1080,
       240,
       720,
       {"N45E009.hgt"}},
      {"three tile rows",
       {47.5, 45.25, 9.5, 9.25},
       47,
       45,
       9,
       9,
       600,
       3300,
       300,
       600,
       {"N47E009.hgt", "N46E009.hgt", "N45E009.hgt"}},
      {"across the equator",
       {0.5, -0.5, 10.5, 10.25},
       0,
       -1,
       10,
       10,
       600,
       1800,
       300,
       600,
       {"N00E010.hgt", "S01E010.hgt"}},
      {"across the Greenwich meridian",
       {51.6, 51.4, 1.2, -0.3},
       51,
       51,
       1,
       -1,
       480,
       720,
       840,
       2640,
       {"N51W001.hgt", "N51E000.hgt", "N51E001.hgt"}},
      {"north on a negative whole degree",
       {-33.0, -33.5, 151.3, 151.1},
       -34,
       -34,
       151,
       151,
       0,
       600,
       120,
       360,
       {"S34E151.hgt"}},
      {"southern and western",
       {-22.8, -23.1, -43.1, -43.4},
       -23,
       -24,
       -44,
       -44,
       960,
       1320,
       720,
       1080,
       {"S23W044.hgt", "S24W044.hgt"}},
      {"on positive whole degrees",
       {46.0, 45.0, 9.0, 8.0},
       46,
       45,
       9,
       8,
       1200,
       2400,
       0,
       1200,
       {"N46E008.hgt", "N46E009.hgt", "N45E008.hgt", "N45E009.hgt"}},
      {"on negative whole degrees",
       {-1.0, -2.0, -1.0, -2.0},
       -2,
       -3,
       -2,
       -3,
       0,
       1200,
       1200,
       2400,
       {"S02W003.hgt", "S02W002.hgt", "S03W003.hgt", "S03W002.hgt"}},
      // 3/32 and 5/32 of a degree are 112.5 and 187.5 samples: halves go to
      // the even neighbour.
      {"halves to even",
       {45.5, 45.25, 8.15625, 8.09375},
       45,
       45,
       8,
       8,
       600,
       900,
       112,
       188,
       {"N45E008.hgt"}},
  };
  return cases;
}

TEST(MapWindow, WindowsAreCutAtEachBoundsDistanceFromTheNorthWestCorner) {
  for (const CutCase& c : CutCases()) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(CheckMapBounds(c.bounds), BoundsProblem::None);
    const MapWindow w = CutMapWindow(c.bounds);
    EXPECT_EQ(w.LatN, c.latN);
    EXPECT_EQ(w.LatS, c.latS);
    EXPECT_EQ(w.LonE, c.lonE);
    EXPECT_EQ(w.LonW, c.lonW);
    EXPECT_EQ(w.RowStart, c.rowStart);
    EXPECT_EQ(w.RowEnd, c.rowEnd);
    EXPECT_EQ(w.ColStart, c.colStart);
    EXPECT_EQ(w.ColEnd, c.colEnd);
    EXPECT_EQ(w.Rows(), c.rowEnd - c.rowStart + 1);
    EXPECT_EQ(w.Columns(), c.colEnd - c.colStart + 1);
    EXPECT_EQ(w.TileNames(), c.tiles);
    EXPECT_EQ(w.TileRows() * w.TileColumns(), c.tiles.size());
    // The window spans the bounds' distance in samples.
    EXPECT_NEAR(static_cast<double>(w.Rows() - 1), (c.bounds[kNorth] - c.bounds[kSouth]) * 1200,
                1.0);
    EXPECT_NEAR(static_cast<double>(w.Columns() - 1), (c.bounds[kEast] - c.bounds[kWest]) * 1200,
                1.0);
  }
  // The worked example's grid: 481 rows of 721 samples.
  const MapWindow example = CutMapWindow({46.2, 45.8, 9.3, 8.7});
  EXPECT_EQ(example.Rows(), 481u);
  EXPECT_EQ(example.Columns(), 721u);
}

TEST(MapWindow, BoundsThatMakeNoWindowAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    MapBounds bounds;
    BoundsProblem problem;
  } cases[] = {
      {{nan, 45.8, 9.3, 8.7}, BoundsProblem::NotNumbers},
      {{46.2, 45.8, inf, 8.7}, BoundsProblem::NotNumbers},
      {{46.2, 46.2, 9.3, 8.7}, BoundsProblem::NotAWindow},
      {{45.8, 46.2, 9.3, 8.7}, BoundsProblem::NotAWindow},
      {{46.2, 45.8, 8.7, 8.7}, BoundsProblem::NotAWindow},
      {{46.2, 45.8, 8.7, 9.3}, BoundsProblem::NotAWindow},
      {{90.5, 45.8, 9.3, 8.7}, BoundsProblem::OutOfRange},
      {{46.2, -91, 9.3, 8.7}, BoundsProblem::OutOfRange},
      {{46.2, 45.8, 180.5, 8.7}, BoundsProblem::OutOfRange},
      {{46.2, 45.8, 9.3, -181}, BoundsProblem::OutOfRange},
      {{50, 40, 20, 5}, BoundsProblem::TooLarge},      // 11 x 16 tiles
      {{46, 45.5, 60, -50}, BoundsProblem::TooLarge},  // 2 x 111 tiles
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckMapBounds(c.bounds), c.problem)
        << c.bounds[0] << " " << c.bounds[1] << " " << c.bounds[2] << " " << c.bounds[3];
    EXPECT_THROW(CutMapWindow(c.bounds), ConversionError);
    EXPECT_FALSE(BoundsProblemText(c.problem).empty());
  }
  // The largest window the Maps tab makes (radius 200 km at 60 degrees) fits.
  EXPECT_EQ(CheckMapBounds({63.59, 56.41, 13.59, 6.41}), BoundsProblem::None);
}

// The Maps tab's example: centre 45.5, 9.0 and a radius of 10 km.
TEST(MapWindow, TheWindowAroundACentre) {
  const MapBounds b = MapBoundsAround(45.5, 9.0, 10);
  const double d = 10000 / (std::cos(45.5 * 3.14159265358979323846 / 180) * 111320);
  EXPECT_NEAR(d, 0.128164, 1e-6);
  EXPECT_NEAR(b[kNorth], 45.628164, 1e-6);
  EXPECT_NEAR(b[kSouth], 45.371836, 1e-6);
  EXPECT_NEAR(b[kWest], 8.871836, 1e-6);
  EXPECT_NEAR(b[kEast], 9.128164, 1e-6);
  const MapWindow w = CutMapWindow(b);
  EXPECT_EQ(w.TileNames(), (std::vector<std::string>{"N45E008.hgt", "N45E009.hgt"}));
  const FineTuningLimits l = FineTuningLimitsOf(w);
  EXPECT_DOUBLE_EQ(l.LatMin, 45);
  EXPECT_DOUBLE_EQ(l.LatMax, 45.999);
  EXPECT_DOUBLE_EQ(l.LonMin, 8);
  EXPECT_DOUBLE_EQ(l.LonMax, 9.999);
  // A centre on the equator and the meridian, 200 km out.
  const MapBounds wide = MapBoundsAround(0, 0, 200);
  EXPECT_NEAR(wide[kNorth], 200000.0 / 111320, 1e-9);
  EXPECT_NEAR(wide[kWest], -200000.0 / 111320, 1e-9);
  EXPECT_EQ(CutMapWindow(wide).TileNames(),
            (std::vector<std::string>{"N01W002.hgt", "N01W001.hgt", "N01E000.hgt", "N01E001.hgt",
                                      "N00W002.hgt", "N00W001.hgt", "N00E000.hgt", "N00E001.hgt",
                                      "S01W002.hgt", "S01W001.hgt", "S01E000.hgt", "S01E001.hgt",
                                      "S02W002.hgt", "S02W001.hgt", "S02E000.hgt", "S02E001.hgt"}));
}

// After a window is built, a bound moved to its limit still needs only the
// tiles the window was built from.
TEST(MapWindow, FineTuningKeepsToTheTilesAtHand) {
  const struct {
    MapBounds bounds;
    FineTuningLimits limits;  // lat min, lat max, lon min, lon max
  } cases[] = {
      {{46.2, 45.8, 9.3, 8.7}, {45, 46.999, 8, 9.999}},
      // The Maps tab's centre 45.5, 9.0 with a radius of 10 km.
      {{45.628164, 45.371836, 9.128164, 8.871836}, {45, 45.999, 8, 9.999}},
      {{-33.0, -33.5, 151.3, 151.1}, {-33.999, -33, 151, 151.999}},
      {{-33.2, -34.6, -70.2, -71.6}, {-34.999, -33, -71.999, -70}},
      {{0.5, -0.5, 0.5, -0.5}, {-0.999, 0.999, -0.999, 0.999}},
      {{-0.2, -0.6, -0.2, -0.6}, {-0.999, -0.001, -0.999, -0.001}},
      {{-1.0, -2.0, -1.0, -2.0}, {-2.999, -1, -2.999, -1}},
  };
  for (const auto& c : cases) {
    const MapWindow w = CutMapWindow(c.bounds);
    const FineTuningLimits l = FineTuningLimitsOf(w);
    SCOPED_TRACE(c.bounds[0]);
    EXPECT_DOUBLE_EQ(l.LatMin, c.limits.LatMin);
    EXPECT_DOUBLE_EQ(l.LatMax, c.limits.LatMax);
    EXPECT_DOUBLE_EQ(l.LonMin, c.limits.LonMin);
    EXPECT_DOUBLE_EQ(l.LonMax, c.limits.LonMax);
    // Each limit lies in the top or bottom tile row or column of the window.
    EXPECT_EQ(TileIndex(l.LatMax), w.LatN);
    EXPECT_EQ(TileIndex(l.LatMin), w.LatS);
    EXPECT_EQ(TileIndex(l.LonMax), w.LonE);
    EXPECT_EQ(TileIndex(l.LonMin), w.LonW);
    // So a window stretched to all four limits needs no other tile.
    const MapWindow stretched = CutMapWindow({l.LatMax, l.LatMin, l.LonMax, l.LonMin});
    EXPECT_EQ(stretched.TileNames(), w.TileNames());
  }
}

}  // namespace
}  // namespace sky
