#pragma once
// The program's own route file (.kxr): a dump of the route grid
// (GridDumpFile.h) with one more row:
//   line 1: the column count (16)
//   line 2: the row count: the title row, every point and a final
//           description row
//   then every cell column by column.
// The title row is stored as the grid held it before its titles were shown:
// two blanks in column 0, the empty text elsewhere. The description row
// holds only column 7: the route's name.
//
// The route's name travels beside the grid: the writer adds the description
// row to what it writes and the reader takes it off, so the grid never holds
// it.
#include <string>
#include <string_view>

#include "data/StringGrid.h"

namespace sky {

// Parses the bytes into `route`, set up afresh as a route grid: the file's
// points with their cells as stored, numbered 1, 2, ...; the empty route
// when the file holds no point. Returns the route's name. Throws FileError
// naming the line when a count is not a whole number, when the column count
// is not 16, when there is no description row, or when the lines present do
// not match the counts (checked before anything is allocated; empty lines
// after the last cell are allowed). `route` is unspecified after a refusal.
std::string ParseRouteFile(std::string_view bytes, StringGrid& route);

// Parses the bytes into a new route and, only when the whole file is good,
// replaces the grid's cells with it (CopyGridCells). Returns the route's
// name. A refused file leaves the grid as it was.
std::string ReadRouteFile(std::string_view bytes, StringGrid& grid);
// Reads the file (FileError when it cannot be read), then as ReadRouteFile.
std::string LoadRouteFile(const std::string& fileName, StringGrid& grid);

// The file's bytes for the route and its name, lines ended by LF; line
// breaks inside cells become blanks. A grid without a data row is refused
// (FileError "The selected waypoints list is empty."); the empty route (one
// empty row) is written as it is.
std::string RouteFileBytes(const StringGrid& grid, std::string_view routeName);
// Writes RouteFileBytes to the file through a temporary name; FileError.
void SaveRouteFile(const StringGrid& grid, std::string_view routeName, const std::string& fileName);

}  // namespace sky
