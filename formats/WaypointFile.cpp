/*
 * Reads and writes the column-by-column grid dump of the waypoint list. Parsing checks the counts
 * and cell lines through the GridDump helpers, then builds WaypointRow values and hands them to
 * ImportWaypoints. Writing checks the list first, then dumps it through StoredCell. Since parsing
 * finishes before the import starts, a refused file never reaches the grid.
 */
#include "formats/WaypointFile.h"

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/GridDumpFile.h"

namespace sky {
namespace {

constexpr std::string_view kWhat = "Kestrix waypoints file";

// The text of a cell as the file stores it.
std::string StoredCell(const StringGrid& grid, int col, int row) {
  if (row == 0) {
    // Row 0 is written as fixed text, whatever the grid's titles are.
    if (col == wpcol::kNumber) return "  ";
    return col == wpcol::kKind ? " " : "";
  }
  const std::string& cell = grid.Cell(col, row);
  if (col == wpcol::kKind && cell.empty()) return " ";
  return OnOneLine(cell);
}

}  // namespace

ParsedWaypoints ParseWaypointFile(std::string_view bytes) {
  const GridDump dump = ReadGridDumpCounts(bytes, kWhat, wpcol::kCount, "waypoint list");
  const long cols = dump.cols, rows = dump.rows;
  if (rows < 2) throw FileError(std::string(kWhat) + ": the file holds no waypoints");
  if (rows - 1 > kMaxWaypoints)
    RefuseLine(kWhat, 2,
               "the file holds " + std::to_string(rows - 1) + " waypoints; a list holds at most " +
                   std::to_string(kMaxWaypoints));
  CheckGridDumpCells(dump, kWhat);

  std::vector<WaypointRow> cells(static_cast<std::size_t>(rows - 1));
  // Both loops start at 1: column 0, the number column, and row 0, the title row, are never read
  // into the rows.
  for (long c = 1; c < cols; ++c)
    for (long r = 1; r < rows; ++r)
      WaypointRowCell(cells[static_cast<std::size_t>(r - 1)], static_cast<int>(c)) =
          std::string(dump.Cell(c, r));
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
  return GridDumpBytes(wpcol::kCount, rows,
                       [&grid](int col, int row) { return StoredCell(grid, col, row); });
}

void SaveWaypointFile(StringGrid& grid, const std::string& fileName) {
  WriteFileAtomic(fileName, WaypointFileBytes(grid));
  // Runs only after the write succeeded, so the grid now matches the blanks written for empty kind
  // cells; a failed write leaves the list unchanged.
  GridUpdate update(grid);
  for (int r = 1; r < grid.RowCount(); ++r)
    if (grid.Cell(wpcol::kKind, r).empty()) grid.SetCell(wpcol::kKind, r, " ");
}

}  // namespace sky
