#pragma once
// How text from outside (files, the instrument's replies) is shown: every
// well-formed UTF-8 sequence as it is, every other byte read as Latin-1.
// The bytes themselves are stored as they came; only what is shown changes.
#include <cstddef>
#include <string>
#include <string_view>

namespace sky {

// The text as UTF-8 by the rule above.
std::string ShownUtf8(std::string_view bytes);

// The first maxChars characters of the text (a well-formed UTF-8 sequence
// counts as one, any other byte as one), cut on a character boundary, with
// "..." added when the text is longer. The bytes kept are those of the text.
std::string CutToChars(std::string_view text, std::size_t maxChars);

// Messages quote outside input by at most this many characters.
inline constexpr std::size_t kExcerptChars = 40;

// As CutToChars, with control characters (C0, DEL and C1, a lone byte
// 0x80-0x9F read as Latin-1 included), the line and paragraph separators
// U+2028 and U+2029 and the bidirectional controls U+202A-U+202E and
// U+2066-U+2069 each shown as "?": a quote of a field or a line in a message.
std::string Excerpt(std::string_view text, std::size_t maxChars = kExcerptChars);

// The excerpt in double quotes, as messages quote a field or a line.
std::string Quoted(std::string_view text);

}  // namespace sky
