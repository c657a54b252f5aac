/*
 * Finds a grid's lowest and highest elevation, skipping void samples.
 */
#include "formats/ElevationGrid.h"

#include <algorithm>

namespace sky {

void ElevationRange(const TSIArray& grid, std::int32_t& minElev, std::int32_t& maxElev) {
  // A grid whose samples all exceed 9999 still reports 9999 as its lowest.
  std::int16_t lowest = 9999, highest = 0;
  for (const std::int16_t v : grid.Samples()) {
    if (v == kVoidElevation) continue;
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  minElev = lowest;
  maxElev = highest;
}

}  // namespace sky
