// Decoding UTF-8 out of arbitrary bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Utf8.h"

TEST(Utf8, DecodesWellFormedSequencesAndRefusesTheRest) {
  struct Case {
    std::string bytes;
    std::size_t length;
    char32_t code;
  };
  const std::vector<Case> cases = {
      {"A", 1, U'A'},
      {"\xC3\xA9", 2, U'\u00E9'},              // e acute
      {"\xE2\x82\xAC", 3, U'\u20AC'},          // euro sign
      {"\xF0\x9F\xAA\x82", 4, U'\U0001FA82'},  // parachute
      {"\xEF\xBF\xBE", 3, 0xFFFE},             // well-formed, though XML refuses it
      {"\x80", 0, 0},                          // stray continuation byte
      {"\xC0\xAF", 0, 0},                      // overlong "/"
      {"\xE0\x80\xAF", 0, 0},                  // overlong, three bytes
      {"\xED\xA0\x80", 0, 0},                  // surrogate
      {"\xF4\x90\x80\x80", 0, 0},              // above U+10FFFF
      {"\xE2\x82", 0, 0},                      // cut short
      {"\xE9t\xE9", 0, 0},                     // Latin-1 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const sky::Utf8Char got = sky::DecodeUtf8At(c.bytes, 0);
    EXPECT_EQ(got.length, c.length);
    if (c.length) {
      EXPECT_EQ(static_cast<std::uint32_t>(got.code), static_cast<std::uint32_t>(c.code));
    }
  }
  EXPECT_EQ(sky::DecodeUtf8At("ab", 2).length, 0u);  // past the end
  EXPECT_TRUE(sky::IsXmlNonCharacter(0xFFFF));
  EXPECT_FALSE(sky::IsXmlNonCharacter(0xFFFD));
}
