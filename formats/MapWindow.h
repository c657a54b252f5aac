#pragma once
// Where a map window lies in the mosaic of the SRTM tiles it needs, and how
// far its bounds may be moved without needing another tile.
//
// The mosaic lays the tiles side by side, the tile row of the north bound
// first and the tile column of the west bound first; neighbouring tiles share
// their edge line, so tile row t starts at mosaic row t x 1200 and the last
// tile's edge line is mosaic row (tile rows x 1200) (columns alike). A bound
// lies at its distance from the mosaic's north-west corner, one sample every
// 3 arc-seconds:
//   rowStart = N((LatN + 1 - north) x 1200)   rowEnd = N((LatN + 1 - south) x 1200)
//   colStart = N((west - LonW) x 1200)         colEnd = N((east - LonW) x 1200)
// with N rounding to the nearest integer (halves to even) and LatN, LonW the
// tile indices of the north and west bounds. The ends are included.
#include <cstddef>
#include <string>
#include <vector>

#include "formats/ElevationGrid.h"

namespace sky {

inline constexpr int kSamplesPerDegree = 1200;
// The largest window: 100 tiles, and no side longer than a map file holds.
inline constexpr std::size_t kMaxMapTiles = 100;
inline constexpr std::size_t kMaxMapSide = 65535;

enum class BoundsProblem {
  None,
  NotNumbers,  // a bound is no finite number
  OutOfRange,  // a latitude beyond -90 .. 90 or a longitude beyond -180 .. 180
  NotAWindow,  // north not above south, or east not east of west
  TooLarge,    // more than kMaxMapTiles tiles, or a side longer than kMaxMapSide
};

// A sentence for the user.
std::string BoundsProblemText(BoundsProblem problem);

struct MapWindow {
  int LatN = 0, LatS = 0, LonE = 0, LonW = 0;  // tile indices of the bounds
  std::size_t RowStart = 0, RowEnd = 0, ColStart = 0, ColEnd = 0;

  std::size_t TileRows() const { return static_cast<std::size_t>(LatN - LatS + 1); }
  std::size_t TileColumns() const { return static_cast<std::size_t>(LonE - LonW + 1); }
  std::size_t Rows() const { return RowEnd - RowStart + 1; }
  std::size_t Columns() const { return ColEnd - ColStart + 1; }
  // The file names of the tiles, north row first, each row from west to east.
  std::vector<std::string> TileNames() const;
};

// The square window around a centre (degrees) reaching radiusKm to each
// side: the longitude span of that distance along the centre's parallel
// (MetersToLonDegrees), taken for both axes.
MapBounds MapBoundsAround(double latitude, double longitude, double radiusKm);

BoundsProblem CheckMapBounds(const MapBounds& bounds);

// The window of bounds that CheckMapBounds accepts; throws ConversionError
// with BoundsProblemText for any other.
MapWindow CutMapWindow(const MapBounds& bounds);

// How far each bound may be moved while the window keeps to the tiles it was
// built from, north and south (latitudes), east and west (longitudes) alike:
// a maximum of 0.001 below the top tile's upper edge, or that edge itself
// where it is negative (a negative whole degree belongs to the tile below
// it); a minimum of the bottom tile's lower edge where it is 0 or more, else
// 0.001 above it.
struct FineTuningLimits {
  double LatMin = 0, LatMax = 0, LonMin = 0, LonMax = 0;
};
FineTuningLimits FineTuningLimitsOf(const MapWindow& window);

}  // namespace sky
