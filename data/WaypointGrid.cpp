/*
 * Sets up, empties and tests the waypoint list grid; each changing function makes its changes
 * while a GridUpdate scoped to it is alive.
 */
#include "data/WaypointGrid.h"

namespace sky {

void InitWaypointGrid(StringGrid& grid) {
  GridUpdate update(grid);
  grid.SetColCount(wpcol::kCount);
  grid.SetRowCount(2);
  for (int r = 0; r < 2; ++r) grid.ClearRow(r);
  static const char* const kTitles[wpcol::kCount] = {"  ",  "Name",    "Lat", "E",  "Lon", "E",
                                                     "Alt", "Comment", "Typ", "Ra", "Ne"};
  for (int c = 0; c < wpcol::kCount; ++c) grid.SetCell(c, 0, kTitles[c]);
}

void ClearGrid(StringGrid& grid) {
  GridUpdate update(grid);
  grid.SetRowCount(0);
  grid.SetColCount(0);
}

bool HasWaypoints(const StringGrid& grid) {
  // A single data row is the empty row InitWaypointGrid leaves, unless its name cell has been
  // filled.
  return grid.RowCount() > 2 || (grid.RowCount() == 2 && !grid.Cell(wpcol::kName, 1).empty());
}

}  // namespace sky
