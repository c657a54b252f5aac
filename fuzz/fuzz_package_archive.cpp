// A configuration package (.pkg) as it comes from outside: the whole archive
// is checked, and whatever is accepted holds only package entry names, each
// once and of a size its area takes; the accepted entries written again read
// back the same.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "data/Errors.h"
#include "formats/PackageArchive.h"
#include "formats/PackageEntries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view archive(reinterpret_cast<const char*>(data), size);
  sky::PackageContents contents;
  try {
    contents = sky::ParsePackageArchive(archive);
  } catch (const sky::FileError&) {
    return 0;
  }
  if (contents.Entries.empty()) __builtin_trap();
  std::set<std::string> names;
  for (const sky::PackageEntry& entry : contents.Entries) {
    const auto slot = sky::ParsePackageEntryName(entry.Name);
    if (!slot || !names.insert(entry.Name).second) __builtin_trap();
    const sky::PackageAreaInfo& area = sky::PackageAreaOf(slot->Area);
    if (entry.Bytes.size() < area.MinSize || entry.Bytes.size() > area.MaxSize) __builtin_trap();
    if (sky::PackageEntryName(*slot) != entry.Name) __builtin_trap();
  }
  for (const std::string& name : contents.Skipped)
    if (sky::ParsePackageEntryName(name) || name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
      __builtin_trap();

  const std::string again = sky::BuildPackageArchive(contents.Entries);
  const sky::PackageContents back = sky::ParsePackageArchive(again);
  if (!back.Skipped.empty() || back.Entries.size() != contents.Entries.size()) __builtin_trap();
  for (std::size_t i = 0; i < back.Entries.size(); ++i)
    if (back.Entries[i].Name != contents.Entries[i].Name ||
        back.Entries[i].Bytes != contents.Entries[i].Bytes)
      __builtin_trap();
  return 0;
}
