/*
 * Turns SRTM tile bytes, from memory or from a file, into host-order samples with voids filled.
 * DecodeSrtmTile and ReadSrtmTile both load the raw big-endian bytes straight into the sample
 * vector, then hand the tile to FinishTile, which swaps bytes on little-endian hosts and fills
 * voids in one forward pass. TileIndex, TileName, IsTileName and TilePath lead from a coordinate
 * to the file of its tile.
 */
#include "formats/SrtmTile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "data/Errors.h"
#include "formats/ElevationGrid.h"

namespace sky {
namespace {

// Pads with leading zeros up to width and never cuts: Digits(9, 3) gives "009", Digits(1234, 3)
// keeps "1234".
std::string Digits(int value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), '0');
  return text;
}

bool AllDigits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Big-endian samples (already in place) to host order, voids filled.
void FinishTile(SrtmTile& tile) {
  std::int16_t* s = tile.Samples.data();
  if constexpr (std::endian::native == std::endian::little) {
    for (std::size_t i = 0; i < kSrtmTileSamples; ++i) {
      const auto v = static_cast<std::uint16_t>(s[i]);
      s[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>((v << 8) | (v >> 8)));
    }
  }
  // Leading voids are counted first, so the filling loop below always finds a filled sample at i -
  // 1; a tile of only voids leaves i at kSrtmTileSamples and fills nothing.
  std::size_t i = 0;
  while (i < kSrtmTileSamples && s[i] == kVoidElevation) ++i;
  tile.LeadingVoids = i;
  // Each void copies its already filled predecessor, so a run takes the last elevation before it:
  // 5, void, void, 7 becomes 5, 5, 5, 7.
  for (; i < kSrtmTileSamples; ++i)
    if (s[i] == kVoidElevation) s[i] = s[i - 1];
}

std::string SizeProblem(const std::string& what, std::uint64_t size) {
  return what + " is not an SRTM-3 tile: it has " + std::to_string(size) + " bytes instead of " +
         std::to_string(kSrtmTileBytes) + ".";
}

}  // namespace

int TileIndex(double degrees) {
  const double whole = std::trunc(degrees);
  return static_cast<int>(degrees < 0 ? whole - 1 : whole);
}

std::string TileName(int latIndex, int lonIndex) {
  return std::string(latIndex >= 0 ? "N" : "S") + Digits(std::abs(latIndex), 2) +
         (lonIndex >= 0 ? "E" : "W") + Digits(std::abs(lonIndex), 3) + ".hgt";
}

bool IsTileName(std::string_view name) {
  return name.size() == 11 && (name[0] == 'N' || name[0] == 'S') && AllDigits(name.substr(1, 2)) &&
         (name[3] == 'E' || name[3] == 'W') && AllDigits(name.substr(4, 3)) &&
         name.substr(7) == ".hgt";
}

std::string TilePath(const std::string& rasterMapsDir, const std::string& tileName) {
  // An empty folder gives the bare tile name.
  if (rasterMapsDir.empty() || rasterMapsDir.back() == '/') return rasterMapsDir + tileName;
  return rasterMapsDir + "/" + tileName;
}

SrtmTile DecodeSrtmTile(std::string_view bytes) {
  if (bytes.size() != kSrtmTileBytes) throw FileError(SizeProblem("The tile", bytes.size()));
  SrtmTile tile;
  tile.Samples.resize(kSrtmTileSamples);
  // The bytes land still big-endian; FinishTile swaps them in place.
  std::memcpy(tile.Samples.data(), bytes.data(), kSrtmTileBytes);
  FinishTile(tile);
  return tile;
}

SrtmTile ReadSrtmTile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("Cannot read file \"" + path + "\": " + std::strerror(errno));
  struct stat st {};
  // A directory or device is refused before any read, and the size is known to be exact before the
  // loop starts.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) != kSrtmTileBytes) {
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    ::close(fd);
    throw FileError(SizeProblem("\"" + path + "\"", size));
  }
  SrtmTile tile;
  tile.Samples.resize(kSrtmTileSamples);
  auto* to = reinterpret_cast<char*>(tile.Samples.data());
  std::size_t done = 0;
  while (done < kSrtmTileBytes) {
    const ssize_t n = ::read(fd, to + done, kSrtmTileBytes - done);
    // Reads until the whole tile is in, since read may return fewer bytes than asked; an
    // interrupted call is retried, and 0 means the file shrank after fstat.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = n < 0 ? std::strerror(errno) : "it became shorter while read";
      ::close(fd);
      throw FileError("Cannot read file \"" + path + "\": " + why);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  FinishTile(tile);
  return tile;
}

}  // namespace sky
