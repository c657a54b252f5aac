/*
 * Converts between rows of cell texts and route grids laid out by InitRouteGrid, whose row 0 is
 * the title row.
 */
#include "tests/support/RouteGrids.h"

#include "data/RouteGrid.h"

namespace sky::test {

StringGrid RouteGridOf(const std::vector<GridRow>& rows) {
  StringGrid grid;
  InitRouteGrid(grid);
  if (rows.empty()) return grid;
  grid.SetRowCount(static_cast<int>(rows.size()) + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    grid.SetCell(rtcol::kNumber, r, std::to_string(r));
    for (std::size_t c = 0; c < rows[i].size(); ++c)
      grid.SetCell(static_cast<int>(c) + 1, r, rows[i][c]);
  }
  return grid;
}

std::vector<GridRow> GridCells(const StringGrid& grid) {
  std::vector<GridRow> rows;
  for (int r = 0; r < grid.RowCount(); ++r) {
    GridRow row;
    for (int c = 0; c < grid.ColCount(); ++c) row.push_back(grid.Cell(c, r));
    rows.push_back(row);
  }
  return rows;
}

std::vector<GridRow> GridDataRows(const StringGrid& grid) {
  std::vector<GridRow> rows = GridCells(grid);
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

}  // namespace sky::test
