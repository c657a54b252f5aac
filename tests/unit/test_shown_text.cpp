// How outside text is shown (UTF-8 where it is well formed, Latin-1 byte by
// byte elsewhere) and how messages quote it (a bounded excerpt).
#include <gtest/gtest.h>

#include <string>

#include "data/ShownText.h"

namespace {

using sky::Excerpt;
using sky::Quoted;
using sky::ShownUtf8;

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
  EXPECT_EQ(Excerpt(million), std::string(40, '7') + "...");
  EXPECT_EQ(Quoted(million), "\"" + std::string(40, '7') + "...\"");

  struct Case {
    const char* what;
    std::string text;
    std::size_t chars;
    std::string excerpt;
  };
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

TEST(ShownText, CutToCharsKeepsLineBreaks) {
  EXPECT_EQ(sky::CutToChars("line\r\nnext", 40), "line\r\nnext");
  EXPECT_EQ(sky::CutToChars("abc\xC3\xA9z", 4), "abc\xC3\xA9...");
}

}  // namespace
