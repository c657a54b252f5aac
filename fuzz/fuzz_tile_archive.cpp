// A downloaded tile archive: either refused, or exactly one tile's bytes
// taken from the entry named after the tile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Errors.h"
#include "formats/SrtmTile.h"
#include "formats/TileArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::string tile = sky::ExtractTileFromZip(bytes, "N45E009.hgt");
    if (tile.size() != sky::kSrtmTileBytes) __builtin_trap();
    sky::DecodeSrtmTile(tile);
  } catch (const sky::FileError&) {
  }
  // The same bytes as an entry name.
  const bool safe = sky::IsSafeEntryName(bytes);
  if (safe && (bytes.empty() || bytes.front() == '/' || bytes.find("\\") != bytes.npos ||
               bytes == ".." || bytes.substr(0, 3) == "../" || bytes.find("/../") != bytes.npos))
    __builtin_trap();
  return 0;
}
