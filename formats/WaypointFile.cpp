#include "formats/WaypointFile.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/TextHelpers.h"

namespace sky {
namespace {

constexpr std::string_view kWhat = "Kestrix waypoints file";

// A count line: blanks around decimal digits, nothing else. -1 when it is
// not one; counts beyond a billion are held as a billion.
long ReadCount(std::string_view line) {
  const std::string text = TrimBlanks(line);
  if (text.empty()) return -1;
  constexpr long kCap = 1'000'000'000;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = std::min(value * 10 + (c - '0'), kCap);
  }
  return value;
}

// The text of a cell as the file stores it.
std::string StoredCell(const StringGrid& grid, int col, int row) {
  if (row == 0) {
    if (col == wpcol::kNumber) return "  ";
    return col == wpcol::kKind ? " " : "";
  }
  const std::string& cell = grid.Cell(col, row);
  if (col == wpcol::kKind && cell.empty()) return " ";
  return OnOneLine(cell);
}

}  // namespace

ParsedWaypoints ParseWaypointFile(std::string_view bytes) {
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  if (lines.size() < 2) throw FileError(std::string(kWhat) + ": the file has no count lines");
  const long cols = ReadCount(lines[0]);
  if (cols < 0)
    RefuseLine(kWhat, 1, "the column count \"" + std::string(lines[0]) + "\" is not a number");
  if (cols != wpcol::kCount)
    RefuseLine(kWhat, 1,
               "the file holds " + std::to_string(cols) + " columns; a waypoint list has " +
                   std::to_string(wpcol::kCount));
  const long rows = ReadCount(lines[1]);
  if (rows < 0)
    RefuseLine(kWhat, 2, "the row count \"" + std::string(lines[1]) + "\" is not a number");
  if (rows < 2) throw FileError(std::string(kWhat) + ": the file holds no waypoints");
  if (rows - 1 > kMaxWaypoints)
    RefuseLine(kWhat, 2,
               "the file holds " + std::to_string(rows - 1) + " waypoints; a list holds at most " +
                   std::to_string(kMaxWaypoints));
  const std::size_t needed = 2 + static_cast<std::size_t>(cols * rows);
  if (lines.size() < needed)
    throw FileError(std::string(kWhat) + ": the file ends after line " +
                    std::to_string(lines.size()) + ", but its counts announce " +
                    std::to_string(needed) + " lines");
  for (std::size_t i = needed; i < lines.size(); ++i)
    if (!lines[i].empty())
      RefuseLine(
          kWhat, i + 1,
          "the file holds more lines than its counts announce (" + std::to_string(needed) + ")");

  std::vector<WaypointRow> cells(static_cast<std::size_t>(rows - 1));
  for (long c = 1; c < cols; ++c)
    for (long r = 1; r < rows; ++r)
      WaypointRowCell(cells[static_cast<std::size_t>(r - 1)], static_cast<int>(c)) =
          std::string(lines[2 + static_cast<std::size_t>(c * rows + r)]);
  if (cells.size() == 1 && cells[0].Name.empty())
    throw FileError(std::string(kWhat) + ": the file holds no waypoints (only an empty row)");
  ParsedWaypoints parsed;
  for (auto& row : cells) parsed.Add(std::move(row));
  return parsed;
}

WaypointImportResult ReadWaypointFile(std::string_view bytes, StringGrid& grid,
                                      Prompter& prompter) {
  const ParsedWaypoints parsed = ParseWaypointFile(bytes);
  return ImportWaypoints(grid, parsed, true, prompter);
}

WaypointImportResult LoadWaypointFile(const std::string& fileName, StringGrid& grid,
                                      Prompter& prompter) {
  return ReadWaypointFile(ReadWholeFile(fileName), grid, prompter);
}

std::string WaypointFileBytes(const StringGrid& grid) {
  CheckListNotEmpty(grid);
  const int rows = grid.RowCount();
  if (rows - 1 > kMaxWaypoints)
    throw FileError("The list holds " + std::to_string(rows - 1) +
                    " waypoints; a Kestrix waypoints file holds at most " +
                    std::to_string(kMaxWaypoints));
  std::string out = std::to_string(wpcol::kCount) + "\n" + std::to_string(rows) + "\n";
  for (int c = 0; c < wpcol::kCount; ++c)
    for (int r = 0; r < rows; ++r) out += StoredCell(grid, c, r) + "\n";
  return out;
}

void SaveWaypointFile(StringGrid& grid, const std::string& fileName) {
  WriteFileAtomic(fileName, WaypointFileBytes(grid));
  GridUpdate update(grid);
  for (int r = 1; r < grid.RowCount(); ++r)
    if (grid.Cell(wpcol::kKind, r).empty()) grid.SetCell(wpcol::kKind, r, " ");
}

}  // namespace sky
