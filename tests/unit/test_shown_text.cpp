// How outside text is shown (UTF-8 where it is well formed, Latin-1 byte by
// byte elsewhere) and how messages quote it (a bounded excerpt).
#include <gtest/gtest.h>

#include <charconv>
#include <iterator>
#include <string>
#include <vector>

#include "data/ShownText.h"

namespace {

using sky::Excerpt;
using sky::Quoted;
using sky::ShownUtf8;

// The text is read left to right. A well-formed UTF-8 sequence is copied as it is, and any other
// byte is re-encoded as the two-byte UTF-8 form of that Latin-1 character. So the cut sequence
// "x\xE2\x82" comes out as three characters.
TEST(ShownText, Utf8KeptOtherBytesReadAsLatin1) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shown;  // UTF-8
  };
  const Case cases[] = {
      {"ASCII", "CTR BALE", "CTR BALE"},
      {"Latin-1 c cedilla",
       "PARTIE FRAN\xE7"
       "AISE",
       "PARTIE FRAN\xC3\xA7"
       "AISE"},
      {"Latin-1 degree sign of CompeGPS", "46.5\xBAN", "46.5\xC2\xBAN"},
      {"well-formed UTF-8 as it is", "Z\xC3\xBCrich \xE2\x82\xAC", "Z\xC3\xBCrich \xE2\x82\xAC"},
      {"UTF-8 then Latin-1", "\xC3\xA7\xE7", "\xC3\xA7\xC3\xA7"},
      {"stray continuation byte",
       "a\x80"
       "b",
       "a\xC2\x80"
       "b"},
      {"sequence cut at the end", "x\xE2\x82", "x\xC3\xA2\xC2\x82"},
      {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"byte 0xFF", "\xFF", "\xC3\xBF"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ShownUtf8(c.bytes), c.shown) << c.what;
}

TEST(ShownText, ExcerptIsBoundedAndCutOnCharacters) {
  const std::string million(1'000'000, '7');
  // A million-byte text quotes as its first 40 characters plus "...", which shows that 40
  // characters is the default limit.
  EXPECT_EQ(Excerpt(million), std::string(40, '7') + "...");
  // Quoted puts the same bounded excerpt between double quotes.
  EXPECT_EQ(Quoted(million), "\"" + std::string(40, '7') + "...\"");

  struct Case {
    const char* what;
    std::string text;
    std::size_t chars;
    std::string excerpt;
  };
  // The limit counts characters, not bytes. Three two-byte UTF-8 letters cut at 2 keep four bytes,
  // and a lone Latin-1 byte counts as one character.
  const Case cases[] = {
      {"short text unchanged", "45.5\xBAN", 40, "45.5\xBAN"},
      {"exactly the limit", "abcd", 4, "abcd"},
      {"one more than the limit", "abcde", 4, "abcd..."},
      {"UTF-8 letter counts once, kept whole", "\xC3\xA9\xC3\xA9\xC3\xA9", 2,
       "\xC3\xA9\xC3\xA9..."},
      {"Latin-1 byte counts once", "\xE7\xE7\xE7", 2, "\xE7\xE7..."},
      {"control characters shown as ?", "a\tb\r\nc\x7F", 40, "a?b??c?"},
  };
  for (const Case& c : cases) EXPECT_EQ(Excerpt(c.text, c.chars), c.excerpt) << c.what;
}

// Controls, separators and bidirectional controls in a quote each become one
// "?"; their neighbours and ordinary letters stay.
TEST(ShownText, ExcerptMasksEveryControlButNoLetter) {
  struct Case {
    std::string what;
    std::string character;  // as it stands between "a" and "b"
    bool masked;
  };
  std::vector<Case> cases;
  // Every C1 code point from 0x80 to 0x9F is tried twice, once as a lone byte and once as UTF-8,
  // which makes 64 generated cases.
  for (int byte = 0x80; byte <= 0x9F; ++byte) {
    // Every byte here is at least 0x80, so to_chars always fills both characters of hex and no
    // terminator is needed. Its lower-case digits appear only in the case names.
    char hex[2];
    std::to_chars(hex, hex + 2, byte, 16);
    cases.push_back(
        {"C1 as a lone Latin-1 byte 0x" + std::string(hex, 2), std::string(1, char(byte)), true});
    // U+0080..U+009F in UTF-8: C2 followed by the same byte.
    cases.push_back(
        {"C1 in UTF-8, U+00" + std::string(hex, 2), std::string{char(0xC2), char(byte)}, true});
  }
  // These cases pin the edges of the masked ranges. U+2028 to U+202E and U+2066 to U+2069 are
  // masked, while their neighbours U+2027, U+202F, U+2065 and U+206A are kept.
  const Case named[] = {
      {"NEL", "\xC2\x85", true},
      {"U+2028 line separator", "\xE2\x80\xA8", true},
      {"U+2029 paragraph separator", "\xE2\x80\xA9", true},
      {"U+202A LRE", "\xE2\x80\xAA", true},
      {"U+202B RLE", "\xE2\x80\xAB", true},
      {"U+202C PDF", "\xE2\x80\xAC", true},
      {"U+202D LRO", "\xE2\x80\xAD", true},
      {"U+202E RLO", "\xE2\x80\xAE", true},
      {"U+2066 LRI", "\xE2\x81\xA6", true},
      {"U+2067 RLI", "\xE2\x81\xA7", true},
      {"U+2068 FSI", "\xE2\x81\xA8", true},
      {"U+2069 PDI", "\xE2\x81\xA9", true},
      {"C0 ESC", "\x1B", true},
      {"DEL", "\x7F", true},
      {"U+2027 hyphenation point", "\xE2\x80\xA7", false},
      {"U+202F narrow no-break space", "\xE2\x80\xAF", false},
      {"U+2065 (unassigned)", "\xE2\x81\xA5", false},
      {"U+206A", "\xE2\x81\xAA", false},
      {"U+00A0 no-break space", "\xC2\xA0", false},
      {"Latin-1 no-break space", "\xA0", false},
      {"UTF-8 e acute", "\xC3\xA9", false},
      {"Latin-1 e acute", "\xE9", false},
      {"Cyrillic zhe", "\xD0\x96", false},
      {"blank", " ", false},
      {"tilde", "~", false},
  };
  cases.insert(cases.end(), std::begin(named), std::end(named));
  for (const Case& c : cases) {
    // Placing the character between "a" and "b" shows that only that character is replaced and a
    // multi-byte sequence does not swallow its neighbours.
    const std::string text = "a" + c.character + "b";
    EXPECT_EQ(Excerpt(text), c.masked ? "a?b" : text) << c.what;
    EXPECT_EQ(Quoted(text), "\"" + (c.masked ? "a?b" : text) + "\"") << c.what;
    // Only quotes mask: the text cut to length keeps it.
    EXPECT_EQ(sky::CutToChars(text, 40), text) << c.what;
  }

  // A masked character counts as one.
  EXPECT_EQ(Excerpt("\xE2\x80\xAE\xE2\x80\xAE\xE2\x80\xAE", 2), "??...");
  // The lone byte 0x85 and the UTF-8 pair C2 85 each become one "?" and count as one character, so
  // the limit of 2 stops before "x".
  EXPECT_EQ(Excerpt("\x85\xC2\x85x", 2), "??...");
}

// Unlike Excerpt, CutToChars keeps CR and LF. A cut at 4 counts "abc" plus the two-byte accented
// letter, which stays whole before "...".
TEST(ShownText, CutToCharsKeepsLineBreaks) {
  EXPECT_EQ(sky::CutToChars("line\r\nnext", 40), "line\r\nnext");
  EXPECT_EQ(sky::CutToChars("abc\xC3\xA9z", 4), "abc\xC3\xA9...");
}

}  // namespace
