/*
 * Reads and writes the grid dump layout of the program's list files. ReadGridDumpCounts splits the
 * bytes into lines and checks the two count lines, then CheckGridDumpCells checks that the
 * remaining lines match those counts; a caller may take cells through GridDump::Cell only after
 * both calls succeed. GridDumpBytes writes the same layout, so its output reads back through the
 * same two checks.
 */
#include "formats/GridDumpFile.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/ShownText.h"
#include "data/TextHelpers.h"
#include "formats/WaypointRows.h"

namespace sky {
namespace {

// A count line: blanks around decimal digits, nothing else. -1 when it is
// not one; counts beyond a billion are held as a billion.
long ReadCount(std::string_view line) {
  const std::string text = TrimBlanks(line);
  if (text.empty()) return -1;
  constexpr long kCap = 1'000'000'000;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    // Capping at every digit keeps the value at most a billion before the next multiply, so
    // "12345678901" reads as 1000000000 instead of growing with its length.
    value = std::min(value * 10 + (c - '0'), kCap);
  }
  return value;
}

}  // namespace

GridDump ReadGridDumpCounts(std::string_view bytes, std::string_view what, long columns,
                            std::string_view listName) {
  GridDump dump;
  dump.lines = SplitTextLines(bytes);
  if (dump.lines.size() < 2) throw FileError(std::string(what) + ": the file has no count lines");
  dump.cols = ReadCount(dump.lines[0]);
  if (dump.cols < 0)
    RefuseLine(what, 1, "the column count " + Quoted(dump.lines[0]) + " is not a number");
  // This runs after the not-a-number check, so a line such as "abc" is reported as not a number,
  // not as a wrong column count.
  if (dump.cols != columns)
    RefuseLine(what, 1,
               "the file holds " + std::to_string(dump.cols) + " columns; a " +
                   std::string(listName) + " has " + std::to_string(columns));
  dump.rows = ReadCount(dump.lines[1]);
  if (dump.rows < 0)
    RefuseLine(what, 2, "the row count " + Quoted(dump.lines[1]) + " is not a number");
  return dump;
}

void CheckGridDumpCells(const GridDump& dump, std::string_view what) {
  const std::size_t needed = 2 + static_cast<std::size_t>(dump.cols * dump.rows);
  if (dump.lines.size() < needed)
    throw FileError(std::string(what) + ": the file ends after line " +
                    std::to_string(dump.lines.size()) + ", but its counts announce " +
                    std::to_string(needed) + " lines");
  // Empty lines after the cells are accepted; the first non-empty one is refused, named by its
  // 1-based number i + 1.
  for (std::size_t i = needed; i < dump.lines.size(); ++i)
    if (!dump.lines[i].empty())
      RefuseLine(
          what, i + 1,
          "the file holds more lines than its counts announce (" + std::to_string(needed) + ")");
}

std::string GridDumpBytes(int cols, int rows, const std::function<std::string(int, int)>& cell) {
  std::string out = std::to_string(cols) + "\n" + std::to_string(rows) + "\n";
  // Column-major order, the same order GridDump::Cell indexes by 2 + col * rows + row.
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) out += cell(c, r) + "\n";
  return out;
}

}  // namespace sky
