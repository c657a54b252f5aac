/*
 * Manages a scoped work folder: the constructor clears the path and makes an empty folder there,
 * and the destructor removes it with its content. Put and Get reach files only through FileOf,
 * which accepts bare names alone.
 */
#include "formats/PackageWorkFolder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/ShownText.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Without trailing separators the path names the folder entry itself, so a
// link in its place is removed, not followed.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A lone "/" is kept because of the size > 1 test; "a//" becomes "a".
  return path;
}

}  // namespace

PackageWorkFolder::PackageWorkFolder(const std::string& path) : path_(WithoutTrailingSlash(path)) {
  const auto fail = [this](const std::error_code& error) {
    throw FileError("Cannot prepare the work folder \"" + path_ + "\": " + error.message());
  };
  std::error_code error;
  // remove_all on a missing path is no error, so a first run goes on to create the folder.
  fs::remove_all(path_, error);
  if (error) fail(error);
  // create_directory returns false when something already stands there; that case gets file_exists
  // as its error.
  if (!fs::create_directory(path_, error) || error)
    fail(error ? error : std::make_error_code(std::errc::file_exists));
}

PackageWorkFolder::~PackageWorkFolder() {
  std::error_code ignored;
  // Errors are ignored so that the destructor never throws.
  fs::remove_all(path_, ignored);
}

std::string PackageWorkFolder::FileOf(const std::string& name) const {
  // Names with "/" or of only dots are refused, so a file always stays directly inside the folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
    throw FileError(Quoted(name) + " is no file name of the work folder");
  return path_ + "/" + name;
}

void PackageWorkFolder::Put(const std::string& name, std::string_view bytes) const {
  WriteFileAtomic(FileOf(name), bytes);
}

std::string PackageWorkFolder::Get(const std::string& name) const {
  return ReadWholeFile(FileOf(name));
}

std::vector<std::string> PackageWorkFolder::Files() const {
  std::vector<std::string> names;
  std::error_code error;
  // Iterates with error codes and stops at the first error, which is then thrown. Only regular
  // files are listed, and sorting makes the order independent of the directory's own order.
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error) && !error) names.push_back(it->path().filename().string());
  if (error) throw FileError("Cannot list the work folder \"" + path_ + "\": " + error.message());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace sky
