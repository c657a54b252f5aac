#pragma once
// Reads the cells of Excel 5, 95 and 97-2003 workbooks (.xls): the OLE2
// container through libgsf, then the workbook stream's records: BOF,
// CODEPAGE, FILEPASS, BOUNDSHEET, SST with its CONTINUE records, and in each
// worksheet LABELSST, LABEL, RSTRING, NUMBER, RK, MULRK, BOOLERR, FORMULA
// (its cached result, with the STRING record of a text result) and EOF.
// Embedded substreams (charts inside a sheet) are skipped; formatting is
// not read.
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "formats/XlsWorkbook.h"

namespace sky {

constexpr std::size_t kAllSheets = std::numeric_limits<std::size_t>::max();

// The workbook in a file's bytes. Every worksheet is listed by name; the
// cells are read for the first `sheetsWithCells` worksheets only. Throws
// FileError with the reason ("it is damaged (...)", "it is protected by a
// password", ...) for anything that cannot be read.
XlsWorkbook ReadXlsWorkbook(std::string_view fileBytes, std::size_t sheetsWithCells = kAllSheets);

// As ReadXlsWorkbook, from the workbook stream itself (the records).
XlsWorkbook ParseXlsWorkbookStream(std::string_view stream,
                                   std::size_t sheetsWithCells = kAllSheets);

// Reads the file; the FileError names the file and the reason.
XlsWorkbook ReadXlsFile(const std::string& path, std::size_t sheetsWithCells = kAllSheets);

}  // namespace sky
