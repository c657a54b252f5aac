/*
 * Reads and writes one route point's cells and carries out the editor's Append, Update and row
 * swap on a StringGrid. Every writer runs inside a GridUpdate, so the listener gets a single reset
 * per operation. Each one ends through Finish, which renumbers and selects the written row. Row 0
 * is the title row, so only rows from 1 up count as data.
 */
#include "data/RouteRow.h"

#include <utility>

#include "data/GridOperations.h"
#include "data/RouteImage.h"

namespace sky {

namespace {

// Requiring the full route column count means the SetCell calls below cannot throw out_of_range.
bool IsDataRow(const StringGrid& grid, int row) {
  return row >= 1 && row < grid.RowCount() && grid.ColCount() >= rtcol::kCount;
}

// Gives -1 when nothing is selected, the title row is selected, or the selection lies past the
// end.
int SelectedRow(const StringGrid& grid) {
  const int row = grid.SelectionTop();
  return row >= 1 && row < grid.RowCount() ? row : -1;
}

bool SelectedRowIsEmpty(const StringGrid& grid) {
  const int row = SelectedRow(grid);
  // The row >= 1 test also rejects the -1 of no selection.
  return row >= 1 && grid.Cell(rtcol::kName, row).empty();
}

// Renumbers and selects the row.
void Finish(StringGrid& grid, int row) {
  RenumberGridRows(grid);
  grid.SetCurrentRow(row);
  grid.SetSelection(row, row);
}

}  // namespace

RouteRow GetRouteRow(const StringGrid& grid, int row) {
  RouteRow r;
  r.Point = GetWaypointRow(grid, row);
  r.Role.StartGoal = grid.Cell(rtcol::kStartGoal, row);
  r.Role.StartHour = grid.Cell(rtcol::kStartHour, row);
  r.Role.StartMinute = grid.Cell(rtcol::kStartMinute, row);
  r.Role.Gates = grid.Cell(rtcol::kGates, row);
  r.Role.GateInterval = grid.Cell(rtcol::kGateInterval, row);
  return r;
}

void SetRouteRow(StringGrid& grid, int row, const RouteRow& cells) {
  GridUpdate update(grid);
  SetWaypointRow(grid, row, cells.Point);
  grid.SetCell(rtcol::kStartGoal, row, cells.Role.StartGoal);
  grid.SetCell(rtcol::kStartHour, row, cells.Role.StartHour);
  grid.SetCell(rtcol::kStartMinute, row, cells.Role.StartMinute);
  grid.SetCell(rtcol::kGates, row, cells.Role.Gates);
  grid.SetCell(rtcol::kGateInterval, row, cells.Role.GateInterval);
}

bool CanAppendRoutePoint(const StringGrid& grid) {
  // A grid with no data row can always take a point, because Append sets it up first.
  if (grid.RowCount() <= 1) return true;
  if (grid.ColCount() < rtcol::kCount) return false;
  // Reusing an empty selected row does not lengthen the route, so it is allowed even at
  // kMaxRoutePoints.
  return SelectedRowIsEmpty(grid) || grid.RowCount() - 1 < kMaxRoutePoints;
}

int AppendRouteRow(StringGrid& grid, const RouteRow& cells) {
  if (!CanAppendRoutePoint(grid)) return -1;
  // SetRouteRow opens its own bracket inside this one; that only deepens the nesting, and the
  // single reset comes when this one closes.
  GridUpdate update(grid);
  int target;
  if (grid.RowCount() <= 1) {
    // The target is the last row that InitRouteGrid leaves.
    InitRouteGrid(grid);
    target = grid.RowCount() - 1;
  } else if (SelectedRowIsEmpty(grid)) {
    target = SelectedRow(grid);
  } else {
    target = grid.RowCount();
    grid.InsertRow(target);
  }
  SetRouteRow(grid, target, cells);
  Finish(grid, target);
  return target;
}

bool UpdateRouteRow(StringGrid& grid, int row, const RouteRow& cells) {
  if (!IsDataRow(grid, row)) return false;
  GridUpdate update(grid);
  SetRouteRow(grid, row, cells);
  Finish(grid, row);
  return true;
}

bool SwapRouteRows(StringGrid& grid, int from, int to) {
  if (!IsDataRow(grid, from) || !IsDataRow(grid, to)) return false;
  GridUpdate update(grid);
  // Every column moves, column 0 too, so the number cells are swapped and then rewritten by
  // Finish.
  for (int c = 0; c < grid.ColCount(); ++c) {
    std::string a = grid.Cell(c, from);
    std::string b = grid.Cell(c, to);
    grid.SetCell(c, from, std::move(b));
    grid.SetCell(c, to, std::move(a));
  }
  Finish(grid, to);
  return true;
}

}  // namespace sky
