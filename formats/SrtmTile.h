#pragma once
// SRTM 3-arc-second elevation tiles (.hgt): one degree by one degree, 1201
// rows of 1201 big-endian int16 samples in metres, the first row at the
// northern edge and the first sample of a row at the western edge; -32768 is
// a void. Neighbouring tiles share their edge row and column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

inline constexpr std::size_t kSrtmSamples = 1201;  // per row and per column
inline constexpr std::size_t kSrtmTileSamples = kSrtmSamples * kSrtmSamples;
inline constexpr std::uint64_t kSrtmTileBytes = kSrtmTileSamples * 2;  // 2,884,802

// The index of the tile that holds a coordinate (degrees): the coordinate
// truncated toward zero, less 1 when it is negative (-0.5 gives -1, -1.0
// gives -2).
int TileIndex(double degrees);

// The file name of the tile whose south-west corner is (latIndex, lonIndex):
// "N" or "S", two digits of latitude, "E" or "W", three digits of longitude,
// ".hgt" (N45E009.hgt, S01W001.hgt).
std::string TileName(int latIndex, int lonIndex);

// A name of that form, and nothing else: safe as a file name on its own.
bool IsTileName(std::string_view name);

// The path of a tile file in the raster-map folder (given with or without its
// trailing "/").
std::string TilePath(const std::string& rasterMapsDir, const std::string& tileName);

// A tile's samples in host order, row after row. A void takes the value of
// the sample before it, across rows; the voids before the tile's first
// elevation are left void (LeadingVoids of them), since what they take depends
// on the tile read before this one.
struct SrtmTile {
  std::vector<std::int16_t> Samples;  // kSrtmTileSamples
  std::size_t LeadingVoids = 0;
  // The tile's last sample once filled; void when the tile holds no elevation.
  std::int16_t Last() const { return Samples.back(); }
};

// The bytes of a tile file. Throws FileError when they are not exactly
// kSrtmTileBytes.
SrtmTile DecodeSrtmTile(std::string_view bytes);

// Reads a tile file whole. Throws FileError when it cannot be read or its size
// is not exactly kSrtmTileBytes.
SrtmTile ReadSrtmTile(const std::string& path);

}  // namespace sky
