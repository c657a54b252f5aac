// The numbers in waypoint cells, as both the file writers and the upload read
// them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/CellNumbers.h"
#include "data/Coordinates.h"

namespace sky {
namespace {

// ReadCoordinateCell returns a state and writes the value only for kValid; the kind sets the upper
// bound, 90 for latitude and 180 for longitude, and any negative cell is out of range.
TEST(WaypointCellNumbers, CoordinateCells) {
  struct Case {
    std::string cell;
    int kind;
    CoordinateCellState state;
    double value;
  } const cases[] = {
      {"45.500000", kLatitude, CoordinateCellState::kValid, 45.5},
      {"90", kLatitude, CoordinateCellState::kValid, 90.0},
      {"0", kLatitude, CoordinateCellState::kValid, 0.0},
      {"90.000001", kLatitude, CoordinateCellState::kOutOfRange, 0},
      {"-0.5", kLatitude, CoordinateCellState::kOutOfRange, 0},
      {"90.5", kLongitude, CoordinateCellState::kValid, 90.5},
      {"180", kLongitude, CoordinateCellState::kValid, 180.0},
      {"180.1", kLongitude, CoordinateCellState::kOutOfRange, 0},
      {"", kLatitude, CoordinateCellState::kNotANumber, 0},
      {"12a", kLongitude, CoordinateCellState::kNotANumber, 0},
      {"NAN", kLatitude, CoordinateCellState::kNotANumber, 0},
  };
  for (const Case& c : cases) {
    // -7.0 marks the untouched value: a state other than kValid must leave it as it is.
    double value = -7.0;
    EXPECT_EQ(ReadCoordinateCell(c.cell, c.kind, value), c.state) << c.cell;
    EXPECT_EQ(value, c.state == CoordinateCellState::kValid ? c.value : -7.0) << c.cell;
  }
}

// WholeNumberCell takes an optional sign, leading zeros and surrounding blanks, but no decimal
// point, exponent, inner blank or second sign; one past the largest long long gives no value.
TEST(WaypointCellNumbers, WholeNumbers) {
  struct Case {
    std::string cell;
    std::optional<long long> value;
  } const cases[] = {
      {"0", 0},
      {"1234", 1234},
      {"-12345", -12345},
      {"+7", 7},
      {"  42 ", 42},
      {"007", 7},
      {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"1 2", std::nullopt},
      {"12.0", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumberCell(c.cell), c.value) << c.cell;
}

}  // namespace
}  // namespace sky
