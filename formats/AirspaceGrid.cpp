/*
 * Builds the airspace grid from the list and turns the rows still shown back into a selection of
 * list indices. Column 0 links the two. Filling leaves it empty, RenumberGridRows writes 1 to n
 * right after, and the filter then drops rows without renumbering. Each remaining row's number
 * therefore still names its airspace.
 */
#include "formats/AirspaceGrid.h"

#include <charconv>
#include <cstdint>

#include "data/AirspaceClasses.h"
#include "data/Errors.h"
#include "data/GridOperations.h"

namespace sky {

namespace {

std::string CellText(std::string_view text) {
  std::string out(text);
  // Keeps every name on one grid line.
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

void InitAirspaceGrid(StringGrid& grid) {
  GridUpdate update(grid);
  grid.SetRowCount(0);
  grid.SetColCount(ascol::kCount);
  grid.SetRowCount(2);
  static const char* const kTitles[ascol::kCount] = {"  ", "Type", "Name", "Shape"};
  for (int c = 0; c < ascol::kCount; ++c) grid.SetCell(c, 0, kTitles[c]);
}

std::string AirspaceShapeText(const TAirSpace& airspace) {
  if (airspace.Points.empty()) return "CIRCLE";
  return "POLYGON with " + std::to_string(airspace.Points.size()) + " Pts.";
}

void FillAirspaceGrid(StringGrid& grid, const AirSpaceList& list) {
  GridUpdate update(grid);
  InitAirspaceGrid(grid);
  // Exactly n + 1 rows, so an empty list leaves only the title row in place of the empty row
  // InitAirspaceGrid made.
  grid.SetRowCount(static_cast<int>(list.size()) + 1);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    const TAirSpace& airspace = list[i];
    grid.SetCell(ascol::kType, row, std::string(AirspaceClassName(airspace.ClassCode)));
    grid.SetCell(ascol::kName, row, CellText(airspace.Name));
    grid.SetCell(ascol::kShape, row, AirspaceShapeText(airspace));
  }
}

void FilterAirspaceGrid(StringGrid& grid, const AirSpaceList& list,
                        const std::vector<std::string>& hidden) {
  GridUpdate update(grid);
  FillAirspaceGrid(grid, list);
  RenumberGridRows(grid);
  // Runs after the numbering, so rows that stay keep their original list index.
  for (const std::string& name : hidden) FilterGridRows(grid, ascol::kType, name);
}

AirSpaceSelection BuildAirspaceSelection(const StringGrid& grid, const AirSpaceList& list) {
  AirSpaceSelection selection;
  for (int row = 1; row < grid.RowCount(); ++row) {
    const std::string& cell = grid.Cell(ascol::kIndex, row);
    std::size_t number = 0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), number);
    // Skips text that is not a whole decimal number, 0, or anything past the list. With five
    // airspaces, "3" gives entry 2, while "" and "3a" are skipped.
    if (ec != std::errc() || end != cell.data() + cell.size() || number < 1 || number > list.size())
      continue;
    // Entries are stored in 16 bits, and the image holds a 16-bit count.
    if (number - 1 > UINT16_MAX || selection.size() >= kMaxSelectionSize)
      throw FileError(std::string(kSelectionTooLargeMessage));
    selection.push_back(static_cast<std::uint16_t>(number - 1));
  }
  return selection;
}

}  // namespace sky
