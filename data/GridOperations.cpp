/*
 * Reorders, removes, renumbers, filters and copies the data rows of a StringGrid, leaving row 0 as
 * the title row and column 0 as the row numbers. Each change that touches the grid runs with a
 * GridUpdate held on it for the whole change. DeleteGridRow ends its own GridUpdate before
 * RenumberGridRows opens the next one.
 */
#include "data/GridOperations.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace sky {

namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool KeyLess(const std::string& a, const std::string& b) {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned values.
  return a < b;
}

}  // namespace

void DeleteGridRow(StringGrid& grid, int row, bool renumber) {
  if (row < 1 || row >= grid.RowCount()) return;
  {
    GridUpdate update(grid);
    grid.RemoveRow(row);
  }
  // The inner block above ends the first update before renumbering starts another.
  if (renumber) RenumberGridRows(grid);
}

void SortGridByColumn(StringGrid& grid, int column) {
  struct Entry {
    std::string key;
    std::string rowText;
  };
  std::vector<Entry> entries;
  for (int r = 1; r < grid.RowCount(); ++r) {
    std::string rowText = grid.RowText(r);
    // Each entry carries the unfolded row text beside its folded key, so rows are written back
    // with their own letter case.
    entries.push_back({UpperAscii(grid.Cell(column, r)) + "@" + UpperAscii(rowText), rowText});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return KeyLess(a.key, b.key); });
  // Rows 1 onward are rewritten in key order; the row count stays the same.
  GridUpdate update(grid);
  for (std::size_t i = 0; i < entries.size(); ++i)
    grid.SetRowText(static_cast<int>(i) + 1, entries[i].rowText);
}

void RenumberGridRows(StringGrid& grid) {
  GridUpdate update(grid);
  for (int r = 1; r < grid.RowCount(); ++r) grid.SetCell(0, r, std::to_string(r));
}

void FilterGridRows(StringGrid& grid, int column, std::string_view text) {
  if (grid.RowCount() <= 1) return;
  GridUpdate update(grid);
  // write trails r, moving kept rows up in their order: with rows 1-4 and row 2 matching, row 3
  // goes to 2, row 4 goes to 3, and write ends at 4.
  int write = 1;
  for (int r = 1; r < grid.RowCount(); ++r) {
    if (grid.Cell(column, r) == text) continue;
    if (write != r) grid.SetRowText(write, grid.RowText(r));
    ++write;
  }
  // Cuts off the stale rows left at the bottom by the moves.
  grid.SetRowCount(write);
}

void CopyGridCells(StringGrid& to, const StringGrid& from) {
  GridUpdate update(to);
  // The size is set before the cells, so every SetCell below lands inside the grid.
  to.SetColCount(from.ColCount());
  to.SetRowCount(from.RowCount());
  for (int r = 0; r < from.RowCount(); ++r)
    for (int c = 0; c < from.ColCount(); ++c) to.SetCell(c, r, from.Cell(c, r));
}

}  // namespace sky
