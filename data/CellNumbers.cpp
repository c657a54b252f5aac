/*
 * Checks grid-cell texts as whole numbers or as coordinate magnitudes. WholeNumberCell trims
 * blanks, checks for an optional sign followed by digits, and then converts with from_chars. The
 * range check is built on WholeNumberCell; the coordinate readers are built on IsNumeric and
 * ParseNumber.
 */
#include "data/CellNumbers.h"

#include <charconv>
#include <string>

#include "data/Coordinates.h"
#include "data/TextHelpers.h"

namespace sky {

std::optional<long long> WholeNumberCell(std::string_view cell) {
  const std::string text = TrimBlanks(cell);
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Catches empty text and a bare sign such as "-" or "+".
  if (sign == text.size()) return std::nullopt;
  for (std::size_t i = sign; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  long long value = 0;
  // from_chars takes a '-' but not a '+', so a leading '+' is stepped over.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  if (std::from_chars(first, text.data() + text.size(), value).ec != std::errc())
    return std::nullopt;  // beyond 64 bits
  return value;
}

std::optional<long long> WholeNumberCellIn(std::string_view cell, long long min, long long max) {
  const auto value = WholeNumberCell(cell);
  if (!value || *value < min || *value > max) return std::nullopt;
  return value;
}

CoordinateCellState ReadCoordinateCell(std::string_view cell, int kind, double& value) {
  const auto v = CoordinateMagnitude(cell, kind == kLatitude ? 90.0 : 180.0);
  if (v) {
    value = *v;
    return CoordinateCellState::kValid;
  }
  // A text that is numeric but gave no magnitude was below 0 or above the limit.
  return IsNumeric(cell) ? CoordinateCellState::kOutOfRange : CoordinateCellState::kNotANumber;
}

std::optional<double> CoordinateMagnitude(std::string_view cell, double limit) {
  if (!IsNumeric(cell)) return std::nullopt;
  const double value = ParseNumber(cell);
  // Written as a negation so that a NaN also fails the range check.
  if (!(value >= 0 && value <= limit)) return std::nullopt;
  return value;
}

}  // namespace sky
