#pragma once
// The program's own waypoint file (.kxt): the grid's cells, one per line.
//   line 1: the column count (11)
//   line 2: the row count (waypoints + 1)
//   then every cell column by column: column 0 rows 0 .. rows - 1, then
//   column 1, and so on.
// Row 0 stands for the title row as the file has always stored it: two blanks
// in column 0, one blank in the kind column and the empty text elsewhere; the
// titles themselves are not in the file. A kind cell that is empty is written
// as one blank.
#include <string>
#include <string_view>

#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "formats/WaypointRows.h"

namespace sky {

// The waypoints of a file's bytes, in file order; the title row's lines are
// read over and the number column is left to the list. Throws FileError
// naming the line when a count is not a whole number, when the column count
// is not 11, when the file holds more than 186 waypoints or none (only the
// empty placeholder row), or when the lines present do not match the counts
// (empty lines after the last cell are allowed).
ParsedWaypoints ParseWaypointFile(std::string_view bytes);

// Parses the bytes and, only when the whole file is good, imports its
// waypoints (ImportWaypoints: Yes to the import question adds them after the
// current ones, up to the 186 limit and its warning), then sorts the list by
// name. A refused file leaves the list as it was.
WaypointImportResult ReadWaypointFile(std::string_view bytes, StringGrid& grid, Prompter& prompter);
// Reads the file (FileError when it cannot be read), then as ReadWaypointFile.
WaypointImportResult LoadWaypointFile(const std::string& fileName, StringGrid& grid,
                                      Prompter& prompter);

// The file's bytes for the list, lines ended by LF; line breaks inside cells
// become blanks. Throws FileError for a list without waypoints or with more
// than 186.
std::string WaypointFileBytes(const StringGrid& grid);
// Writes WaypointFileBytes to the file through a temporary name (FileError),
// then sets every empty kind cell of the list to one blank, as written.
void SaveWaypointFile(StringGrid& grid, const std::string& fileName);

}  // namespace sky
