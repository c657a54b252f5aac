/*
 * Builds SRTM tile bytes row by row, column by column, with each sample written as two big-endian
 * bytes or as the void pair. Position tiles make every sample reveal its tile and place.
 */
#include "tests/support/SrtmFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace sky::test {

std::string TileFileBytes(const TileSamples& samples) {
  return TileFileBytes(samples, [](std::size_t, std::size_t) { return false; });
}

std::string TileFileBytes(const TileSamples& samples, const TileVoids& isVoid) {
  std::string bytes;
  bytes.reserve(kTileFileBytes);
  for (std::size_t r = 0; r < kTileSide; ++r)
    for (std::size_t c = 0; c < kTileSide; ++c) {
      if (isVoid(r, c)) {
        bytes += '\x80';
        bytes += '\x00';
        continue;
      }
      // A negative sample goes through uint16 as two's complement: -1 is written as FF FF.
      const auto v = static_cast<std::uint16_t>(samples(r, c));
      bytes += static_cast<char>(v >> 8);
      bytes += static_cast<char>(v & 0xFF);
    }
  return bytes;
}

std::string VoidTileBytes() {
  std::string bytes;
  bytes.reserve(kTileFileBytes);
  for (std::size_t i = 0; i < kTileSide * kTileSide; ++i) bytes += std::string("\x80\x00", 2);
  return bytes;
}

std::int16_t PositionSample(int latIndex, int lonIndex, std::size_t row, std::size_t column) {
  // Adding 8 and taking the remainder again keeps the index in 0..7 for negative input. Example:
  // lat -1, lon 0 gives -7 % 8 = -7, then 1.
  const int tile = ((latIndex * 7 + lonIndex * 11) % 8 + 8) % 8;
  // The largest value is 7 * 4096 + 4095 = 32767, so it fits int16 and is never negative.
  return static_cast<std::int16_t>(tile * 4096 + static_cast<int>((row * 3 + column * 5) % 4096));
}

std::string TileFileName(int latIndex, int lonIndex) {
  char name[32];
  std::snprintf(name, sizeof name, "%c%02d%c%03d.hgt", latIndex < 0 ? 'S' : 'N', std::abs(latIndex),
                lonIndex < 0 ? 'W' : 'E', std::abs(lonIndex));
  return name;
}

void WritePositionTile(const std::string& folder, int latIndex, int lonIndex) {
  std::ofstream out(folder + "/" + TileFileName(latIndex, lonIndex), std::ios::binary);
  out << TileFileBytes(
      [&](std::size_t r, std::size_t c) { return PositionSample(latIndex, lonIndex, r, c); });
  // The stream is checked after writing, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("cannot write a tile in " + folder);
}

}  // namespace sky::test
