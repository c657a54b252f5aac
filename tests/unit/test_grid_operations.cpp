// The list grid and the row operations the list tabs and file readers share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GridOperations.h"
#include "data/StringGrid.h"

using sky::StringGrid;

namespace {

// A two-column grid (numbers, names) with a title row and the given names.
StringGrid NameGrid(const std::vector<std::string>& names) {
  // Column 0 holds numbers from 1, column 1 the names; row 0 is the title row with an empty number
  // cell.
  StringGrid grid(2, static_cast<int>(names.size()) + 1);
  grid.SetCell(1, 0, "Name");
  for (std::size_t i = 0; i < names.size(); ++i) {
    grid.SetCell(0, static_cast<int>(i) + 1, std::to_string(i + 1));
    grid.SetCell(1, static_cast<int>(i) + 1, names[i]);
  }
  return grid;
}

// Cells of one column below the title row.
std::vector<std::string> Column(const StringGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r < grid.RowCount(); ++r) cells.push_back(grid.Cell(col, r));
  return cells;
}

using Cells = std::vector<std::string>;

}  // namespace

TEST(StringGrid, RowTextRoundTripsAndOutOfRangeCellsReadEmpty) {
  StringGrid grid(3, 2);
  // Row text is each cell followed by a newline.
  grid.SetRowText(1, "7\nALPHA\n1200\n");
  EXPECT_EQ(grid.RowText(1), "7\nALPHA\n1200\n");
  EXPECT_EQ(grid.Cell(1, 1), "ALPHA");
  grid.SetRowText(1, "8\nB");  // missing pieces leave empty cells
  EXPECT_EQ(grid.RowText(1), "8\nB\n\n");
  // Reads outside the grid give empty text, but SetCell and InsertRow out of range throw;
  // InsertRow takes the row count itself as an append point, as the listener test shows.
  EXPECT_EQ(grid.Cell(5, 1), "");
  EXPECT_EQ(grid.Cell(0, 9), "");
  EXPECT_THROW(grid.SetCell(3, 1, "x"), std::out_of_range);
  EXPECT_THROW(grid.InsertRow(4), std::out_of_range);
}

TEST(StringGrid, ListenerHearsSingleCellsAtOnceAndABracketOnceAtItsEnd) {
  StringGrid grid(2, 3);
  int resets = 0;
  std::vector<std::pair<int, int>> cells;
  // A per-cell callback paired with a whole-grid reset callback.
  grid.SetListener({[&](int c, int r) { cells.emplace_back(c, r); }, [&] { ++resets; }});
  grid.SetCell(1, 2, "A");
  EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{1, 2}}));
  grid.SetCell(1, 2, "A");  // unchanged text is no change
  EXPECT_EQ(cells.size(), 1u);
  {
    // Inside GridUpdate brackets, cell changes are not reported one by one; leaving the outermost
    // bracket reports one reset, and a bracket with no change reports none.
    sky::GridUpdate outer(grid);
    grid.SetCell(1, 1, "B");
    {
      sky::GridUpdate inner(grid);
      grid.InsertRow(3);
    }
    EXPECT_EQ(resets, 0);
  }
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(cells.size(), 1u);
  { sky::GridUpdate untouched(grid); }
  EXPECT_EQ(resets, 1);
}

TEST(GridOperations, DeleteRow) {
  struct Case {
    const char* what;
    Cells names;
    int row;
    bool renumber;
    Cells expectNames;
    Cells expectNumbers;
  };
  // Row 0 and rows past the end are left alone; without renumbering, the remaining rows keep their
  // old numbers.
  const std::vector<Case> cases = {
      {"only data row", {"A"}, 1, true, {}, {}},
      {"last data row", {"A", "B", "C"}, 3, true, {"A", "B"}, {"1", "2"}},
      {"middle, renumbered", {"A", "B", "C"}, 2, true, {"A", "C"}, {"1", "2"}},
      {"middle, numbers kept", {"A", "B", "C"}, 1, false, {"B", "C"}, {"2", "3"}},
      {"title row is never deleted", {"A"}, 0, true, {"A"}, {"1"}},
      {"row beyond the grid", {"A"}, 5, true, {"A"}, {"1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StringGrid grid = NameGrid(c.names);
    sky::DeleteGridRow(grid, c.row, c.renumber);
    EXPECT_EQ(grid.Cell(1, 0), "Name");
    EXPECT_EQ(Column(grid, 1), c.expectNames);
    EXPECT_EQ(Column(grid, 0), c.expectNumbers);
  }
}

TEST(GridOperations, SortByColumn) {
  struct Case {
    const char* what;
    Cells names;
    Cells expect;
    Cells expectOldNumbers;
  };
  // Rows order as if each key were the cell in upper case, then '@', then the whole row text,
  // compared as unsigned bytes: AB1 (49) before AB (@, 64), ABC (67) before AB_ (95), and equal X
  // cells fall back to row text, where 10 precedes 2.
  const std::vector<Case> cases = {
      // a and A fold equal and keep the order of their old row numbers 2, 4.
      {"folded letters", {"B", "a", "A1", "A"}, {"A1", "a", "A", "B"}, {"3", "2", "4", "1"}},
      // "@" (64) lies above digits and blank and below letters and "_".
      {"prefixes through the separator",
       {"ABC", "AB_", "AB", "AB1", "AB X"},
       {"AB X", "AB1", "AB", "ABC", "AB_"},
       {"5", "4", "3", "1", "2"}},
      // Equal cells order by row text, which begins with the old number.
      {"equal cells, old numbers as text",
       {"X", "X", "X", "X", "X", "X", "X", "X", "X", "X"},
       {"X", "X", "X", "X", "X", "X", "X", "X", "X", "X"},
       {"1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"one row", {"Q"}, {"Q"}, {"1"}},
      {"trailing blanks count", {"AB  ", "AB1"}, {"AB  ", "AB1"}, {"1", "2"}},
      {"bytes above 127 after ASCII",
       {"\xC3\xA9", "Z", "e"},
       {"e", "Z", "\xC3\xA9"},
       {"3", "2", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StringGrid grid = NameGrid(c.names);
    sky::SortGridByColumn(grid, 1);
    EXPECT_EQ(Column(grid, 1), c.expect);
    EXPECT_EQ(Column(grid, 0), c.expectOldNumbers);
    sky::SortGridByColumn(grid, 1);  // sorting twice gives the same order
    EXPECT_EQ(Column(grid, 1), c.expect);
  }
}

TEST(GridOperations, SortCellHoldingTheSeparatorMovesWithItsRow) {
  StringGrid grid(3, 3);
  // A cell holding '@' still sorts by its whole text and carries its row.
  grid.SetRowText(1, "1\nB@X\nfirst\n");
  grid.SetRowText(2, "2\nA@Y\nsecond\n");
  sky::SortGridByColumn(grid, 1);
  EXPECT_EQ(grid.RowText(1), "2\nA@Y\nsecond\n");
  EXPECT_EQ(grid.RowText(2), "1\nB@X\nfirst\n");
}

TEST(GridOperations, RenumberAndFilter) {
  StringGrid grid = NameGrid({"CTR", "TMA", "ctr", "CTR ", "CTR"});
  // No exact match leaves all five data rows.
  sky::FilterGridRows(grid, 1, "NONE");
  EXPECT_EQ(grid.RowCount(), 6);
  sky::FilterGridRows(grid, 1, "CTR");  // exact: case and trailing blank count
  EXPECT_EQ(Column(grid, 1), (Cells{"TMA", "ctr", "CTR "}));
  EXPECT_EQ(Column(grid, 0), (Cells{"2", "3", "4"}));
  // Filtering removes rows but keeps their numbers until RenumberGridRows rewrites them from 1.
  sky::RenumberGridRows(grid);
  EXPECT_EQ(Column(grid, 0), (Cells{"1", "2", "3"}));
  EXPECT_EQ(grid.Cell(1, 0), "Name");
  // Removing every data row leaves the title row in place.
  for (const char* name : {"TMA", "ctr", "CTR "}) sky::FilterGridRows(grid, 1, name);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Cell(1, 0), "Name");
}

TEST(GridOperations, CopyGridCellsKeepsTheListenerAndRepaintsOnce) {
  StringGrid to(3, 2);
  // A current row set before the copy must be kept.
  to.SetCurrentRow(1);
  int resets = 0, cells = 0;
  to.SetListener({[&](int, int) { ++cells; }, [&] { ++resets; }});
  StringGrid from = NameGrid({"A", "B"});
  // A blank title number cell checks that row 0 is copied too.
  from.SetCell(0, 0, "  ");
  // The copy is one bracketed update: one reset, no per-cell calls, same size and row texts, and
  // the listener stays attached.
  sky::CopyGridCells(to, from);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(cells, 0);
  ASSERT_EQ(to.RowCount(), from.RowCount());
  ASSERT_EQ(to.ColCount(), from.ColCount());
  for (int r = 0; r < from.RowCount(); ++r) EXPECT_EQ(to.RowText(r), from.RowText(r));
  EXPECT_EQ(to.CurrentRow(), 1);
  to.SetCell(1, 1, "again");  // still heard
  EXPECT_EQ(cells, 1);
}
