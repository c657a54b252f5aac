#include "data/WaypointRow.h"

#include "data/GridOperations.h"
#include "data/WaypointGrid.h"

namespace sky {

WaypointRow GetWaypointRow(const StringGrid& grid, int row) {
  WaypointRow r;
  r.Name = grid.Cell(wpcol::kName, row);
  r.Lat = grid.Cell(wpcol::kLat, row);
  r.LatHemi = grid.Cell(wpcol::kLatHemisphere, row);
  r.Lon = grid.Cell(wpcol::kLon, row);
  r.LonHemi = grid.Cell(wpcol::kLonHemisphere, row);
  r.Alt = grid.Cell(wpcol::kAlt, row);
  r.Comment = grid.Cell(wpcol::kComment, row);
  r.Kind = grid.Cell(wpcol::kKind, row);
  r.Radius = grid.Cell(wpcol::kRadius, row);
  r.Near = grid.Cell(wpcol::kNear, row);
  return r;
}

void SetWaypointRow(StringGrid& grid, int row, const WaypointRow& cells) {
  GridUpdate update(grid);
  grid.SetCell(wpcol::kName, row, cells.Name);
  grid.SetCell(wpcol::kLat, row, cells.Lat);
  grid.SetCell(wpcol::kLatHemisphere, row, cells.LatHemi);
  grid.SetCell(wpcol::kLon, row, cells.Lon);
  grid.SetCell(wpcol::kLonHemisphere, row, cells.LonHemi);
  grid.SetCell(wpcol::kAlt, row, cells.Alt);
  grid.SetCell(wpcol::kComment, row, cells.Comment);
  grid.SetCell(wpcol::kKind, row, cells.Kind);
  grid.SetCell(wpcol::kRadius, row, cells.Radius);
  grid.SetCell(wpcol::kNear, row, cells.Near);
}

int SelectedWaypointRow(const StringGrid& grid) {
  const int row = grid.SelectionTop();
  return row >= 1 && row < grid.RowCount() ? row : -1;
}

namespace {

bool SelectedRowIsEmpty(const StringGrid& grid) {
  const int row = SelectedWaypointRow(grid);
  return row >= 1 && grid.Cell(wpcol::kName, row).empty();
}

// Renumbers and selects the row written.
void Finish(StringGrid& grid, int row) {
  RenumberGridRows(grid);
  grid.SetCurrentRow(row);
  grid.SetSelection(row, row);
}

}  // namespace

bool CanAppendWaypoint(const StringGrid& grid) {
  if (grid.RowCount() <= 1) return true;
  if (grid.ColCount() < wpcol::kCount) return false;
  return SelectedRowIsEmpty(grid) || grid.RowCount() - 1 < kMaxWaypoints;
}

int AppendWaypointRow(StringGrid& grid, const WaypointRow& cells) {
  if (!CanAppendWaypoint(grid)) return -1;
  GridUpdate update(grid);
  int target;
  if (grid.RowCount() <= 1) {
    InitWaypointGrid(grid);
    target = grid.RowCount() - 1;
  } else if (SelectedRowIsEmpty(grid)) {
    target = SelectedWaypointRow(grid);
  } else {
    target = grid.RowCount();
    grid.InsertRow(target);
  }
  SetWaypointRow(grid, target, cells);
  Finish(grid, target);
  return target;
}

bool UpdateWaypointRow(StringGrid& grid, int row, const WaypointRow& cells) {
  if (row < 1 || row >= grid.RowCount() || grid.ColCount() < wpcol::kCount) return false;
  GridUpdate update(grid);
  SetWaypointRow(grid, row, cells);
  Finish(grid, row);
  return true;
}

}  // namespace sky
