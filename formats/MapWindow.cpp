/*
 * Turns map bounds into a MapWindow. CheckMapBounds refuses bounds that are not finite, out of
 * range, inverted or too large, Cut finds each bound's tile index and its row or column in the
 * tile mosaic, and CutMapWindow runs the check before the cut so that refused bounds never reach
 * Cut. TileNames lists the tiles the window covers, and FineTuningLimitsOf says how far the bounds
 * may move while staying on those tiles.
 */
#include "formats/MapWindow.h"

#include <cmath>

#include "data/Coordinates.h"
#include "data/Errors.h"
#include "formats/SrtmTile.h"

namespace sky {
namespace {

// Degrees times 1200, rounded to the nearest sample with halves to even; 0.25 degrees gives 300.
std::size_t SampleOffset(double degrees) {
  return static_cast<std::size_t>(std::nearbyint(degrees * kSamplesPerDegree));
}

// Top tile 45 gives 45.999. Top tile -3 gives -2 exactly, because a negative whole degree belongs
// to the tile below it. Top tile -1 has its edge at 0, which is not negative, so it gives -0.001.
double UpperLimit(int topTile) {
  const int edge = topTile + 1;
  return edge < 0 ? edge : edge - 0.001;
}

// Bottom tile 45 gives 45, and bottom tile -3 gives -2.999.
double LowerLimit(int bottomTile) { return bottomTile >= 0 ? bottomTile : bottomTile + 0.001; }

// Rows are counted down from the north tile's upper edge LatN + 1, and columns from the west
// tile's edge LonW. With LatN 45, a north bound of 45.75 gives RowStart 300.
MapWindow Cut(const MapBounds& b) {
  MapWindow w;
  w.LatN = TileIndex(b[kNorth]);
  w.LatS = TileIndex(b[kSouth]);
  w.LonE = TileIndex(b[kEast]);
  w.LonW = TileIndex(b[kWest]);
  w.RowStart = SampleOffset(w.LatN + 1 - b[kNorth]);
  w.RowEnd = SampleOffset(w.LatN + 1 - b[kSouth]);
  w.ColStart = SampleOffset(b[kWest] - w.LonW);
  w.ColEnd = SampleOffset(b[kEast] - w.LonW);
  return w;
}

}  // namespace

std::string BoundsProblemText(BoundsProblem problem) {
  switch (problem) {
    case BoundsProblem::None:
      return "";
    case BoundsProblem::NotNumbers:
      return "The map bounds are not numbers.";
    case BoundsProblem::OutOfRange:
      return "The map bounds lie beyond -90 .. 90 degrees of latitude or -180 .. 180 degrees of "
             "longitude.";
    case BoundsProblem::NotAWindow:
      return "The north bound must lie north of the south bound and the east bound east of the "
             "west bound.";
    case BoundsProblem::TooLarge:
      return "The map is too large: it may span at most " + std::to_string(kMaxMapTiles) +
             " raster maps and " + std::to_string(kMaxMapSide) + " samples each way.";
  }
  return "";
}

// The radius is turned from km into metres. The one longitude span is used for both axes, so the
// window is square in degrees, not on the ground. Near a pole or the date line it can fall outside
// the valid range, and CheckMapBounds then reports OutOfRange.
MapBounds MapBoundsAround(double latitude, double longitude, double radiusKm) {
  const double d = MetersToLonDegrees(radiusKm * 1000, latitude);
  MapBounds b{};
  b[kNorth] = latitude + d;
  b[kSouth] = latitude - d;
  b[kEast] = longitude + d;
  b[kWest] = longitude - d;
  return b;
}

BoundsProblem CheckMapBounds(const MapBounds& b) {
  // Non-finite values are refused first, so the range and order comparisons below never see NaN.
  for (const double v : b)
    if (!std::isfinite(v)) return BoundsProblem::NotNumbers;
  for (const MapBound lat : {kNorth, kSouth})
    if (b[lat] < -90 || b[lat] > 90) return BoundsProblem::OutOfRange;
  for (const MapBound lon : {kEast, kWest})
    if (b[lon] < -180 || b[lon] > 180) return BoundsProblem::OutOfRange;
  // Equal bounds fail the negated comparison, so a window with no height or no width counts as
  // NotAWindow.
  if (!(b[kNorth] > b[kSouth]) || !(b[kEast] > b[kWest])) return BoundsProblem::NotAWindow;
  const MapWindow w = Cut(b);
  if (w.TileRows() * w.TileColumns() > kMaxMapTiles || w.Rows() > kMaxMapSide ||
      w.Columns() > kMaxMapSide)
    return BoundsProblem::TooLarge;
  return BoundsProblem::None;
}

MapWindow CutMapWindow(const MapBounds& bounds) {
  const BoundsProblem problem = CheckMapBounds(bounds);
  if (problem != BoundsProblem::None) throw ConversionError(BoundsProblemText(problem));
  return Cut(bounds);
}

std::vector<std::string> MapWindow::TileNames() const {
  std::vector<std::string> names;
  for (int lat = LatN; lat >= LatS; --lat)
    for (int lon = LonW; lon <= LonE; ++lon) names.push_back(TileName(lat, lon));
  return names;
}

FineTuningLimits FineTuningLimitsOf(const MapWindow& w) {
  return {LowerLimit(w.LatS), UpperLimit(w.LatN), LowerLimit(w.LonW), UpperLimit(w.LonE)};
}

}  // namespace sky
