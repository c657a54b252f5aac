// The own map file (.kxm): a file that reads writes back to the same bytes;
// a refused one leaves the grid and the bounds as they were.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/Errors.h"
#include "formats/ElevationGrid.h"
#include "formats/MapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const sky::TSIArray before(1, 1, 7);
  const sky::MapBounds kept = {1, 2, 3, 4};
  sky::TSIArray grid = before;
  sky::MapBounds bounds = kept;
  try {
    sky::DecodeMapFile(bytes, "map", grid, bounds);
  } catch (const sky::FileError&) {
    if (!(grid == before) || bounds != kept) __builtin_trap();
    return 0;
  }
  if (grid.Empty() || sky::kMapFileHeaderBytes + 2 * grid.Samples().size() != size)
    __builtin_trap();
  if (sky::EncodeMapFile(bounds, grid) != bytes) __builtin_trap();
  return 0;
}
