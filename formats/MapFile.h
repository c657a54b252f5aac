#pragma once
// The own map file (.kxm), little-endian, with no magic:
//   offset 0   float32 north latitude    offset 4   float32 west longitude
//   offset 8   float32 south latitude    offset 12  float32 east longitude
//   offset 16  uint16 rows               offset 18  uint16 columns
//   offset 20  rows x columns int16 samples, row by row from the northern
//              row, each row from the western column
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ElevationGrid.h"

namespace sky {

inline constexpr std::size_t kMapFileHeaderBytes = 20;

struct MapFileHeader {
  MapBounds Bounds{};
  std::size_t Rows = 0, Columns = 0;
};

// Checks the 20 header bytes of a file of fileSize bytes before anything else
// is read: rows and columns not 0, the file exactly 20 + rows x columns x 2
// bytes, the bounds numbers within -90 .. 90 (latitudes) and -180 .. 180
// (longitudes), north not south of south and west not east of east. Throws
// FileError naming `name` and what is wrong.
MapFileHeader ParseMapFileHeader(std::string_view header, std::uint64_t fileSize,
                                 const std::string& name);

// The file's bytes: the bounds narrowed to float32. Throws FileError when the
// grid is empty or has more than 65535 rows or columns.
std::string EncodeMapFile(const MapBounds& bounds, const TSIArray& grid);

// A whole map file in memory, checked as ParseMapFileHeader says.
void DecodeMapFile(std::string_view bytes, const std::string& name, TSIArray& grid,
                   MapBounds& bounds);

// Writes the map file, replacing fileName only once complete. Throws
// FileError as EncodeMapFile does (nothing is written then) and when the file
// cannot be written (fileName is left as it was).
void SaveMapFile(const MapBounds& bounds, const std::string& fileName, const TSIArray& grid);

// Reads a map file into grid and bounds (the bounds widened to double). The
// header is checked against the file's size before the grid is made. Throws
// FileError when the file cannot be read or is no map file; grid and bounds
// are then left as they were.
void LoadMapFile(TSIArray& grid, MapBounds& bounds, const std::string& fileName);

}  // namespace sky
