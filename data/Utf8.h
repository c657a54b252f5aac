#pragma once
// Reading UTF-8 out of byte strings that may hold anything.
#include <cstddef>
#include <string_view>

namespace sky {

struct Utf8Char {
  std::size_t length = 0;  // bytes of the sequence; 0 when none starts there
  char32_t code = 0;
};

// The well-formed UTF-8 sequence at text[at] (a single ASCII byte included)
// and its code point. Length 0 for a stray continuation byte, a cut sequence,
// an overlong form, a surrogate or a value above U+10FFFF.
Utf8Char DecodeUtf8At(std::string_view text, std::size_t at);

// U+FFFE and U+FFFF are well-formed but no characters XML allows.
inline bool IsXmlNonCharacter(char32_t code) { return code == 0xFFFE || code == 0xFFFF; }

}  // namespace sky
