#pragma once
// How a record read from the instrument shows in a row of the waypoint grid
// or of the route grid (their columns 0 to 10 are the same).
#include "data/StringGrid.h"
#include "data/WaypointRecord.h"

namespace sky {

// Writes the row's number and columns 1 to 10: the name and the comment as
// stored (blanks kept), the unsigned coordinates with "00.000000" and the
// letters "N" (latitude above 0, else "S") and "E" (longitude above 0, else
// "W"), the altitude, the kind text, the radius and the near distance in
// decimal.
void SetRecordCells(StringGrid& grid, int row, const WaypointRecord& record);

}  // namespace sky
