#pragma once
// The elevation grid of a map window, cut from the SRTM tiles of the
// raster-map folder. The tiles read are kept between window builds, so that
// moving a bound of a map does not read its tiles again; a tile file replaced
// since (a download) is read afresh.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/ElevationGrid.h"
#include "formats/MapWindow.h"
#include "formats/SrtmTile.h"

namespace sky {

// What a void takes when no sample was read before it: the first samples of
// the first tile of a window.
inline constexpr std::int16_t kFirstVoidFill = 0;

// The file names of the window's tiles that the raster-map folder lacks, or
// holds with a size other than kSrtmTileBytes, north row first, each row from
// west to east.
std::vector<std::string> MissingTiles(const std::string& rasterMapsDir, const MapWindow& window);

enum class TerrainResult {
  Built,         // the grid holds the window
  TilesMissing,  // their names are in the missing list
  BadBounds,     // the bounds make no window (CheckMapBounds says why)
};

class HgtMosaic {
 public:
  // Tiles kept beyond those of the last window built.
  static constexpr std::size_t kKeptTiles = 36;

  explicit HgtMosaic(std::size_t keptTiles = kKeptTiles) : keptTiles_(keptTiles) {}

  // The window of bounds from the tiles in rasterMapsDir. Built: grid holds
  // the window (row 0 at the north bound, column 0 at the west bound), minElev
  // and maxElev its lowest and highest sample (ElevationRange). Otherwise
  // grid, minElev and maxElev are left as they were; missing holds the names
  // of the tiles missing (MissingTiles), and is empty for BadBounds.
  //
  // Every sample comes from the tile that holds it; of two tiles that share
  // an edge line, the south or east one gives it. A void takes the value of
  // the sample before it in reading order: the tiles north row first, each
  // row from west to east, each tile row by row. Throws FileError when a tile
  // that is there cannot be read.
  TerrainResult BuildTerrainFromHgt(const std::string& rasterMapsDir, const MapBounds& bounds,
                                    TSIArray& grid, std::vector<std::string>& missing,
                                    std::int32_t& minElev, std::int32_t& maxElev);

  std::size_t TilesKept() const { return tiles_.size(); }
  // Tile files read since this mosaic was made.
  std::size_t TilesRead() const { return tilesRead_; }
  void Clear() { tiles_.clear(); }

 private:
  struct FileIdentity {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedSeconds = 0, ModifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
  };
  struct Kept {
    FileIdentity Identity;
    std::shared_ptr<const SrtmTile> Tile;
    std::uint64_t LastBuild = 0;
  };

  std::shared_ptr<const SrtmTile> Tile(const std::string& path);
  void Trim();

  std::size_t keptTiles_;
  std::map<std::string, Kept> tiles_;  // by path
  std::uint64_t build_ = 0;
  std::size_t tilesRead_ = 0;
};

}  // namespace sky
