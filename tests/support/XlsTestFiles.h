#pragma once
// Excel workbooks for tests: BIFF records put together byte by byte (without
// the program's writer), and the cells of a workbook as python3-xlrd reads
// them, to compare with what our reader gives.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/XlsWorkbook.h"

namespace sky::test {

std::string Le16(unsigned v);
std::string Le32(std::uint32_t v);
std::string LeF64(double v);
// A record: code, length, body.
std::string BiffRecord(std::uint16_t code, const std::string& body);
// The first six bytes of a cell record: row, column, format index 0.
std::string CellHead(int row, int col);
// An Excel 97-2003 text: count (1 or 2 bytes), option byte, characters
// (one byte each when every unit is below 256, else two).
std::string Biff8Text(const std::u16string& text, int countBytes = 2);

struct BiffSheetPart {
  std::string name;  // the BOUNDSHEET name, as bytes (Excel 5) or UTF-16 text (Excel 97)
  std::u16string name16;
  std::string records;           // between the sheet's BOF and EOF
  std::uint8_t type = 0;         // BOUNDSHEET type: 0 worksheet, 2 chart
  std::uint16_t bofType = 0x10;  // the sheet BOF's type
};

// A whole workbook stream: the globals BOF, `globals` (CODEPAGE, SST, ...),
// one BOUNDSHEET per part with its offset, EOF; then each part.
std::string BiffWorkbookStream(int biffVersion, const std::string& globals,
                               const std::vector<BiffSheetPart>& sheets);

// The cells of the workbook as python3-xlrd reads them, one line each (see
// tests/support/xls_cells.py); "xlrd failed: ..." when it refused the file.
std::string XlrdListing(const std::string& path, const std::string& workDir);
// Our reading in the same form.
std::string CellsListing(const XlsWorkbook& book);

}  // namespace sky::test
