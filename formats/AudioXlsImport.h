#pragma once
// Reads an audio table from an Excel workbook (.xls: Excel 5, 95 or
// 97-2003), as the Excel export writes it or as a user keeps it: the first
// worksheet, row 0 the titles; in every other row, column A the climb rate
// (-12.0 to +12.0 m/s in steps of 0.1) and columns B, C, D the frequency,
// tone-on and tone-off time. Rows that the sheet does not list keep their
// defaults. Every value is checked before anything changes: the first bad
// cell refuses the whole workbook.
#include <array>
#include <string>

#include "data/AudioTable.h"
#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "formats/XlsWorkbook.h"

namespace sky {

// What a worksheet sets: per climb rate (grid rows 1 to 241) the texts of
// columns 1 to 3, empty where the sheet gives none.
struct AudioSheetValues {
  std::array<std::array<std::string, 3>, kAudioRates> rows;
};

// Checks the first worksheet of the workbook and collects its values:
// - column A holds a climb rate: a number (or a numeric text) that is a
//   whole number of tenths from -12.0 to +12.0 m/s;
// - columns B to D hold whole numbers from -32768 to 65535 (numbers or
//   numeric texts), taken as their decimal text;
// - cells of row 0, of other columns, and of rows with no column-A cell are
//   ignored; a later row for the same climb rate wins.
// Returns the empty text when accepted, else the message naming the first
// bad cell (or telling that no row gave a climb rate with a value); `values`
// is only filled when accepted.
std::string CheckAudioWorkbook(const XlsWorkbook& book, AudioSheetValues& values);

// InitAudioGrid, then the values the sheet gave, in one update bracket.
void ApplyAudioSheetValues(StringGrid& grid, const AudioSheetValues& values);

// Reads the file and loads its table into the grid; true when loaded. A
// workbook that the checks refuse is shown through prompter.Warn with the
// message above, and the grid is left unchanged (false). A file that cannot
// be read throws FileError naming the file and the reason.
bool LoadXlsAudio(StringGrid& grid, const std::string& path, Prompter& prompter);

}  // namespace sky
