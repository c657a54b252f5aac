/*
 * Reads configuration packages out of zip archives with libzip and builds them back into zip
 * bytes. Reading, from a file or from a byte buffer, opens a read-only source with consistency
 * checks and walks every entry in archive order. Each name is checked for folder parts, names of
 * no package entry are skipped, and package names are checked for duplicates and against their
 * area's size bounds while the bytes are read. Every failure throws FileError through Refuse or
 * CannotBuild. ArchiveReader, ZipError and Sources release the libzip handles on each of those
 * paths. Building adds every entry to an in-memory buffer source, closes the archive into it and
 * reads that buffer back.
 */
#include "formats/PackageArchive.h"

#include <zip.h>

#include <set>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/ShownText.h"
#include "formats/PackageEntries.h"

namespace sky {
namespace {

// Every read-side refusal goes through here, so each message starts with the same prefix; it never
// returns.
[[noreturn]] void Refuse(const std::string& why) {
  throw FileError("The file is no configuration package: " + why);
}

// A missing error record and a record without text both fall back to the plain "zip error".
std::string ZipReason(zip_error_t* error) {
  const char* why = error ? zip_error_strerror(error) : nullptr;
  return why ? why : "zip error";
}

// A name that reaches outside the folder an entry would be extracted to, or
// names a folder: refused, whatever its last part.
bool HasFolderPath(std::string_view name) {
  // These three name the folder itself or its parent, never a file inside it.
  if (name.empty() || name == "." || name == "..") return true;
  // Both separators count whatever system wrote the archive, so "dir/x", "/x" and "..\x" are all
  // refused here.
  if (name.find_first_of("/\\") != std::string_view::npos) return true;
  // A drive ("C:x"), as an archive made on another system may hold it.
  const char first = name[0];
  // name[0] is safe because the empty name returned above; "C:" and "c:x" are refused, "1:x" is
  // not.
  return name.size() >= 2 && name[1] == ':' &&
         ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'));
}

// Closes the archive without writing anything.
struct ArchiveReader {
  zip_t* za = nullptr;
  // zip_discard drops the archive without writing, which fits an archive opened read-only.
  ~ArchiveReader() {
    if (za) zip_discard(za);
  }
};

// Reads at most maxSize + 1 bytes, stopping at the end of the entry or when the buffer is full.
// With maxSize 4 the buffer holds 5: an entry of 5 bytes or more fills it and gives got = 5 > 4,
// so it is refused; an entry of 4 bytes gives got = 4 and is kept.
std::string ReadEntry(zip_t* za, zip_uint64_t index, const std::string& name, std::size_t maxSize) {
  zip_file_t* file = zip_fopen_index(za, index, 0);
  if (!file) Refuse("its entry " + name + " cannot be read (" + ZipReason(zip_get_error(za)) + ")");
  // One byte more than the area allows is asked for, so a longer entry shows
  // however its size was announced.
  std::string bytes(maxSize + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const zip_int64_t n = zip_fread(file, bytes.data() + got, bytes.size() - got);
    // The entry is closed before Refuse throws, since Refuse never returns.
    if (n < 0) {
      const std::string why = ZipReason(zip_file_get_error(file));
      zip_fclose(file);
      Refuse("its entry " + name + " is damaged (" + why + ")");
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // The close result is kept but checked only after the length, so an overlong entry is reported
  // as too long rather than as damaged.
  const int closed = zip_fclose(file);
  if (got > maxSize)
    Refuse("its entry " + name + " is longer than the " + std::to_string(maxSize) +
           " bytes of its area");
  if (closed != 0) Refuse("its entry " + name + " is damaged");
  // Trims the spare byte, and any bytes the entry did not fill.
  bytes.resize(got);
  return bytes;
}

PackageContents ReadOpenArchive(zip_t* za) {
  PackageContents contents;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  // A negative count is libzip's failure value, not an empty archive.
  if (count < 0) Refuse("its list of entries cannot be read");
  std::set<std::string> seen;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_ENC_RAW gives the name as stored, so the folder check sees the raw bytes and not a
    // decoded form.
    if (zip_stat_index(za, i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        st.name == nullptr)
      Refuse("an entry's name cannot be read");
    const std::string name = st.name;
    // The folder check comes before the skip, so even an unknown name holding a path refuses the
    // whole package.
    if (HasFolderPath(name))
      Refuse("its entry \"" + PrintableEntryName(name) + "\" is not a bare file name");
    const std::optional<PackageSlot> slot = ParsePackageEntryName(name);
    if (!slot) {
      contents.Skipped.push_back(name);
      continue;
    }
    // Only package names are tracked, so skipped names may repeat without a refusal.
    if (!seen.insert(name).second) Refuse("it holds the entry " + name + " twice");
    const PackageAreaInfo& area = PackageAreaOf(slot->Area);
    // An announced size above the area's maximum refuses the entry before it is read. When no size
    // is announced, ReadEntry's cap catches an overlong entry instead.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > area.MaxSize)
      Refuse("its entry " + name + " holds " + std::to_string(st.size) + " bytes, more than the " +
             std::to_string(area.MaxSize) + " of its area");
    std::string bytes = ReadEntry(za, i, name, area.MaxSize);
    if ((st.valid & ZIP_STAT_SIZE) && st.size != bytes.size())
      Refuse("its entry " + name + " is damaged (its size is not the one announced)");
    // The minimum can only be checked on the bytes actually read.
    if (bytes.size() < area.MinSize)
      Refuse("its entry " + name + " holds " + std::to_string(bytes.size()) +
             " bytes, fewer than the " + std::to_string(area.MinSize) + " its area needs");
    contents.Entries.push_back({name, std::move(bytes)});
  }
  // An archive holding only skipped entries is refused too.
  if (contents.Entries.empty()) Refuse("it holds no entry of a configuration package");
  return contents;
}

// On success the archive owns the source, and the reader's zip_discard frees both. On failure the
// source still belongs to the caller and is freed here before the throw.
PackageContents ReadFromSource(zip_source_t* source, zip_error_t* error) {
  ArchiveReader reader;
  reader.za = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, error);
  if (!reader.za) {
    // ZIP_ER_EXISTS with ZIP_CHECKCONS is reported as a doubled entry name rather than as an
    // unreadable archive.
    const bool twice = zip_error_code_zip(error) == ZIP_ER_EXISTS;
    const std::string why = ZipReason(error);
    zip_source_free(source);
    if (twice) Refuse("it holds an entry name twice");
    Refuse("it is no readable zip archive (" + why + ")");
  }
  return ReadOpenArchive(reader.za);
}

[[noreturn]] void CannotBuild(const std::string& why) {
  throw FileError("Cannot make the configuration package: " + why);
}

// The libzip error record of one call, released at the end.
struct ZipError {
  // Each init is paired with one fini; copying is deleted so fini runs only once per record.
  ZipError() { zip_error_init(&error); }
  ~ZipError() { zip_error_fini(&error); }
  ZipError(const ZipError&) = delete;
  ZipError& operator=(const ZipError&) = delete;
  zip_error_t error;
};

}  // namespace

std::string PrintableEntryName(std::string_view name) { return Excerpt(name, 80); }

PackageContents ReadPackageArchive(const std::string& path) {
  // A missing path is reported as "not a file" before libzip is asked to open it.
  if (!FileExists(path)) throw FileError("Cannot read file \"" + path + "\": not a file");
  ZipError e;
  zip_source_t* source = zip_source_file_create(path.c_str(), 0, 0, &e.error);
  if (!source) throw FileError("Cannot read file \"" + path + "\": " + ZipReason(&e.error));
  return ReadFromSource(source, &e.error);
}

PackageContents ParsePackageArchive(std::string_view archive) {
  ZipError e;
  // The buffer is not copied: it outlives the archive, which is closed here.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &e.error);
  if (!source) throw FileError("Cannot read the package: " + ZipReason(&e.error));
  return ReadFromSource(source, &e.error);
}

std::string BuildPackageArchive(const std::vector<PackageEntry>& entries) {
  // The names are checked before any libzip object exists, so a bad list allocates nothing.
  std::set<std::string> names;
  for (const PackageEntry& entry : entries) {
    if (!ParsePackageEntryName(entry.Name))
      CannotBuild("\"" + entry.Name + "\" is no package entry name");
    if (!names.insert(entry.Name).second)
      CannotBuild("the entry " + entry.Name + " is there twice");
  }

  ZipError e;
  // An empty buffer source that the archive is written into.
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &e.error);
  if (!target) CannotBuild(ZipReason(&e.error));
  zip_t* za = zip_open_from_source(target, ZIP_TRUNCATE, &e.error);
  // Here the target was never taken over by an archive, so it is freed directly.
  if (!za) {
    zip_source_free(target);
    CannotBuild(ZipReason(&e.error));
  }
  // The archive is written into `target`, which must live on after zip_close.
  zip_source_keep(target);
  struct Sources {
    zip_t* za;
    zip_source_t* target;
    ~Sources() {
      if (za) zip_discard(za);
      zip_source_free(target);
    }
  } sources{za, target};

  for (const PackageEntry& entry : entries) {
    // Not copied: the entries outlive zip_close.
    zip_source_t* source = zip_source_buffer(za, entry.Bytes.data(), entry.Bytes.size(), 0);
    if (!source) CannotBuild(ZipReason(zip_get_error(za)));
    const zip_int64_t index = zip_file_add(za, entry.Name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // A source that zip_file_add did not take stays the caller's to free.
      zip_source_free(source);
      CannotBuild(ZipReason(zip_get_error(za)));
    }
    // Deflate is set per entry, so every entry is compressed.
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0)
      CannotBuild(ZipReason(zip_get_error(za)));
  }
  // zip_close writes the whole archive into the target; on failure the archive stays open and
  // Sources discards it.
  if (zip_close(za) != 0) CannotBuild(ZipReason(zip_get_error(za)));
  sources.za = nullptr;  // zip_close freed it

  // The target's size is the length of the written archive.
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(target, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    CannotBuild(ZipReason(zip_source_error(target)));
  if (zip_source_open(target) != 0) CannotBuild(ZipReason(zip_source_error(target)));
  std::string archive(static_cast<std::size_t>(st.size), '\0');
  const zip_int64_t n = zip_source_read(target, archive.data(), archive.size());
  zip_source_close(target);
  // A short read is refused rather than returning a truncated archive.
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size)
    CannotBuild("the archive cannot be read back");
  return archive;
}

void WritePackageArchive(const std::string& path, const std::vector<PackageEntry>& entries) {
  // The archive is built in memory first, so a build failure throws before the file is touched.
  WriteFileAtomic(path, BuildPackageArchive(entries));
}

}  // namespace sky
