#pragma once
// The numbers that grid cells hold, checked before they go into an
// instrument record: whole numbers within a range and unsigned coordinate
// magnitudes. Blanks around a number are allowed; nothing else is.
#include <optional>
#include <string_view>

namespace sky {

// A whole number in decimal with an optional sign, blanks around it allowed;
// none for any other text and for values beyond 64 bits.
std::optional<long long> WholeNumberCell(std::string_view cell);

// As WholeNumberCell, and within min .. max.
std::optional<long long> WholeNumberCellIn(std::string_view cell, long long min, long long max);

// How a coordinate cell reads.
enum class CoordinateCellState { kValid, kNotANumber, kOutOfRange };

// Reads an unsigned coordinate magnitude (the program's numeric syntax)
// from a latitude cell (kind kLatitude, 0 to 90) or a longitude cell (any
// other kind, 0 to 180); `value` is set only when the cell is valid.
CoordinateCellState ReadCoordinateCell(std::string_view cell, int kind, double& value);

// An unsigned coordinate from 0 to `limit` (90 for a latitude, 180 for a
// longitude) in the program's numeric syntax (IsNumeric).
std::optional<double> CoordinateMagnitude(std::string_view cell, double limit);

}  // namespace sky
