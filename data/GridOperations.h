#pragma once
// Operations shared by the list tabs and the file readers on any StringGrid;
// they know nothing of what the columns mean. Data rows are 1 to
// RowCount() - 1; column 0 holds the row numbers.
#include <string_view>

#include "data/StringGrid.h"

namespace sky {

// Removes a data row (the title row and rows outside the grid are left
// alone); renumbers the rows afterwards when asked.
void DeleteGridRow(StringGrid& grid, int row, bool renumber);

// Reorders the data rows by the text of one column. Keys are compared byte
// by byte after folding a-z to upper case; each key is the cell, "@", then
// the whole row text, so rows with equal cells keep the order of their row
// texts (old row 10 before old row 2) and a cell that begins another sorts
// through the "@" (AB before ABC, after AB1).
void SortGridByColumn(StringGrid& grid, int column);

// Writes 1, 2, ... into column 0 of the data rows.
void RenumberGridRows(StringGrid& grid);

// Drops the data rows whose cell in the column equals the text exactly.
void FilterGridRows(StringGrid& grid, int column, std::string_view text);

// Gives `to` the size and every cell of `from`, inside one update bracket;
// what belongs to the grid itself (its listener, current row and selection,
// as far as the new size holds them) stays.
void CopyGridCells(StringGrid& to, const StringGrid& from);

}  // namespace sky
