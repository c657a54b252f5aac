#pragma once
// The layout of the program's own list files (waypoints .kxt, routes .kxr):
// a dump of the list's grid, lines ended by LF:
//   line 1: the column count
//   line 2: the row count, the title row included
//   then every cell, one per line, column by column: column 0 rows 0 ..
//   rows - 1, then column 1, and so on.
// Cells are written as they are, without quoting; a cell cannot hold a line
// break (the format has no escape).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// The counts and lines of a file; the cells are views into the file's bytes.
struct GridDump {
  long cols = 0;
  long rows = 0;
  std::vector<std::string_view> lines;  // every line of the file, the count lines included

  std::string_view Cell(long col, long row) const {
    return lines[static_cast<std::size_t>(2 + col * rows + row)];
  }
};

// Reads the two count lines. Throws FileError naming the file (`what`) and
// the line when the file has fewer than two lines, when a count is not a
// whole number, and when the column count is not `columns` ("a <listName>
// has <columns>"). Counts beyond a billion are held as a billion.
GridDump ReadGridDumpCounts(std::string_view bytes, std::string_view what, long columns,
                            std::string_view listName);

// Checks, before any cell is taken, that the lines after the counts are the
// cells the counts announce: FileError when the file ends early or holds
// further lines that are not empty.
void CheckGridDumpCells(const GridDump& dump, std::string_view what);

// The file's bytes: the counts, then cell(col, row) column by column.
std::string GridDumpBytes(int cols, int rows, const std::function<std::string(int, int)>& cell);

}  // namespace sky
