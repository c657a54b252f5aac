/*
 * Builds the elevation colour table. Set writes one entry and ignores elevations outside the
 * table, and Blend fills the entries between two elevations by linear interpolation.
 * BuildElevationPalette lays out nine thresholds and blends between each neighbouring pair.
 */
#include "formats/ElevationPalette.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

constexpr std::int64_t kLowest = -32768, kHighest = 32767;

bool InTable(std::int64_t elevation) { return elevation >= kLowest && elevation <= kHighest; }

}  // namespace

void ElevationPalette::Set(std::int64_t elevation, std::uint32_t color) {
  if (InTable(elevation)) colors_[static_cast<std::size_t>(elevation - kLowest)] = color;
}

void ElevationPalette::Blend(std::int64_t a, std::uint32_t ca, std::int64_t b, std::uint32_t cb) {
  // Both ends are excluded and the range is clamped to the table. When b is less than a + 2 the
  // loop never runs, so the division by b - a happens only when b - a is at least 2.
  const std::int64_t from = std::max(a + 1, kLowest), to = std::min(b - 1, kHighest);
  for (std::int64_t e = from; e <= to; ++e) {
    std::uint32_t color = 0;
    for (const int shift : {0, 8, 16}) {
      // Only the three low bytes are computed, so the top byte stays 0.
      const std::int64_t channel =
          ((ca >> shift & 0xFF) * (b - e) + (cb >> shift & 0xFF) * (e - a)) / (b - a);
      color |= static_cast<std::uint32_t>(channel) << shift;
    }
    Set(e, color);
  }
}

void ElevationPalette::InterpolatePalette(std::int32_t first, std::int32_t last) {
  if (!InTable(first) || !InTable(last)) return;
  Blend(first, Color(static_cast<std::int16_t>(first)), last,
        Color(static_cast<std::int16_t>(last)));
}

void ElevationPalette::BuildElevationPalette(std::int32_t minElev, std::int32_t maxElev) {
  // With min 0 and max 1000, 1000/9 = 111.1 rounds to 111, so the last threshold is 888, not 1000.
  // When min equals max, step is 0 and every blend fills nothing.
  const auto step = static_cast<std::int64_t>(
      std::nearbyint((static_cast<double>(maxElev) - static_cast<double>(minElev)) / 9.0));
  std::array<std::int64_t, 9> t{};
  for (std::size_t k = 0; k < t.size(); ++k) {
    t[k] = minElev + static_cast<std::int64_t>(k) * step;
    thresholds_[k] = static_cast<std::int32_t>(t[k]);
  }
  // Index 32768 is elevation 0, so the first 32769 entries cover every elevation up to 0.
  std::fill(colors_.begin(), colors_.begin() + 32769, ElevationKeyColors[0]);  // up to 0
  std::fill(colors_.begin() + 32769, colors_.end(), 0);
  // -9999 is set before the thresholds, so a threshold or a blend that covers it overrides the
  // black.
  Set(-9999, 0);
  for (std::size_t k = 0; k < t.size(); ++k) {
    Set(t[k], ElevationKeyColors[k]);
    if (k >= 1) Blend(t[k - 1], ElevationKeyColors[k - 1], t[k], ElevationKeyColors[k]);
  }
  // This runs last, so everything from the top threshold up is white, even where an earlier step
  // had coloured it.
  for (std::int64_t e = std::max(t[8], kLowest); e <= kHighest; ++e) Set(e, ElevationKeyColors[8]);
}

}  // namespace sky
