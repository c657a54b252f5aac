#pragma once
// The nine-step hypsometric palette of an elevation map: a colour for every
// elevation from -32768 to 32767. A colour holds red in its lowest byte,
// green in the next and blue in the third (hexadecimal BBGGRR), the top byte 0.
#include <array>
#include <cstdint>
#include <vector>

namespace sky {

// The key colours, lowest elevation first: green, pale green, pale yellow,
// beige, tan, orange, brown, mauve, white.
inline constexpr std::array<std::uint32_t, 9> ElevationKeyColors = {
    0x39E18D, 0x89EDBB, 0xC2F5DC, 0xBCD8E0, 0x9AC4D1, 0x68B0E6, 0x4F96AA, 0xB995B6, 0xFFFFFF};

inline constexpr std::uint8_t RedOf(std::uint32_t c) { return static_cast<std::uint8_t>(c); }
inline constexpr std::uint8_t GreenOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 8); }
inline constexpr std::uint8_t BlueOf(std::uint32_t c) { return static_cast<std::uint8_t>(c >> 16); }

class ElevationPalette {
 public:
  ElevationPalette() : colors_(65536, 0) {}

  // The palette of a map whose samples lie within minElev .. maxElev: with
  // step = (maxElev - minElev) / 9 rounded to the nearest integer, threshold k
  // (0 .. 8) is minElev + k x step and takes key colour k; the elevations
  // between two thresholds blend their colours (InterpolatePalette); every
  // elevation up to 0 takes key colour 0, except -9999, which is black,
  // unless a threshold or a blend covers them; elevations from the last
  // threshold up are white. A threshold beyond -32768 .. 32767 has no entry
  // of its own, but its colour still blends into the entries next to it.
  void BuildElevationPalette(std::int32_t minElev, std::int32_t maxElev);

  // Fills the entries strictly between the elevations first and last, both
  // within -32768 .. 32767, from their colours: each channel is
  // (channel(first) x (last - e) + channel(last) x (e - first)) / (last - first),
  // truncated. Nothing happens when no entry lies between them.
  void InterpolatePalette(std::int32_t first, std::int32_t last);

  std::uint32_t Color(std::int16_t elevation) const { return colors_[elevation + 32768]; }
  const std::array<std::int32_t, 9>& ElevationThresholds() const { return thresholds_; }
  // Entry e + 32768 is the colour of elevation e.
  const std::vector<std::uint32_t>& ElevationColors() const { return colors_; }

 private:
  void Set(std::int64_t elevation, std::uint32_t color);
  void Blend(std::int64_t first, std::uint32_t firstColor, std::int64_t last,
             std::uint32_t lastColor);

  std::array<std::int32_t, 9> thresholds_{};
  std::vector<std::uint32_t> colors_;
};

}  // namespace sky
