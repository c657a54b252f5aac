#pragma once
// The configuration package file (.pkg): a zip archive whose entries are
// stored under their bare names (PackageEntries.h), without folders.
//
// A package is read and checked whole before anything uses it. It is refused
// (FileError with the reason) when it is no readable zip archive (damaged,
// cut short, an entry encrypted or failing its checksum), when an entry name
// holds a folder path ("../x", "/x", "dir/x", a backslash, a drive), when an
// entry of a package name is there twice, is longer or shorter than its area
// allows, or when no entry has a package name at all. Entries with other bare
// names ("readme.txt", "au002.dat", "as144.dat") are skipped, not read.
#include <string>
#include <string_view>
#include <vector>

namespace sky {

struct PackageEntry {
  std::string Name;   // a package entry name, e.g. "hl003.dat"
  std::string Bytes;  // the entry's contents
};

struct PackageContents {
  std::vector<PackageEntry> Entries;  // accepted, in archive order
  std::vector<std::string> Skipped;   // names of the entries skipped, in archive order
};

// An entry name as messages show it: control characters as "?", at most 80
// characters and "..." after a longer name.
std::string PrintableEntryName(std::string_view name);

// Reads the package file at path; throws FileError.
PackageContents ReadPackageArchive(const std::string& path);
// The same for the archive's bytes.
PackageContents ParsePackageArchive(std::string_view archive);

// The archive of the entries, deflated, in the order given. Every name must
// be a package entry name, each at most once; throws FileError otherwise.
std::string BuildPackageArchive(const std::vector<PackageEntry>& entries);
// Writes that archive as a new file at path (a temporary name renamed over
// path, so an existing file is replaced whole, never extended, and stays
// untouched on failure); throws FileError.
void WritePackageArchive(const std::string& path, const std::vector<PackageEntry>& entries);

}  // namespace sky
