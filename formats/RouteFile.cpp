/*
 * Reads and writes the route file, a grid dump whose last row carries the route's name. Parsing
 * checks the counts and cells before it touches the grid and then rebuilds that grid.
 * ReadRouteFile parses into a scratch grid, so the caller's grid changes only when the file is
 * good.
 */
#include "formats/RouteFile.h"

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "data/RouteGrid.h"
#include "formats/GridDumpFile.h"
#include "formats/WaypointRows.h"

namespace sky {
namespace {

constexpr std::string_view kWhat = "Kestrix route file";

}  // namespace

std::string ParseRouteFile(std::string_view bytes, StringGrid& route) {
  const GridDump dump = ReadGridDumpCounts(bytes, kWhat, rtcol::kCount, "route");
  // The rows count the title row, the points and the description row, so at least 2 are needed;
  // exactly 2 means no point.
  if (dump.rows < 2)
    RefuseLine(kWhat, 2,
               "the file holds " + std::to_string(dump.rows) +
                   " rows; a route file holds the title row, the points and the description row");
  CheckGridDumpCells(dump, kWhat);

  // A dump of 5 rows gives 3 points, copied into rows 1 to 3 of a grid of 4 rows.
  const long points = dump.rows - 2;
  GridUpdate update(route);
  ClearRouteGrid(route);
  InitRouteGrid(route);
  // With no point the grid keeps the row count that InitRouteGrid gave it.
  if (points > 0) route.SetRowCount(static_cast<int>(points) + 1);
  // Column 0 is not copied; RenumberGridRows fills the numbers in.
  for (long r = 1; r <= points; ++r)
    for (long c = 1; c < rtcol::kCount; ++c)
      route.SetCell(static_cast<int>(c), static_cast<int>(r), std::string(dump.Cell(c, r)));
  RenumberGridRows(route);
  // The name is the comment cell of the dump's last row.
  return std::string(dump.Cell(rtcol::kComment, dump.rows - 1));
}

std::string ReadRouteFile(std::string_view bytes, StringGrid& grid) {
  StringGrid route;
  const std::string name = ParseRouteFile(bytes, route);
  CopyGridCells(grid, route);
  return name;
}

std::string LoadRouteFile(const std::string& fileName, StringGrid& grid) {
  return ReadRouteFile(ReadWholeFile(fileName), grid);
}

std::string RouteFileBytes(const StringGrid& grid, std::string_view routeName) {
  if (grid.RowCount() < 2) throw FileError(kEmptyWaypointListMessage);
  // A grid of 4 rows (title and 3 points) is dumped as 5 rows, with the description at row 4.
  const int description = grid.RowCount();
  return GridDumpBytes(rtcol::kCount, description + 1, [&](int col, int row) -> std::string {
    if (row == 0) return col == rtcol::kNumber ? "  " : "";
    if (row == description) return col == rtcol::kComment ? OnOneLine(routeName) : "";
    return OnOneLine(grid.Cell(col, row));
  });
}

void SaveRouteFile(const StringGrid& grid, std::string_view routeName,
                   const std::string& fileName) {
  WriteFileAtomic(fileName, RouteFileBytes(grid, routeName));
}

}  // namespace sky
