/*
 * Extracts one SRTM tile from a zip archive held in memory or on disk. Both entry points check the
 * tile name, open the archive read-only with consistency checks, and pass it to Extract. Extract
 * scans every entry name, picks the one entry named exactly after the tile, checks its stated size
 * and encryption, and reads it. Archive and Entry close their libzip handles on every path,
 * including the throws from Refuse. UnzipTileArchive writes the result to the raster-map folder
 * and removes the archive.
 */
#include "formats/TileArchive.h"

#include <unistd.h>
#include <zip.h>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/ShownText.h"
#include "formats/SrtmTile.h"

namespace sky {
namespace {

// Owns an open archive and discards it on destruction; copying is deleted so the handle is
// released once.
class Archive {
 public:
  explicit Archive(zip_t* za) : za_(za) {}
  ~Archive() {
    if (za_) zip_discard(za_);
  }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  zip_t* get() const { return za_; }

 private:
  zip_t* za_;
};

class Entry {
 public:
  explicit Entry(zip_file_t* f) : f_(f) {}
  ~Entry() {
    if (f_) zip_fclose(f_);
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  zip_file_t* get() const { return f_; }

 private:
  zip_file_t* f_;
};

std::string Reason(zip_error_t* error) {
  // The text is copied before zip_error_fini releases the error it belongs to.
  const std::string why = zip_error_strerror(error);
  zip_error_fini(error);
  return why;
}

[[noreturn]] void Refuse(const std::string& what, const std::string& why) {
  throw FileError(what + " is refused: " + why);
}

std::string Extract(zip_t* za, const std::string& what, const std::string& tileName) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  zip_int64_t found = -1;
  // Every entry is checked, not just the first match, so an unsafe name or a second copy of the
  // tile anywhere refuses the archive.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!name) Refuse(what, "an entry has no readable name.");
    if (!IsSafeEntryName(name)) Refuse(what, "it holds an entry with an unsafe name.");
    if (name != tileName) continue;
    if (found >= 0) Refuse(what, "it holds " + tileName + " twice.");
    found = i;
  }
  if (found < 0) Refuse(what, "it does not hold " + tileName + ".");

  const auto index = static_cast<zip_uint64_t>(found);
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, index, 0, &st) != 0) Refuse(what, zip_strerror(za));
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    Refuse(what, tileName + " is encrypted.");
  if (!(st.valid & ZIP_STAT_SIZE) || st.size != kSrtmTileBytes)
    Refuse(what, tileName + " holds " + std::to_string(st.size) + " bytes instead of " +
                     std::to_string(kSrtmTileBytes) + ".");

  Entry entry(zip_fopen_index(za, index, 0));
  if (!entry.get()) Refuse(what, zip_strerror(za));
  // One byte more than a tile, to see an entry that is longer than it says.
  std::string bytes(kSrtmTileBytes + 1, '\0');
  std::size_t done = 0;
  // Reads until the buffer is full or the entry ends; an entry longer than a tile leaves done at
  // kSrtmTileBytes + 1 and is refused below.
  while (done < bytes.size()) {
    const zip_int64_t n = zip_fread(entry.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) Refuse(what, zip_file_strerror(entry.get()));
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done != kSrtmTileBytes)
    Refuse(what, tileName + " does not hold the " + std::to_string(kSrtmTileBytes) +
                     " bytes it announces.");
  bytes.resize(done);
  return bytes;
}

void CheckTileName(const std::string& tileName) {
  if (!IsTileName(tileName)) throw FileError(Quoted(tileName) + " is not a raster map name.");
}

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const char c : name)
    if (c == '\\' || c == ':' || c == '\0') return false;
  // Splits at each "/" with at running up to size, so a final empty part is still visited; any
  // part equal to ".." fails: "a/../b" and "a/.." are refused, "a..b" is not.
  for (std::size_t at = 0; at <= name.size();) {
    std::size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(at, end - at) == "..") return false;
    at = end + 1;
  }
  return true;
}

std::string ExtractTileFromZip(std::string_view archive, const std::string& tileName) {
  CheckTileName(tileName);
  const std::string what = "The archive of " + tileName;
  zip_error_t error;
  zip_error_init(&error);
  // With the last flag 0 libzip does not free the buffer, so archive must stay alive until Extract
  // returns.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  if (!source) Refuse(what, Reason(&error));
  zip_t* za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!za) {
    // On failure the source stays the caller's to free.
    zip_source_free(source);
    Refuse(what, Reason(&error));
  }
  zip_error_fini(&error);
  Archive owner(za);
  return Extract(za, what, tileName);
}

std::string ExtractTileFromZipFile(const std::string& zipPath, const std::string& tileName) {
  CheckTileName(tileName);
  const std::string what = "The archive \"" + zipPath + "\"";
  int code = 0;
  zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!za) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    Refuse(what, Reason(&error));
  }
  Archive owner(za);
  return Extract(za, what, tileName);
}

void UnzipTileArchive(const std::string& zipPath, const std::string& tileName,
                      const std::string& rasterMapsDir) {
  struct RemoveArchive {
    const std::string& path;
    // Unlinks the archive whenever the function is left, by return or by exception, after the
    // write.
    ~RemoveArchive() { ::unlink(path.c_str()); }
  } remove{zipPath};
  const std::string tile = ExtractTileFromZipFile(zipPath, tileName);
  WriteFileAtomic(TilePath(rasterMapsDir, tileName), tile);
}

}  // namespace sky
