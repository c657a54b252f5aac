#pragma once
// The elevation grid of a map window and the window's bounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sky {

// A sample that holds no elevation.
inline constexpr std::int16_t kVoidElevation = -32768;

// Bounds of a map window in degrees, north and east positive, in this order:
// north latitude, south latitude, east longitude, west longitude.
using MapBounds = std::array<double, 4>;
enum MapBound : std::size_t { kNorth = 0, kSouth = 1, kEast = 2, kWest = 3 };

// Elevations in metres, one sample every 3 arc-seconds: row 0 at the
// northern edge, column 0 at the western edge; every row has the same length.
class TSIArray {
 public:
  TSIArray() = default;
  TSIArray(std::size_t rows, std::size_t columns, std::int16_t fill = 0)
      : rows_(rows), columns_(columns), samples_(rows * columns, fill) {}

  std::size_t Rows() const { return rows_; }
  std::size_t Columns() const { return columns_; }
  bool Empty() const { return samples_.empty(); }

  std::int16_t& operator()(std::size_t row, std::size_t column) {
    return samples_[row * columns_ + column];
  }
  std::int16_t operator()(std::size_t row, std::size_t column) const {
    return samples_[row * columns_ + column];
  }
  std::int16_t* Row(std::size_t row) { return samples_.data() + row * columns_; }
  const std::int16_t* Row(std::size_t row) const { return samples_.data() + row * columns_; }
  // Row after row, each from column 0.
  const std::vector<std::int16_t>& Samples() const { return samples_; }

  bool operator==(const TSIArray&) const = default;

 private:
  std::size_t rows_ = 0, columns_ = 0;
  std::vector<std::int16_t> samples_;
};

// The lowest and highest sample other than a void. The highest starts at 0 and
// the lowest at 9999, so a grid of voids alone gives 9999 and 0.
void ElevationRange(const TSIArray& grid, std::int32_t& minElev, std::int32_t& maxElev);

}  // namespace sky
