// One waypoint row of the grid, and where the editor's Append and Update
// write it.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "data/WaypointGrid.h"
#include "data/WaypointRow.h"

namespace sky {
namespace {

// The fields follow the column order checked in CellsGoToTheirColumns: name, latitude and
// hemisphere, longitude and hemisphere, altitude, comment, kind, radius, near.
WaypointRow Named(const std::string& name) {
  return {name, "45.500000", "N", "07.250000", "E", "1000", "c", " ", "400", "100"};
}

// A waypoint list of the given names (an empty name leaves an empty row).
StringGrid List(const std::vector<std::string>& names) {
  StringGrid grid;
  InitWaypointGrid(grid);
  // Row 0 is the header row, so n names need n+1 rows.
  grid.SetRowCount(static_cast<int>(names.size()) + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    // Every row gets its number, even one whose name is left empty.
    grid.SetCell(wpcol::kNumber, row, std::to_string(row));
    if (!names[i].empty()) SetWaypointRow(grid, row, Named(names[i]));
  }
  return grid;
}

std::vector<std::string> Names(const StringGrid& grid) {
  std::vector<std::string> names;
  // Starts at row 1 so the header is skipped.
  for (int r = 1; r < grid.RowCount(); ++r) names.push_back(grid.Cell(wpcol::kName, r));
  return names;
}

void ExpectNumbered(const StringGrid& grid) {
  for (int r = 1; r < grid.RowCount(); ++r)
    EXPECT_EQ(grid.Cell(wpcol::kNumber, r), std::to_string(r));
}

TEST(WaypointRow, CellsGoToTheirColumns) {
  StringGrid grid = List({"A"});
  const WaypointRow row{"NAME", "1", "S", "2", "W", "3", "comment", "Landing", "4", "5"};
  SetWaypointRow(grid, 1, row);
  const std::vector<std::string> expected{"1", "NAME",    "1",       "S", "2", "W",
                                          "3", "comment", "Landing", "4", "5"};
  // Column 0 holds the row number and columns 1 to 10 hold the row's fields in order. Reading a
  // row past the grid gives an empty WaypointRow.
  for (int c = 0; c < wpcol::kCount; ++c) EXPECT_EQ(grid.Cell(c, 1), expected[c]) << c;
  EXPECT_EQ(GetWaypointRow(grid, 1), row);
  EXPECT_EQ(GetWaypointRow(grid, 7), WaypointRow{});

  // The same columns by number; the number column and columns past the
  // last belong to no waypoint cell.
  WaypointRow copy = row;
  for (int c = wpcol::kName; c < wpcol::kCount; ++c) {
    EXPECT_EQ(WaypointRowCell(row, c), expected[c]) << c;
    WaypointRowCell(copy, c) = "x" + std::to_string(c);
  }
  EXPECT_EQ(copy, (WaypointRow{"x1", "x2", "x3", "x4", "x5", "x6", "x7", "x8", "x9", "x10"}));
  // WaypointRowCell returns a writable reference for columns kName through kCount-1 only, and
  // throws out_of_range for the number column and for any column past the last.
  EXPECT_THROW(WaypointRowCell(copy, wpcol::kNumber), std::out_of_range);
  EXPECT_THROW(WaypointRowCell(row, wpcol::kCount), std::out_of_range);
}

TEST(WaypointRow, AppendChoosesItsTargetRow) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int selected;
    int target;
    std::vector<std::string> after;
  };
  // The target is the selected row when that row exists and has no name. Otherwise the new row is
  // added at the end, and an empty single-row list reuses its one row.
  const Case cases[] = {
      {"empty list: its one row", {""}, 1, 1, {"NEW"}},
      {"selected row without a name", {"A", "", "C"}, 2, 2, {"A", "NEW", "C"}},
      {"selected row with a name: a new row at the end", {"A", "B"}, 1, 3, {"A", "B", "NEW"}},
      {"nothing selected: a new row at the end", {"A"}, -1, 2, {"A", "NEW"}},
      {"selection beyond the rows", {"A"}, 9, 2, {"A", "NEW"}},
  };
  for (const Case& c : cases) {
    StringGrid grid = List(c.names);
    grid.SetSelection(c.selected, c.selected);
    int resets = 0;
    // The second callback counts grid resets; one append must cause exactly one.
    grid.SetListener({[](int, int) {}, [&] { ++resets; }});
    ASSERT_TRUE(CanAppendWaypoint(grid)) << c.what;
    EXPECT_EQ(AppendWaypointRow(grid, Named("NEW")), c.target) << c.what;
    EXPECT_EQ(Names(grid), c.after) << c.what;
    EXPECT_EQ(GetWaypointRow(grid, c.target), Named("NEW")) << c.what;
    EXPECT_EQ(grid.SelectionTop(), c.target) << c.what;
    EXPECT_EQ(grid.SelectionBottom(), c.target) << c.what;
    EXPECT_EQ(grid.CurrentRow(), c.target) << c.what;
    EXPECT_EQ(resets, 1) << c.what;  // one update bracket
    ExpectNumbered(grid);
  }
}

// A grid cleared to zero rows is rebuilt with its header and waypoint columns, so the first
// waypoint lands in row 1 of a two-row grid.
TEST(WaypointRow, AppendToAGridWithoutRowsSetsTheListUp) {
  StringGrid grid;
  InitWaypointGrid(grid);
  ClearGrid(grid);
  ASSERT_EQ(grid.RowCount(), 0);
  ASSERT_TRUE(CanAppendWaypoint(grid));
  EXPECT_EQ(AppendWaypointRow(grid, Named("FIRST")), 1);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.ColCount(), wpcol::kCount);
  EXPECT_EQ(grid.Cell(wpcol::kName, 0), "Name");
  EXPECT_EQ(grid.Cell(wpcol::kNumber, 1), "1");
  EXPECT_EQ(GetWaypointRow(grid, 1), Named("FIRST"));
}

TEST(WaypointRow, AppendStopsAtTheListLimit) {
  struct Case {
    const char* what;
    int rows;
    bool lastEmpty;
    int selected;
    bool allowed;
  };
  // With kMaxWaypoints at 186, adding a new row is refused once 186 waypoint rows exist. An empty
  // row can only be reused when it is the selected row.
  const Case cases[] = {
      {"185 waypoints", kMaxWaypoints - 1, false, 1, true},
      {"186 waypoints", kMaxWaypoints, false, 1, false},
      {"186 rows, the selected one empty", kMaxWaypoints, true, kMaxWaypoints, true},
      {"186 rows, an empty one not selected", kMaxWaypoints, true, 1, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (int i = 0; i < c.rows; ++i) names.push_back("W" + std::to_string(i));
    // Clearing the last name leaves row 186 present but empty.
    if (c.lastEmpty) names.back().clear();
    StringGrid grid = List(names);
    grid.SetSelection(c.selected, c.selected);
    EXPECT_EQ(CanAppendWaypoint(grid), c.allowed) << c.what;
    const std::vector<std::string> before = Names(grid);
    const int row = AppendWaypointRow(grid, Named("NEW"));
    if (c.allowed) {
      EXPECT_GE(row, 1) << c.what;
      EXPECT_LE(grid.RowCount() - 1, kMaxWaypoints) << c.what;
      EXPECT_EQ(grid.Cell(wpcol::kName, row), "NEW") << c.what;
    } else {
      // A refused append returns -1 and leaves both the names and the selection unchanged.
      EXPECT_EQ(row, -1) << c.what;
      EXPECT_EQ(Names(grid), before) << c.what;
      EXPECT_EQ(grid.SelectionTop(), c.selected) << c.what;
    }
  }
}

TEST(WaypointRow, UpdateWritesOverADataRowOnly) {
  StringGrid grid = List({"A", "B", "C"});
  // Update rewrites the whole number column, so the stale "7" becomes "2" again.
  grid.SetCell(wpcol::kNumber, 2, "7");  // a stale number is renumbered
  EXPECT_TRUE(UpdateWaypointRow(grid, 2, Named("NEW")));
  EXPECT_EQ(Names(grid), (std::vector<std::string>{"A", "NEW", "C"}));
  EXPECT_EQ(GetWaypointRow(grid, 2), Named("NEW"));
  EXPECT_EQ(grid.SelectionTop(), 2);
  EXPECT_EQ(grid.CurrentRow(), 2);
  ExpectNumbered(grid);

  // The header row, negative rows and rows past the last are refused, and the header stays
  // untouched.
  for (int row : {0, -1, 4}) {
    EXPECT_FALSE(UpdateWaypointRow(grid, row, Named("X"))) << row;
    EXPECT_EQ(Names(grid), (std::vector<std::string>{"A", "NEW", "C"}));
    EXPECT_EQ(grid.Cell(wpcol::kName, 0), "Name");
  }

  // Without the waypoint columns, update and append are both refused and the grid keeps its three
  // rows.
  StringGrid narrow(3, 3);  // rows, but not the waypoint columns
  EXPECT_FALSE(UpdateWaypointRow(narrow, 1, Named("X")));
  EXPECT_FALSE(CanAppendWaypoint(narrow));
  EXPECT_EQ(AppendWaypointRow(narrow, Named("X")), -1);
  EXPECT_EQ(narrow.RowCount(), 3);
}

TEST(WaypointRow, SelectedRowIsADataRowOrNone) {
  StringGrid grid = List({"A", "B"});
  grid.SetSelection(2, 2);
  EXPECT_EQ(SelectedWaypointRow(grid), 2);
  // Only the top of a multi-row selection counts. The header row and rows past the last give -1.
  grid.SetSelection(1, 2);  // the top of the selection
  EXPECT_EQ(SelectedWaypointRow(grid), 1);
  grid.SetSelection(0, 0);
  EXPECT_EQ(SelectedWaypointRow(grid), -1);
  grid.SetSelection(3, 3);
  EXPECT_EQ(SelectedWaypointRow(grid), -1);
}

}  // namespace
}  // namespace sky
