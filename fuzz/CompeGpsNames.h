#pragma once
// How a CompeGPS writer puts a point name into its line: one word, with "_"
// for each blank and for each degree sign (the byte 0xBA, or "\xC2\xBA" in
// UTF-8 as one character), since readers find the latitude by the first
// degree sign. The fuzz targets expect this of a name read back.
#include <string>
#include <string_view>

namespace sky::fuzz {

inline std::string CompeGpsWrittenName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name.substr(i, 2) == "\xC2\xBA") {
      out += '_';
      ++i;
    } else {
      out += name[i] == ' ' || name[i] == '\xBA' ? '_' : name[i];
    }
  }
  return out;
}

}  // namespace sky::fuzz
