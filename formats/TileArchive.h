#pragma once
// A downloaded tile archive (for example N45E009.hgt.zip): only the entry
// named exactly after the tile is taken, and only when it holds exactly one
// tile's bytes. No name from the archive is ever used as a path: the tile is
// written under its own name in the raster-map folder. An archive that holds
// an entry with an unsafe name (absolute, "..", a drive or a backslash) is
// refused whole.
#include <string>
#include <string_view>

namespace sky {

// True for a relative name of plain parts separated by "/".
bool IsSafeEntryName(std::string_view name);

// The tile's bytes from an archive held in memory. Throws FileError saying
// why the archive is refused.
std::string ExtractTileFromZip(std::string_view archive, const std::string& tileName);

// The tile's bytes from an archive file. Throws FileError.
std::string ExtractTileFromZipFile(const std::string& zipPath, const std::string& tileName);

// Extracts the tile from the archive file into the raster-map folder,
// replacing an earlier copy only once complete, then deletes the archive
// file, whether the extraction succeeded or not. Throws FileError when the
// archive is refused or the tile cannot be written (the folder then holds
// what it held before).
void UnzipTileArchive(const std::string& zipPath, const std::string& tileName,
                      const std::string& rasterMapsDir);

}  // namespace sky
