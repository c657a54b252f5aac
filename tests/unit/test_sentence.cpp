/*
 * Checks the sentence helpers: stripping a sentence to its body between the start mark and the
 * last "*", splitting the body on commas, the exclusive-or checksum as two upper-case hex digits,
 * framing a body with "$", "*", the sum and CR LF, checking a received sum, and finding the last
 * match of a substring. Each test runs a table of inputs against expected results. The sums in the
 * framing test are the ones listed for the same bodies in the checksum table, so the two tables
 * must change together.
 */
#include <gtest/gtest.h>

#include "protocol/Sentence.h"

namespace sky {
namespace {

// Each case strips a copy in place. The body starts right after the chosen mark, so "$$A*" keeps
// its second "$", and it keeps any inner "*" before the last one.
TEST(Sentence, StripSentenceCases) {
  struct Case {
    const char* text;
    const char* stripped;
  } const cases[] = {
      {"$PKXFVID*4F", "PKXFVID"},
      {"$A*B*12", "A*B"},              // cut at the last "*"
      {"junk!PKXFRST*00", "PKXFRST"},  // no "$": from the first "!"
      {"x!a$b*c", "b"},                // "$" wins over an earlier "!"
      {"PKXFVID", "PKXFVID"},          // neither mark: unchanged
      {"$", ""},
      {"*", ""},
      {"", ""},
      {"$$A*", "$A"},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    StripSentence(text);
    EXPECT_EQ(text, c.stripped) << c.text;
  }
}

// Splitting works on the stripped text, so the start mark and the checksum never become fields. In
// every case here n commas give n+1 fields, and an empty text gives one empty field.
TEST(Sentence, SplitKeepsEmptyFields) {
  struct Case {
    const char* text;
    NMEADataArray fields;
  } const cases[] = {
      {"$PKXFRMM,AB,*12", {"PKXFRMM", "AB", ""}},
      {"$PKXFVID*4F", {"PKXFVID"}},
      {"$A,,B,*00", {"A", "", "B", ""}},
      {"", {""}},
      {",", {"", ""}},
      {"!X,1,2", {"X", "1", "2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitSentence(c.text), c.fields) << c.text;
}

TEST(Sentence, ChecksumIsXorOfBodyInUpperCaseHex) {
  // Golden sums: the exclusive or of the body's bytes, two upper-case digits
  // ("A" ^ "B" = 0x41 ^ 0x42 = 0x03).
  struct Case {
    std::string body;
    const char* sum;
  } const cases[] = {
      {"PKXFVID", "5E"},
      {"PKXFRMM,0,0,0,510", "53"},
      {"PKXFRMM,2,250,100,4096", "68"},
      {"PKXFFLL", "43"},
      {"PKXFRST", "50"},
      {"PKXFWMM,OK", "7A"},
      {"PKXFVID,KESTRIX-VYR KT,1.23,1,PILOT", "3A"},
      {"AB", "03"},
      {"a", "61"},
      {"", "00"},
      {"\xFF", "FF"},
      {std::string("\x00\x0F", 2), "0F"},
  };
  for (const auto& c : cases) EXPECT_EQ(SentenceChecksum(c.body), c.sum) << c.body;
}

// The framed sums match the checksum table: 5E for "PKXFVID" and 00 for an empty body.
TEST(Sentence, BuildSentenceFramesTheBody) {
  EXPECT_EQ(BuildSentence("PKXFVID"), "$PKXFVID*5E\r\n");
  EXPECT_EQ(BuildSentence("PKXFRMM,0,0,0,510"), "$PKXFRMM,0,0,0,510*53\r\n");
  EXPECT_EQ(BuildSentence(""), "$*00\r\n");
}

// The two characters after the last "*" must equal the stripped body's sum exactly. "$PKXFVIE*5F"
// passes because D is 0x44 and E is 0x45; this flips the low bit of 5E to give 5F.
TEST(Sentence, VerifyChecksumCases) {
  struct Case {
    std::string text;
    bool ok;
  } const cases[] = {
      {"$PKXFVID*5E", true},
      {"$PKXFVID*5E\r\n", true},  // only two characters are compared
      {"$PKXFVID*5e", false},     // case-sensitive
      {"$PKXFVID*5F", false},
      {"$PKXFVIE*5E", false},
      {"$PKXFVIE*5F", true},
      {"$PKXFVID*5", false},
      {"$PKXFVID", false},  // no "*": the first two characters are compared
      {"$A*41", true},
      {"$a*41", false},
      {"", false},
      {"*", false},
      {"$*00", true},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifySentenceChecksum(c.text), c.ok) << c.text;
}

// RPos gives the 1-based position of the last match, and 0 when there is no match or the needle is
// empty. "ab" last starts at index 2 of "abab", which is reported as 3.
TEST(Sentence, RPosCases) {
  struct Case {
    const char* needle;
    const char* text;
    int pos;
  } const cases[] = {
      {"*", "a*b*c", 4}, {"*", "abc", 0}, {"ab", "abab", 3},
      {"*", "*", 1},     {"", "abc", 0},  {"abcd", "abc", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RPos(c.needle, c.text), c.pos) << c.needle << " in " << c.text;
}

}  // namespace
}  // namespace sky
