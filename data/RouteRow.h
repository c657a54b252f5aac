#pragma once
// One point of the route grid: the cells of a waypoint row (columns 1 to 10)
// and its role in the task (columns 11 to 15), and where the route point
// editor's Append and Update write it.
#include <string>

#include "data/RouteGrid.h"
#include "data/StringGrid.h"
#include "data/WaypointRow.h"

namespace sky {

// The role cells of a route point (columns 11 to 15).
struct RouteRoleCells {
  std::string StartGoal;  // "", "R", "E", "X", "C" or "L"
  std::string StartHour;
  std::string StartMinute;
  std::string Gates;
  std::string GateInterval;

  bool operator==(const RouteRoleCells&) const = default;
};

struct RouteRow {
  WaypointRow Point;    // columns 1 to 10
  RouteRoleCells Role;  // columns 11 to 15

  bool operator==(const RouteRow&) const = default;
};

// The cells of a row; a row or column outside the grid reads as empty.
RouteRow GetRouteRow(const StringGrid& grid, int row);
// Writes columns 1 to 15 of a row; column 0 is left alone.
void SetRouteRow(StringGrid& grid, int row, const RouteRow& cells);

// True when the editor's Append has a row to write into without making the
// route longer than a route slot holds (kMaxRoutePoints): the grid has no
// data row, or the selected row has no name, or the route has fewer than
// kMaxRoutePoints data rows.
bool CanAppendRoutePoint(const StringGrid& grid);

// The editor's Append: a grid without a data row is set up as the empty
// route and its row is the target; else the selected row when its name is
// empty; else a new row at the end. Writes the cells there, renumbers the
// rows and selects the row written, inside one update bracket. Returns the
// row, or -1 (the grid untouched) when CanAppendRoutePoint is false.
int AppendRouteRow(StringGrid& grid, const RouteRow& cells);

// The editor's Update: writes the cells over a data row, renumbers and
// selects it. False (the grid untouched) when `row` is no data row of a
// route grid.
bool UpdateRouteRow(StringGrid& grid, int row, const RouteRow& cells);

// Exchanges two data rows whole (their number cells too) and renumbers; the
// current row and the selection follow the row at `from`, now at `to`.
// False (the grid untouched) when either is no data row.
bool SwapRouteRows(StringGrid& grid, int from, int to);

}  // namespace sky
