// Route grids for tests: built from rows of cell texts, and read back as rows.
#pragma once

#include <string>
#include <vector>

#include "data/StringGrid.h"

namespace sky::test {

using GridRow = std::vector<std::string>;

// A route grid (InitRouteGrid) of these rows: cells 1 to 15 each, missing ones empty, column 0
// numbered 1, 2, ...; without rows, the empty route.
StringGrid RouteGridOf(const std::vector<GridRow>& rows);

// Every cell of every row, the title row included.
std::vector<GridRow> GridCells(const StringGrid& grid);
// The same without the title row.
std::vector<GridRow> GridDataRows(const StringGrid& grid);

}  // namespace sky::test
