#pragma once
// The cells of an Excel workbook as the program reads and writes them: per
// worksheet its name and its cells with a value (numbers, texts, booleans
// and error codes; empty and merely formatted cells are not listed). Texts
// are UTF-8.
#include <string>
#include <vector>

namespace sky {

struct XlsCell {
  enum class Kind { Number, Text, Boolean, Error };

  int row = 0;  // 0-based, as the records count them
  int col = 0;
  Kind kind = Kind::Number;
  double number = 0;  // Number
  std::string text;   // Text
  int code = 0;       // Boolean (0 or 1) and Error (the error's code, 0x07 for #DIV/0!)

  bool operator==(const XlsCell&) const = default;
};

struct XlsSheet {
  std::string name;
  // By row, then by column; one entry per cell.
  std::vector<XlsCell> cells;
};

struct XlsWorkbook {
  int biffVersion = 0;           // 5 (Excel 5 and 95) or 8 (Excel 97-2003)
  int codePage = -1;             // of the 8-bit texts; -1 when the workbook names none
  std::vector<XlsSheet> sheets;  // the worksheets, in the workbook's order
};

// The cell's name as a spreadsheet shows it: column letters, then the row
// counted from 1 (row 6, column 2 is "C7").
std::string XlsCellName(int row, int col);

// The cell's content as a spreadsheet shows it: numbers in plain decimal,
// texts in double quotes, TRUE or FALSE, the error's name (#DIV/0!).
std::string XlsCellShown(const XlsCell& cell);

}  // namespace sky
