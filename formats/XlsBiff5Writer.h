#pragma once
// Writes an Excel 5 workbook (.xls) with one worksheet: BIFF5 records in a
// "Book" stream of an OLE2 compound file. The texts are written in code page
// 1252 (Windows Latin 1).
#include <string>

#include "formats/XlsWorkbook.h"

namespace sky {

// The workbook stream (the records). Cells may come in any order; they are
// written by row, then by column, and a later cell for the same place wins.
// Texts are UTF-8; characters that code page 1252 lacks become "?", and a
// text is cut to 255 bytes, a sheet name to 31. A cell outside rows 0 to
// 16383 or columns 0 to 255 (the Excel 5 sheet) throws std::out_of_range.
std::string Biff5BookStream(const XlsSheet& sheet);

// The whole file: the stream above in its compound file.
std::string Biff5XlsFile(const XlsSheet& sheet);

}  // namespace sky
