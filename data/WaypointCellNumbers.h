#pragma once
// The numbers in the cells of a waypoint row, read the same way by the file
// writers and by the instrument upload: unsigned coordinate magnitudes and
// whole numbers.
#include <optional>
#include <string_view>

namespace sky {

// How a coordinate cell reads.
enum class CoordinateCellState { kValid, kNotANumber, kOutOfRange };

// Reads an unsigned coordinate magnitude (the program's numeric syntax)
// from a latitude cell (kind kLatitude, 0 to 90) or a longitude cell (any
// other kind, 0 to 180); `value` is set only when the cell is valid.
CoordinateCellState ReadCoordinateCell(std::string_view cell, int kind, double& value);

// A whole decimal number with an optional sign, blanks around it allowed;
// none for any other text and for a number beyond 64 bits.
std::optional<long long> WholeNumberCell(std::string_view cell);

}  // namespace sky
