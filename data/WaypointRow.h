#pragma once
// One waypoint as the waypoint grid holds it: the texts of columns 1 to 10,
// and how the waypoint editor's result goes into the grid (a new row at the
// end or over the selected row).
#include <string>

#include "data/StringGrid.h"

namespace sky {

// The cells of one waypoint row (see wpcol in data/WaypointGrid.h).
struct WaypointRow {
  std::string Name;     // up to 6 characters, trailing blanks kept
  std::string Lat;      // unsigned degrees "00.000000"
  std::string LatHemi;  // "N" or "S"
  std::string Lon;      // unsigned degrees "00.000000"
  std::string LonHemi;  // "E" or "W"
  std::string Alt;      // whole metres
  std::string Comment;
  std::string Kind;    // " ", "A", "0" .. "9", "Landing", ...
  std::string Radius;  // metres
  std::string Near;    // metres

  bool operator==(const WaypointRow&) const = default;
};

// The text of a column (wpcol::kName .. wpcol::kNear) of the row; throws
// std::out_of_range for any other column.
std::string& WaypointRowCell(WaypointRow& row, int col);
const std::string& WaypointRowCell(const WaypointRow& row, int col);

// The cells of a row; a row outside the grid reads as empty cells.
WaypointRow GetWaypointRow(const StringGrid& grid, int row);
// Writes columns 1 to 10 of a row of a waypoint grid; column 0 is left alone.
void SetWaypointRow(StringGrid& grid, int row, const WaypointRow& cells);

// The selected data row (the top of the selection), -1 when no data row is
// selected.
int SelectedWaypointRow(const StringGrid& grid);

// True when the editor's Append has a row to write into without making the
// list longer than kMaxWaypoints: the grid has no data row, or the selected
// row has no name, or fewer than kMaxWaypoints data rows. A grid with rows
// but without the waypoint columns takes nothing.
bool CanAppendWaypoint(const StringGrid& grid);

// The editor's Append: a grid without a data row is set up as an empty list
// and its row is the target; else the selected row when its name is empty;
// else a new row at the end. Writes the cells there, renumbers the rows and
// selects the row written, inside one update bracket. Returns the row, or -1
// (the grid untouched) when CanAppendWaypoint is false.
int AppendWaypointRow(StringGrid& grid, const WaypointRow& cells);

// The editor's Update: writes the cells over a data row, renumbers and
// selects it. False (the grid untouched) when `row` is no data row of a
// waypoint grid.
bool UpdateWaypointRow(StringGrid& grid, int row, const WaypointRow& cells);

}  // namespace sky
