/*
 * Imports an audio table from the first worksheet. CheckAudioWorkbook validates every cell into a
 * local AudioSheetValues and returns a message at the first bad cell. Only a fully accepted sheet
 * is moved into `values`. ApplyAudioSheetValues then resets the grid to defaults and writes the
 * collected texts. LoadXlsAudio runs both steps in that order, so a refused workbook never touches
 * the grid.
 */
#include "formats/AudioXlsImport.h"

#include <cmath>
#include <optional>

#include "data/ShownText.h"
#include "data/TextHelpers.h"
#include "formats/XlsReader.h"

namespace sky {
namespace {

const char* const kUnchanged = " The audio table was not changed.";

// The cell's number: a number cell, or a text in the program's numeric syntax.
std::optional<double> CellNumber(const XlsCell& cell) {
  if (cell.kind == XlsCell::Kind::Number) return cell.number;
  if (cell.kind == XlsCell::Kind::Text && IsNumeric(cell.text)) return ParseNumber(cell.text);
  return std::nullopt;
}

// The grid row of a climb-rate cell, 0 when it holds no climb rate of the table.
int RateRow(const XlsCell& cell) {
  // The 12.05 bound lets rounding noise around ±12.0 through. The 1e-6 tenths test rejects values
  // between steps: 2.3 gives 23 tenths, which maps to grid row 23 + kAudioZeroRow, while 0.15
  // gives 1.5 tenths and is refused. A result of 0 stands for "no row".
  const std::optional<double> rate = CellNumber(cell);
  if (!rate || !std::isfinite(*rate) || std::fabs(*rate) > 12.05) return 0;
  const double tenths = *rate * 10;
  const double nearest = std::round(tenths);
  if (std::fabs(tenths - nearest) > 1e-6) return 0;
  return static_cast<int>(nearest) + kAudioZeroRow;
}

std::optional<long> TableValue(const XlsCell& cell) {
  const std::optional<double> value = CellNumber(cell);
  // Only whole numbers in the table's range are accepted: 1.5 and 70000 both fail.
  if (!value || !std::isfinite(*value) || *value != std::floor(*value) ||
      *value < static_cast<double>(kAudioValueMin) || *value > static_cast<double>(kAudioValueMax))
    return std::nullopt;
  return static_cast<long>(*value);
}

std::string BadCell(const XlsSheet& sheet, const XlsCell& cell, const std::string& wanted) {
  return "Cell " + XlsCellName(cell.row, cell.col) + " of the sheet " + Quoted(sheet.name) +
         " holds " + XlsCellShown(cell) + ", which is no " + wanted + "." + kUnchanged;
}

}  // namespace

std::string CheckAudioWorkbook(const XlsWorkbook& book, AudioSheetValues& values) {
  if (book.sheets.empty()) return std::string("The workbook has no worksheet.") + kUnchanged;
  const XlsSheet& sheet = book.sheets.front();
  AudioSheetValues found;
  // `any` records whether at least one value cell was accepted. A sheet with climb rates but no
  // values is refused.
  bool any = false;
  int sheetRow = -1;
  int gridRow = 0;  // the row that the current sheet row's climb rate selects
  for (const XlsCell& cell : sheet.cells) {
    if (cell.row == 0) continue;
    // The climb rate selects a row only for cells of its own sheet row. A new sheet row resets the
    // selection, so values in a row without a column-A cell are ignored.
    if (cell.row != sheetRow) {
      sheetRow = cell.row;
      gridRow = 0;
    }
    if (cell.col == aucol::kRate) {
      gridRow = RateRow(cell);
      if (gridRow == 0)
        return BadCell(sheet, cell, "climb rate from -12.0 to +12.0 m/s in steps of 0.1");
    } else if (cell.col <= aucol::kTOff && gridRow != 0) {
      const std::optional<long> value = TableValue(cell);
      if (!value) return BadCell(sheet, cell, "whole number from -32768 to 65535");
      // Grid rows start at 1, hence gridRow - 1. Column indices are shifted the same way because
      // column 0 is the climb rate.
      found.rows[static_cast<std::size_t>(gridRow - 1)][static_cast<std::size_t>(cell.col - 1)] =
          std::to_string(*value);
      any = true;
    }
  }
  if (!any)
    return "The sheet " + Quoted(sheet.name) +
           " holds no audio table: no row has a climb rate in column A and a value in "
           "columns B to D." +
           kUnchanged;
  // Assigned only on acceptance, so a refusal leaves the caller's values as they were.
  values = std::move(found);
  return {};
}

void ApplyAudioSheetValues(StringGrid& grid, const AudioSheetValues& values) {
  // All changes, the reset and the sheet's texts alike, happen inside one update bracket.
  GridUpdate update(grid);
  // The reset runs first, so rows the sheet left empty end up with their defaults.
  InitAudioGrid(grid);
  for (int row = 1; row < kAudioGridRows; ++row)
    for (int c = aucol::kHertz; c <= aucol::kTOff; ++c) {
      const std::string& text =
          values.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)];
      if (!text.empty()) grid.SetCell(c, row, text);
    }
}

bool LoadXlsAudio(StringGrid& grid, const std::string& path, Prompter& prompter) {
  // Read errors throw from here before any check runs.
  const XlsWorkbook book = ReadXlsFile(path, 1);
  AudioSheetValues values;
  const std::string refusal = CheckAudioWorkbook(book, values);
  if (!refusal.empty()) {
    prompter.Warn(refusal);
    return false;
  }
  ApplyAudioSheetValues(grid, values);
  return true;
}

}  // namespace sky
