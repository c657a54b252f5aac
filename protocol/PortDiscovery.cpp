/*
 * Lists the candidate serial device paths, each path once, in the order found. By default it walks
 * /dev for tty.usbserial-* names, then adds the glob matches of ttyUSB and ttyACM; when
 * SKYBENCH_SERIAL_PORTS is set, its patterns are used instead.
 */
#include "protocol/PortDiscovery.h"

#include <fnmatch.h>
#include <glob.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sky {
namespace {

void AddUnique(std::vector<std::string>& list, const std::string& path) {
  if (std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
}

void AddGlob(std::vector<std::string>& list, const std::string& pattern) {
  if (pattern.empty()) return;
  glob_t found{};
  // glob sorts its matches because GLOB_NOSORT is not given; a pattern with no match adds nothing,
  // and globfree runs either way.
  if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) AddUnique(list, found.gl_pathv[i]);
  }
  ::globfree(&found);
}

// "tty.usbserial-*" anywhere below /dev (symlinked folders are not followed).
void AddUsbSerialDevices(std::vector<std::string>& list) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  std::error_code ec;
  fs::recursive_directory_iterator it("/dev", fs::directory_options::skip_permission_denied, ec);
  // An error during the walk ends it quietly, keeping the paths found so far.
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (::fnmatch("tty.usbserial-*", name.c_str(), 0) == 0) paths.push_back(it->path().string());
  }
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) AddUnique(list, path);
}

}  // namespace

std::vector<std::string> ListMatchingPaths(const std::string& patterns) {
  std::vector<std::string> list;
  std::size_t from = 0;
  for (;;) {
    const std::size_t colon = patterns.find(':', from);
    // With no further colon, the length npos takes the rest of the text; an empty pattern, as
    // between two adjacent colons, is skipped by AddGlob.
    AddGlob(list, patterns.substr(from, colon == std::string::npos ? colon : colon - from));
    if (colon == std::string::npos) return list;
    from = colon + 1;
  }
}

std::vector<std::string> ListSerialDevices() {
  // A variable that is set but empty yields an empty list, not the default devices.
  if (const char* patterns = std::getenv("SKYBENCH_SERIAL_PORTS"))
    return ListMatchingPaths(patterns);
  std::vector<std::string> list;
  AddUsbSerialDevices(list);
  AddGlob(list, "/dev/ttyUSB*");
  AddGlob(list, "/dev/ttyACM*");
  return list;
}

}  // namespace sky
