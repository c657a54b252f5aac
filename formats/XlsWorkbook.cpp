/*
 * Turns a cell into what a spreadsheet shows for it: its A1-style name and its value as text.
 */
#include "formats/XlsWorkbook.h"

#include "data/NumberFormat.h"
#include "data/ShownText.h"

namespace sky {

std::string XlsCellName(int row, int col) {
  std::string letters;
  // Bijective base 26: after each letter the rest is c / 26 - 1. Column 26 gives 'A' and then 0
  // gives 'A', making "AA"; column 27 gives "AB".
  for (int c = col;; c = c / 26 - 1) {
    letters.insert(letters.begin(), static_cast<char>('A' + c % 26));
    if (c < 26) break;
  }
  return letters + std::to_string(row + 1);
}

std::string XlsCellShown(const XlsCell& cell) {
  switch (cell.kind) {
    case XlsCell::Kind::Number:
      return FormatGeneral(cell.number);
    case XlsCell::Kind::Text:
      return Quoted(cell.text);
    case XlsCell::Kind::Boolean:
      return cell.code ? "TRUE" : "FALSE";
    case XlsCell::Kind::Error:
      switch (cell.code) {
        case 0x00:
          return "#NULL!";
        case 0x07:
          return "#DIV/0!";
        case 0x0F:
          return "#VALUE!";
        case 0x17:
          return "#REF!";
        case 0x1D:
          return "#NAME?";
        case 0x24:
          return "#NUM!";
        case 0x2A:
          return "#N/A";
        default:
          // Codes other than the seven named ones show their decimal number.
          return "#ERROR " + std::to_string(cell.code);
      }
  }
  return {};
}

}  // namespace sky
