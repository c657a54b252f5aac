/*
 * Links the ten cells of a WaypointRow to grid columns through one switch, so reading and writing
 * a row are loops over column numbers. It also places the editor's result in the waypoint grid.
 * Append chooses a freshly set-up grid, the selected nameless row, or a new last row; Update
 * overwrites a given row. Both write inside a GridUpdate bracket, then renumber column 0 from row
 * positions and select the row. Row 0 is the title row, so data rows start at 1.
 */
#include "data/WaypointRow.h"

#include <stdexcept>
#include <string>

#include "data/GridOperations.h"
#include "data/WaypointGrid.h"

namespace sky {

std::string& WaypointRowCell(WaypointRow& row, int col) {
  switch (col) {
    case wpcol::kName:
      return row.Name;
    case wpcol::kLat:
      return row.Lat;
    case wpcol::kLatHemisphere:
      return row.LatHemi;
    case wpcol::kLon:
      return row.Lon;
    case wpcol::kLonHemisphere:
      return row.LonHemi;
    case wpcol::kAlt:
      return row.Alt;
    case wpcol::kComment:
      return row.Comment;
    case wpcol::kKind:
      return row.Kind;
    case wpcol::kRadius:
      return row.Radius;
    case wpcol::kNear:
      return row.Near;
    default:
      throw std::out_of_range("no waypoint column " + std::to_string(col));
  }
}

const std::string& WaypointRowCell(const WaypointRow& row, int col) {
  // The reference only travels back out as const, so no cell is written through it.
  return WaypointRowCell(const_cast<WaypointRow&>(row), col);
}

WaypointRow GetWaypointRow(const StringGrid& grid, int row) {
  WaypointRow r;
  // Column 0, the row number, is neither read nor written.
  for (int c = wpcol::kName; c < wpcol::kCount; ++c) WaypointRowCell(r, c) = grid.Cell(c, row);
  return r;
}

void SetWaypointRow(StringGrid& grid, int row, const WaypointRow& cells) {
  GridUpdate update(grid);
  for (int c = wpcol::kName; c < wpcol::kCount; ++c)
    grid.SetCell(c, row, WaypointRowCell(cells, c));
}

int SelectedWaypointRow(const StringGrid& grid) {
  const int row = grid.SelectionTop();
  // A selection top of 0 is the title row and counts as no selection.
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
  // A grid without a data row always takes the entry, because Append sets it up fresh.
  if (grid.RowCount() <= 1) return true;
  if (grid.ColCount() < wpcol::kCount) return false;
  // Reusing an empty selected row does not lengthen the list, so it is allowed even at
  // kMaxWaypoints. RowCount minus 1 leaves out the title row.
  return SelectedRowIsEmpty(grid) || grid.RowCount() - 1 < kMaxWaypoints;
}

int AppendWaypointRow(StringGrid& grid, const WaypointRow& cells) {
  if (!CanAppendWaypoint(grid)) return -1;
  GridUpdate update(grid);
  int target;
  if (grid.RowCount() <= 1) {
    // The new target is the last row of the freshly set-up grid.
    InitWaypointGrid(grid);
    target = grid.RowCount() - 1;
  } else if (SelectedRowIsEmpty(grid)) {
    target = SelectedWaypointRow(grid);
  } else {
    target = grid.RowCount();
    // Inserting at RowCount adds the row after the current last one.
    grid.InsertRow(target);
  }
  SetWaypointRow(grid, target, cells);
  // Renumbering keeps column 0 matching positions after a row is inserted.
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
