#pragma once
// Zip archives for tests, made here byte by byte (independent of libzip and
// of the program's package writer): stored entries under any name, in the
// order given, duplicates included; and an independent reader (Python's
// zipfile) for archives the program wrote.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky::test {

struct ZipMember {
  std::string Name;
  std::string Bytes;
};

// CRC-32 of the zip format (reflected polynomial 0xEDB88320).
std::uint32_t ZipCrc32(std::string_view bytes);

// A zip archive of stored (uncompressed) entries with the names and bytes
// given, taken as they are.
std::string StoredZip(const std::vector<ZipMember>& members);

// Python's zipfile reads the archive at path: every entry's CRC is checked
// and the entries are returned in archive order. Empty, with `why` set, when
// Python refused the archive.
std::vector<ZipMember> PythonZipEntries(const std::string& path, const std::string& workDir,
                                        std::string& why);

}  // namespace sky::test
