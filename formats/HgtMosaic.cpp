/*
 * Cuts a map window's elevation grid from SRTM tiles and keeps parsed tiles between builds.
 * BuildTerrainFromHgt checks the bounds and lists missing tiles, then fetches each tile through
 * Tile. Tile reuses a kept tile only while the file's stat identity is unchanged, and stamps it
 * with the current build number. Trim then drops the least recently stamped tiles. Rows are copied
 * span by span (Spans, Locate), and each tile's leading voids take the fill carried over from the
 * tiles read before it.
 */
#include "formats/HgtMosaic.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace sky {
namespace {

// A part of a window row that lies in one tile column.
struct Span {
  std::size_t TileColumn = 0;
  std::size_t First = 0;   // column in the tile
  std::size_t Count = 0;   // samples
  std::size_t Column = 0;  // column in the window
};

// The tile row or column of a mosaic line, and the line within that tile: a
// shared edge line belongs to the tile after it, the last edge line to the
// last tile.
void Locate(std::size_t line, std::size_t tiles, std::size_t& tile, std::size_t& within) {
  // With N = kSamplesPerDegree, line N lies in tile 1 at within 0, so a shared edge goes to the
  // later tile; the min keeps the last line of the mosaic in the last tile, at within N.
  tile = std::min(line / kSamplesPerDegree, tiles - 1);
  within = line - tile * kSamplesPerDegree;
}

std::vector<Span> Spans(const MapWindow& w) {
  std::vector<Span> spans;
  for (std::size_t c = w.ColStart; c <= w.ColEnd;) {
    Span s;
    Locate(c, w.TileColumns(), s.TileColumn, s.First);
    // In the last tile column the span runs to ColEnd; in any other it stops at (tile + 1) * N -
    // 1, one before the next tile's first column.
    const std::size_t last = s.TileColumn + 1 == w.TileColumns()
                                 ? w.ColEnd
                                 : std::min(w.ColEnd, (s.TileColumn + 1) * kSamplesPerDegree - 1);
    s.Count = last - c + 1;
    s.Column = c - w.ColStart;
    spans.push_back(s);
    c = last + 1;
  }
  return spans;
}

// Only a regular file of exactly kSrtmTileBytes counts as present.
bool IsTileFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == kSrtmTileBytes;
}

}  // namespace

std::vector<std::string> MissingTiles(const std::string& rasterMapsDir, const MapWindow& window) {
  std::vector<std::string> missing;
  for (const std::string& name : window.TileNames()) {
    struct stat st {};
    if (::stat(TilePath(rasterMapsDir, name).c_str(), &st) != 0 || !IsTileFile(st))
      missing.push_back(name);
  }
  return missing;
}

std::shared_ptr<const SrtmTile> HgtMosaic::Tile(const std::string& path) {
  struct stat st {};
  FileIdentity id;
  if (::stat(path.c_str(), &st) == 0) {
    id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
          static_cast<std::int64_t>(st.st_mtim.tv_nsec)};
  }
  const auto kept = tiles_.find(path);
  // Device, inode, size and modification time must all match, so a file replaced since the last
  // read is read again.
  if (kept != tiles_.end() && kept->second.Identity == id) {
    // The stamp marks the tile as used by this build, which keeps Trim from dropping it.
    kept->second.LastBuild = build_;
    return kept->second.Tile;
  }
  auto tile = std::make_shared<const SrtmTile>(ReadSrtmTile(path));
  ++tilesRead_;
  tiles_[path] = {id, tile, build_};
  return tile;
}

void HgtMosaic::Trim() {
  // Each pass removes the entry with the smallest LastBuild among those not stamped with this
  // build. When every remaining entry belongs to this build, the loop stops, even above
  // keptTiles_.
  while (tiles_.size() > keptTiles_) {
    auto oldest = tiles_.end();
    for (auto it = tiles_.begin(); it != tiles_.end(); ++it)
      if (it->second.LastBuild != build_ &&
          (oldest == tiles_.end() || it->second.LastBuild < oldest->second.LastBuild))
        oldest = it;
    if (oldest == tiles_.end()) return;  // every one belongs to the last window
    tiles_.erase(oldest);
  }
}

TerrainResult HgtMosaic::BuildTerrainFromHgt(const std::string& rasterMapsDir,
                                             const MapBounds& bounds, TSIArray& grid,
                                             std::vector<std::string>& missing,
                                             std::int32_t& minElev, std::int32_t& maxElev) {
  missing.clear();
  if (CheckMapBounds(bounds) != BoundsProblem::None) return TerrainResult::BadBounds;
  const MapWindow w = CutMapWindow(bounds);
  missing = MissingTiles(rasterMapsDir, w);
  if (!missing.empty()) return TerrainResult::TilesMissing;

  // The tiles in reading order, and what a void at the start of each takes:
  // the last sample read before it.
  ++build_;
  const std::vector<std::string> names = w.TileNames();
  std::vector<std::shared_ptr<const SrtmTile>> tiles;
  std::vector<std::int16_t> fills;
  std::int16_t before = kFirstVoidFill;
  // Each tile's fill is the last non-void final sample of the tiles before it. For tiles A, B and
  // C, where A ends at 120 and B ends with a void, the fills are kFirstVoidFill, 120, 120.
  for (const std::string& name : names) {
    tiles.push_back(Tile(TilePath(rasterMapsDir, name)));
    fills.push_back(before);
    if (tiles.back()->Last() != kVoidElevation) before = tiles.back()->Last();
  }
  // Trim runs after every tile of this window is stamped, so none of them can be dropped.
  Trim();

  const std::vector<Span> spans = Spans(w);
  TSIArray window(w.Rows(), w.Columns());
  for (std::size_t i = 0; i < w.Rows(); ++i) {
    std::size_t tileRow = 0, r = 0;
    Locate(w.RowStart + i, w.TileRows(), tileRow, r);
    std::int16_t* out = window.Row(i);
    for (const Span& s : spans) {
      // Row-major index, the same order as TileNames and thus the same as tiles and fills.
      const std::size_t k = tileRow * w.TileColumns() + s.TileColumn;
      const SrtmTile& tile = *tiles[k];
      const std::size_t from = r * kSrtmSamples + s.First;
      std::memcpy(out + s.Column, tile.Samples.data() + from, s.Count * sizeof(std::int16_t));
      // Only positions below LeadingVoids are overwritten. With LeadingVoids 5, from 3 and Count
      // 10, two samples take the fill.
      if (tile.LeadingVoids > from) {
        const std::size_t voids = std::min(s.Count, tile.LeadingVoids - from);
        std::fill_n(out + s.Column, voids, fills[k]);
      }
    }
  }
  ElevationRange(window, minElev, maxElev);
  // The grid is assigned only here, so the early returns leave it as it was.
  grid = std::move(window);
  return TerrainResult::Built;
}

}  // namespace sky
