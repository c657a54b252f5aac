#pragma once
// The airspace grid: one row per airspace shown, and the selection that the
// rows make. Column 0 holds the airspace's index in the list plus 1; it is
// written once after each fill and never renumbered when rows are hidden or
// deleted, so each row keeps the index of the airspace it shows.
#include <string>
#include <string_view>
#include <vector>

#include "data/AirSpace.h"
#include "data/StringGrid.h"

namespace sky {

namespace ascol {
constexpr int kIndex = 0;  // title "  " (two blanks)
constexpr int kType = 1;   // class display name
constexpr int kName = 2;
constexpr int kShape = 3;  // "CIRCLE" or "POLYGON with n Pts."
constexpr int kCount = 4;
}  // namespace ascol

// Resets the grid to its empty form: the four columns with their titles
// and one empty data row (RowCount 2).
void InitAirspaceGrid(StringGrid& grid);

// The text of the shape column for an airspace: by its points, not its
// radius, as the KML export draws it.
std::string AirspaceShapeText(const TAirSpace& airspace);

// Rebuilds the rows from the list, in list order, inside one update
// bracket: exactly one data row per airspace (RowCount 1 for an empty
// list). Column 0 is left empty; RenumberGridRows fills it. Line breaks in
// names are shown as blanks.
void FillAirspaceGrid(StringGrid& grid, const AirSpaceList& list);

// The class filter: every airspace of the list, numbered 1 to n, then the
// rows of every class display name in `hidden` dropped without renumbering.
void FilterAirspaceGrid(StringGrid& grid, const AirSpaceList& list,
                        const std::vector<std::string>& hidden);

// What the grid shows, for the writers: entry i is the index in column 0 of
// data row i + 1, minus 1. Rows whose index cell is empty (the empty row left
// when every row was deleted) or names no airspace of the list are left out,
// so a grid showing nothing gives an empty selection. Throws FileError
// (kSelectionTooLargeMessage) for more than 65535 entries or an index that
// does not fit 16 bits.
AirSpaceSelection BuildAirspaceSelection(const StringGrid& grid, const AirSpaceList& list);

}  // namespace sky
