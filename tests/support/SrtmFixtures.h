#pragma once
// SRTM tiles made up for the tests and the benchmarks, written byte by byte
// (big-endian) without the program's tile code.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace sky::test {

inline constexpr std::size_t kTileSide = 1201;
inline constexpr std::size_t kTileFileBytes = kTileSide * kTileSide * 2;

// A sample as a function of its row and column in the tile.
using TileSamples = std::function<std::int16_t(std::size_t row, std::size_t column)>;

// Whether a sample is a void, by its row and column in the tile.
using TileVoids = std::function<bool(std::size_t row, std::size_t column)>;

// The bytes of a tile file.
std::string TileFileBytes(const TileSamples& samples);
// The same with voids where isVoid says: written as the bytes 0x80 0x00 of
// the published format, not through any constant of the program.
std::string TileFileBytes(const TileSamples& samples, const TileVoids& isVoid);
// A tile of voids alone.
std::string VoidTileBytes();

// A sample that tells where it lies: which of the neighbouring tiles (by the
// tile's south-west corner) and where in it. Neighbouring tiles, rows and
// columns all give different values; the values lie within 0 .. 32767.
std::int16_t PositionSample(int latIndex, int lonIndex, std::size_t row, std::size_t column);

// The file name of a tile, written out independently: "N45E009.hgt".
std::string TileFileName(int latIndex, int lonIndex);

// Writes the tile of PositionSample into folder under its file name.
void WritePositionTile(const std::string& folder, int latIndex, int lonIndex);

}  // namespace sky::test
