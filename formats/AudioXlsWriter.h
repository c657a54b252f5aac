#pragma once
// The audio table as an Excel 5 workbook (.xls): one worksheet "Kestrix
// Audio", row 0 the titles "m/s", "Hertz", "T On", "T Off", then one row per
// grid row: the climb rate, the frequency, the tone-on and the tone-off time,
// all as numbers.
#include <string>

#include "data/StringGrid.h"
#include "formats/XlsWorkbook.h"

namespace sky {

// The worksheet for the grid's rows 1 to RowCount() - 1. A climb rate that
// is no number, or a value that is not a table value (see AudioValue),
// throws ConversionError.
XlsSheet AudioXlsSheet(const StringGrid& grid);

// Writes the workbook (to a temporary name renamed over path). Throws
// ConversionError as above (nothing is written then) and FileError.
void SaveXlsAudio(const StringGrid& grid, const std::string& path);

}  // namespace sky
