#pragma once
// How a CompeGPS writer puts a point name into its line: one word, with "_"
// for each blank and for each degree sign, since readers find the latitude by
// its degree sign. A degree sign is the UTF-8 "\xC2\xBA" as a whole, or a byte
// 0xBA that is no part of a well-formed UTF-8 sequence; every other
// well-formed sequence is kept, a 0xBA inside it too ("T\xC3\xBAn" stays).
// The fuzz targets expect this of a name read back.
#include <string>
#include <string_view>

#include "data/Utf8.h"

namespace sky::fuzz {

inline std::string CompeGpsWrittenName(std::string_view name) {
  std::string out;
  std::size_t i = 0;
  while (i < name.size()) {
    const Utf8Char c = DecodeUtf8At(name, i);
    if (c.length == 0) {
      out += name[i] == '\xBA' ? '_' : name[i];
      ++i;
    } else {
      if (c.code == U' ' || c.code == U'\u00BA')
        out += '_';
      else
        out += name.substr(i, c.length);
      i += c.length;
    }
  }
  return out;
}

}  // namespace sky::fuzz
