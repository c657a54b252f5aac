// One point of the route grid, where the route point editor's Append and
// Update write it, and the exchange of two points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/RouteGrid.h"
#include "data/RouteImage.h"
#include "data/RouteRow.h"
#include "tests/support/RouteGrids.h"

namespace sky {
namespace {

using test::GridCells;
using test::GridDataRows;
using test::GridRow;

RouteRow Named(const std::string& name, const std::string& code = "") {
  const bool start = code == "E";
  return {{name, "45.500000", "N", "07.250000", "E", "1000", "c", " ", "400", "100"},
          {code, start ? "12" : "", start ? "30" : "", start ? "3" : "", start ? "10" : ""}};
}

// The 16 cells of a data row: its number, then Named(name)'s cells.
GridRow CellsOf(int number, const std::string& name, const std::string& code = "") {
  const RouteRow r = Named(name, code);
  const WaypointRow& p = r.Point;
  return {std::to_string(number),
          p.Name,
          p.Lat,
          p.LatHemi,
          p.Lon,
          p.LonHemi,
          p.Alt,
          p.Comment,
          p.Kind,
          p.Radius,
          p.Near,
          r.Role.StartGoal,
          r.Role.StartHour,
          r.Role.StartMinute,
          r.Role.Gates,
          r.Role.GateInterval};
}

GridRow EmptyRow(int number) {
  GridRow row(rtcol::kCount);
  row[0] = std::to_string(number);
  return row;
}

// A route of these names (an empty name leaves an empty row), the rows
// numbered; `selected` is the current and selected row.
StringGrid Route(const std::vector<std::string>& names, int selected = 1) {
  StringGrid grid = test::RouteGridOf(std::vector<GridRow>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) SetRouteRow(grid, static_cast<int>(i) + 1, Named(names[i]));
  grid.SetCurrentRow(selected);
  grid.SetSelection(selected, selected);
  return grid;
}

TEST(RouteRow, CellsGoToTheirColumns) {
  StringGrid grid = Route({"A"});
  const RouteRow row{{"NAME", "1", "S", "2", "W", "3", "comment", "Flag", "4", "5"},
                     {"X", "9", "5", "2", "20"}};
  SetRouteRow(grid, 1, row);
  EXPECT_EQ(GridDataRows(grid),
            (std::vector<GridRow>{{"1", "NAME", "1", "S", "2", "W", "3", "comment", "Flag", "4",
                                   "5", "X", "9", "5", "2", "20"}}));
  EXPECT_EQ(GetRouteRow(grid, 1), row);
  // Rows outside the grid read as empty cells.
  EXPECT_EQ(GetRouteRow(grid, 0).Role, (RouteRoleCells{"S/G", "HH", "MM", "Gat", "Gap"}));
  EXPECT_EQ(GetRouteRow(grid, 2), RouteRow{});
}

TEST(RouteRow, AppendTargets) {
  // A cleared grid is set up as the empty route and its row is written.
  StringGrid cleared;
  ClearRouteGrid(cleared);
  cleared.SetRowCount(0);
  EXPECT_EQ(AppendRouteRow(cleared, Named("A", "E")), 1);
  EXPECT_EQ(GridCells(cleared).size(), 2u);
  EXPECT_EQ(GridDataRows(cleared), std::vector<GridRow>({CellsOf(1, "A", "E")}));
  EXPECT_EQ(cleared.Cell(rtcol::kName, 0), "Name");

  // The selected row when it has no name; else a new row at the end.
  StringGrid grid = Route({"A", "", "C"}, 2);
  EXPECT_EQ(AppendRouteRow(grid, Named("B")), 2);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(AppendRouteRow(grid, Named("D")), 4);
  EXPECT_EQ(GridDataRows(grid), (std::vector<GridRow>{CellsOf(1, "A"), CellsOf(2, "B"),
                                                      CellsOf(3, "C"), CellsOf(4, "D")}));
  EXPECT_EQ(grid.CurrentRow(), 4);
  EXPECT_EQ(grid.SelectionTop(), 4);
  EXPECT_EQ(grid.SelectionBottom(), 4);
}

TEST(RouteRow, AppendStopsAtARouteSlotsPoints) {
  std::vector<std::string> names;
  for (int i = 1; i < kMaxRoutePoints; ++i) names.push_back("P" + std::to_string(i));
  StringGrid grid = Route(names, 3);
  ASSERT_TRUE(CanAppendRoutePoint(grid));
  EXPECT_EQ(AppendRouteRow(grid, Named("LAST")), kMaxRoutePoints);
  // Full: the grid is left as it was.
  EXPECT_FALSE(CanAppendRoutePoint(grid));
  const std::vector<GridRow> full = GridCells(grid);
  EXPECT_EQ(AppendRouteRow(grid, Named("MORE")), -1);
  EXPECT_EQ(GridCells(grid), full);
  // An empty row selected still takes a point.
  grid.SetCell(rtcol::kName, 5, "");
  grid.SetSelection(5, 5);
  EXPECT_TRUE(CanAppendRoutePoint(grid));
  EXPECT_EQ(AppendRouteRow(grid, Named("FIVE")), 5);
  // A grid with rows but not the route's columns takes nothing.
  StringGrid narrow(3, 2);
  EXPECT_FALSE(CanAppendRoutePoint(narrow));
  EXPECT_EQ(AppendRouteRow(narrow, Named("X")), -1);
}

TEST(RouteRow, UpdateWritesOverADataRow) {
  StringGrid grid = Route({"A", "B", "C"}, 1);
  EXPECT_TRUE(UpdateRouteRow(grid, 2, Named("BB", "E")));
  EXPECT_EQ(GridDataRows(grid),
            (std::vector<GridRow>{CellsOf(1, "A"), CellsOf(2, "BB", "E"), CellsOf(3, "C")}));
  EXPECT_EQ(grid.SelectionTop(), 2);
  const std::vector<GridRow> before = GridCells(grid);
  for (int row : {0, 4, -1}) EXPECT_FALSE(UpdateRouteRow(grid, row, Named("X"))) << row;
  EXPECT_EQ(GridCells(grid), before);
}

TEST(RouteRow, SwapExchangesWholeRows) {
  StringGrid grid = Route({"A", "B", "", "D"}, 2);
  grid.SetCell(rtcol::kNumber, 2, "x");  // renumbered afterwards
  EXPECT_TRUE(SwapRouteRows(grid, 2, 3));
  EXPECT_EQ(GridDataRows(grid),
            (std::vector<GridRow>{CellsOf(1, "A"), EmptyRow(2), CellsOf(3, "B"), CellsOf(4, "D")}));
  EXPECT_EQ(grid.CurrentRow(), 3);
  EXPECT_EQ(grid.SelectionTop(), 3);
  EXPECT_TRUE(SwapRouteRows(grid, 4, 1));
  EXPECT_EQ(GridDataRows(grid),
            (std::vector<GridRow>{CellsOf(1, "D"), EmptyRow(2), CellsOf(3, "B"), CellsOf(4, "A")}));
  EXPECT_EQ(grid.CurrentRow(), 1);
  const std::vector<GridRow> before = GridCells(grid);
  for (const auto& [from, to] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {4, 5}, {-1, 2}})
    EXPECT_FALSE(SwapRouteRows(grid, from, to)) << from << " " << to;
  EXPECT_EQ(GridCells(grid), before);
}

}  // namespace
}  // namespace sky
