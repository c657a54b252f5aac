#pragma once
// The work folder of the configuration packages (tmppack): made fresh and
// empty when a package transfer starts, removed with everything in it when
// it ends, whatever way it ends.
#include <string>
#include <string_view>
#include <vector>

namespace sky {

class PackageWorkFolder {
 public:
  // Removes whatever the path holds (a folder left over with its content, a
  // file, a link, never what a link points to) and makes an empty folder
  // there. Throws FileError when that fails.
  explicit PackageWorkFolder(const std::string& path);
  // Removes the folder with its content; never throws.
  ~PackageWorkFolder();
  PackageWorkFolder(const PackageWorkFolder&) = delete;
  PackageWorkFolder& operator=(const PackageWorkFolder&) = delete;

  const std::string& Path() const { return path_; }

  // Writes a file of the folder; the name must be a bare file name. Throws
  // FileError.
  void Put(const std::string& name, std::string_view bytes) const;
  // The bytes of a file of the folder; throws FileError.
  std::string Get(const std::string& name) const;
  // The names of the files in the folder, sorted.
  std::vector<std::string> Files() const;

 private:
  std::string FileOf(const std::string& name) const;

  std::string path_;
};

}  // namespace sky
