// The airspace grid: its empty form, one row per airspace with the class
// name and the shape text, the class filter that keeps each row's airspace
// index, and the selection the rows make.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/AirspaceClasses.h"
#include "data/Errors.h"
#include "data/GridOperations.h"
#include "formats/AirspaceGrid.h"

namespace sky {
namespace {

TAirSpace Airspace(int classCode, std::string name, std::size_t points, double radius = 0) {
  TAirSpace a;
  a.ClassCode = classCode;
  a.Name = std::move(name);
  a.Radius = radius;
  for (std::size_t i = 0; i < points; ++i) a.Points.push_back({45.0 + i, 7.0});
  return a;
}

std::vector<std::string> Column(const StringGrid& grid, int col) {
  std::vector<std::string> cells;
  for (int r = 1; r < grid.RowCount(); ++r) cells.push_back(grid.Cell(col, r));
  return cells;
}

TEST(AirspaceGrid, InitLeavesTheTitlesAndOneEmptyRow) {
  StringGrid grid(11, 5);  // whatever the grid held before
  grid.SetCell(7, 3, "old");
  grid.SetCell(0, 1, "9");
  InitAirspaceGrid(grid);
  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.RowText(0), "  \nType\nName\nShape\n");
  EXPECT_EQ(grid.RowText(1), "\n\n\n\n");
}

TEST(AirspaceGrid, FillShowsOneRowPerAirspaceInListOrder) {
  const AirSpaceList list = {
      Airspace(7, "TMA ONE", 12),         // a polygon of 12 points
      Airspace(4, "CTR TWO", 0, 9259.8),  // a circle
      Airspace(0, "NO CLASS", 5),         // a class text that matched no row
      Airspace(15, "UNKNOWN", 0, 100),    //
      Airspace(1, "CIRCLE WITH POINTS", 1, 1851.96),
      Airspace(2, "LINE\nBREAK\r", 4),
  };
  StringGrid grid;
  int resets = 0, cells = 0;
  grid.SetListener({[&](int, int) { ++cells; }, [&] { ++resets; }});
  FillAirspaceGrid(grid, list);
  EXPECT_EQ(resets, 1);  // one update bracket
  EXPECT_EQ(cells, 0);
  ASSERT_EQ(grid.RowCount(), 7);
  EXPECT_EQ(
      Column(grid, ascol::kType),
      (std::vector<std::string>{"Class C", "CTR", "Other", "Class UKN", "Restrict", "Danger"}));
  EXPECT_EQ(Column(grid, ascol::kName),
            (std::vector<std::string>{"TMA ONE", "CTR TWO", "NO CLASS", "UNKNOWN",
                                      "CIRCLE WITH POINTS", "LINE BREAK "}));
  EXPECT_EQ(Column(grid, ascol::kShape),
            (std::vector<std::string>{"POLYGON with 12 Pts.", "CIRCLE", "POLYGON with 5 Pts.",
                                      "CIRCLE", "POLYGON with 1 Pts.", "POLYGON with 4 Pts."}));
  // Column 0 is left to the numbering.
  EXPECT_EQ(Column(grid, ascol::kIndex), std::vector<std::string>(6));
  RenumberGridRows(grid);
  EXPECT_EQ(Column(grid, ascol::kIndex), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

  // An empty list leaves the title row alone.
  FillAirspaceGrid(grid, {});
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.RowText(0), "  \nType\nName\nShape\n");
}

TEST(AirspaceGrid, ClassFilterKeepsEachRowsAirspaceIndex) {
  const AirSpaceList list = {Airspace(7, "A", 4), Airspace(8, "B", 4),      Airspace(7, "C", 4),
                             Airspace(1, "D", 4), Airspace(10, "E", 0, 10), Airspace(0, "F", 4)};
  StringGrid grid;
  FilterAirspaceGrid(grid, list, {"Class C"});
  EXPECT_EQ(Column(grid, ascol::kIndex), (std::vector<std::string>{"2", "4", "5", "6"}));
  EXPECT_EQ(Column(grid, ascol::kName), (std::vector<std::string>{"B", "D", "E", "F"}));

  FilterAirspaceGrid(grid, list, {"Class C", "Wave", "Restrict"});
  EXPECT_EQ(Column(grid, ascol::kIndex), (std::vector<std::string>{"2", "6"}));

  // Every filter item switched off: only class code 0 is left, under a name
  // that is none of the items.
  std::vector<std::string> all;
  for (const std::string_view name : AirspaceFilterClasses) all.emplace_back(name);
  FilterAirspaceGrid(grid, list, all);
  EXPECT_EQ(Column(grid, ascol::kName), std::vector<std::string>{"F"});

  // Nothing hidden: all rows again, deleted ones included.
  DeleteGridRow(grid, 1, false);
  FilterAirspaceGrid(grid, list, {});
  EXPECT_EQ(Column(grid, ascol::kIndex), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

TEST(AirspaceGrid, SelectionIsWhatTheGridShows) {
  const AirSpaceList list = {Airspace(7, "A", 4), Airspace(8, "B", 4), Airspace(7, "C", 4),
                             Airspace(1, "D", 4), Airspace(10, "E", 4)};
  StringGrid grid;
  FilterAirspaceGrid(grid, list, {});
  EXPECT_EQ(BuildAirspaceSelection(grid, list), (AirSpaceSelection{0, 1, 2, 3, 4}));
  // Deleting row 3 of 5 without renumbering leaves 1, 2, 4, 5.
  DeleteGridRow(grid, 3, false);
  EXPECT_EQ(BuildAirspaceSelection(grid, list), (AirSpaceSelection{0, 1, 3, 4}));
  FilterAirspaceGrid(grid, list, {"Class C"});
  EXPECT_EQ(BuildAirspaceSelection(grid, list), (AirSpaceSelection{1, 3, 4}));

  // Every row deleted: the grid is set up again with one empty row, which
  // selects nothing.
  while (grid.RowCount() > 1) DeleteGridRow(grid, 1, false);
  InitAirspaceGrid(grid);
  EXPECT_TRUE(BuildAirspaceSelection(grid, list).empty());

  // Index cells that name no airspace of the list are left out.
  grid.SetRowCount(6);
  const char* cells[] = {"2", "0", "6", "x", "-1"};
  for (int r = 1; r <= 5; ++r) grid.SetCell(ascol::kIndex, r, cells[r - 1]);
  EXPECT_EQ(BuildAirspaceSelection(grid, list), AirSpaceSelection{1});
}

TEST(AirspaceGrid, SelectionRefusesMoreThan65535Airspaces) {
  const AirSpaceList list(65537, Airspace(7, "A", 0, 10));
  StringGrid grid;
  FilterAirspaceGrid(grid, list, {});
  try {
    BuildAirspaceSelection(grid, list);
    FAIL() << "no refusal";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), kSelectionTooLargeMessage);
  }
  // The last row alone: its index 65536 does not fit 16 bits; the one
  // before it, 65535, does.
  grid.SetRowText(1, grid.RowText(65537));
  grid.SetRowCount(2);
  EXPECT_THROW(BuildAirspaceSelection(grid, list), FileError);
  grid.SetCell(ascol::kIndex, 1, "65536");
  EXPECT_EQ(BuildAirspaceSelection(grid, list), AirSpaceSelection{65535});
  // 65535 rows, the highest index 65534: accepted.
  FilterAirspaceGrid(grid, list, {});
  grid.SetRowCount(65536);
  const AirSpaceSelection selection = BuildAirspaceSelection(grid, list);
  EXPECT_EQ(selection.size(), 65535u);
  EXPECT_EQ(selection.back(), 65534);
}

}  // namespace
}  // namespace sky
