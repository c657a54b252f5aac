#pragma once
// Point names and how the CompeGPS files (.wpt and .rte) write them: a degree
// sign (the byte 0xBA where it is no part of a UTF-8 letter, or the UTF-8
// "\xC2\xBA" as a whole) and a blank become "_"; every other UTF-8 letter
// stays, a 0xBA inside it too. A name reads back as it was written.
#include <string>
#include <string_view>
#include <vector>

#include "data/Utf8.h"

namespace sky::test {

struct CompeGpsNameCase {
  const char* what;
  std::string name;     // the grid cell
  std::string written;  // the name's bytes in the point line, and the name read back
};

inline const std::vector<CompeGpsNameCase>& CompeGpsNameCases() {
  static const std::vector<CompeGpsNameCase> cases = {
      {"Latin-1 degree sign", "1\xBA", "1_"},
      {"UTF-8 degree sign", "1\xC2\xBA", "1_"},
      {"degree signs first, last and beside a blank",
       "\xBA"
       "A \xBA"
       "B\xBA",
       "_A__B_"},
      {"a lone 0xC2 stays",
       "A\xC2"
       "B",
       "A\xC2"
       "B"},
      {"u acute (C3 BA)", "T\xC3\xBAn", "T\xC3\xBAn"},
      {"Cyrillic ka (D0 BA)", "\xD0\x9F\xD0\xB8\xD0\xBA", "\xD0\x9F\xD0\xB8\xD0\xBA"},
      {"z acute (C5 BA)",
       "\xC5\xBA"
       "ab",
       "\xC5\xBA"
       "ab"},
      {"a CJK letter (E4 BA BA)",
       "\xE4\xBA\xBA"
       "1",
       "\xE4\xBA\xBA"
       "1"},
      {"a degree sign beside a letter holding 0xBA", "\xC2\xBA\xE4\xBA\xBA", "_\xE4\xBA\xBA"},
      {"0xBA after a cut letter",
       "\xE4\xBA"
       "A",
       "\xE4_A"},
  };
  return cases;
}

// True when the bytes are well-formed UTF-8 throughout.
inline bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = DecodeUtf8At(text, i).length;
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// The name of the first point line ("W  <name> A ...") of a file's bytes.
inline std::string FirstPointName(std::string_view bytes) {
  const std::size_t start = bytes.find("\nW  ");
  if (start == std::string_view::npos) return {};
  const std::size_t end = bytes.find(" A ", start + 4);
  if (end == std::string_view::npos) return {};
  return std::string(bytes.substr(start + 4, end - start - 4));
}

}  // namespace sky::test
