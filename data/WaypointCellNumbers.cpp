/*
 * Reads coordinate and whole-number cells: a coordinate goes through the program's numeric syntax
 * and a 0-to-limit check; a whole number goes through a digit check and then std::from_chars.
 */
#include "data/WaypointCellNumbers.h"

#include <charconv>
#include <string>

#include "data/Coordinates.h"
#include "data/TextHelpers.h"

namespace sky {

CoordinateCellState ReadCoordinateCell(std::string_view cell, int kind, double& value) {
  if (!IsNumeric(cell)) return CoordinateCellState::kNotANumber;
  const double v = ParseNumber(cell);
  const double limit = kind == kLatitude ? 90.0 : 180.0;
  // Negative values are refused as well, because the cell holds an unsigned magnitude.
  if (!(v >= 0.0 && v <= limit)) return CoordinateCellState::kOutOfRange;
  value = v;
  return CoordinateCellState::kValid;
}

std::optional<long long> WholeNumberCell(std::string_view cell) {
  const std::string text = TrimBlanks(cell);
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // An empty text or a lone sign gives none.
  if (sign == text.size()) return std::nullopt;
  for (std::size_t i = sign; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  long long value = 0;
  // std::from_chars accepts a leading '-' but not a '+', so a '+' is skipped here.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc())
    return std::nullopt;  // beyond 64 bits
  return value;
}

}  // namespace sky
