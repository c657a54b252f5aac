#include <gtest/gtest.h>

#include "protocol/Sentence.h"

namespace sky {
namespace {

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
  unsigned char x = 0;
  for (const char c : std::string("PKXFVID")) x ^= static_cast<unsigned char>(c);
  char expected[3];
  std::snprintf(expected, sizeof expected, "%02X", x);
  EXPECT_EQ(SentenceChecksum("PKXFVID"), expected);
  EXPECT_EQ(SentenceChecksum(""), "00");
  EXPECT_EQ(SentenceChecksum("\xFF"), "FF");
  EXPECT_EQ(SentenceChecksum("AB"), "03");
}

TEST(Sentence, BuildSentenceFramesTheBody) {
  const std::string s = BuildSentence("PKXFVID");
  EXPECT_EQ(s.size(), 13u);
  EXPECT_EQ(s, "$PKXFVID*" + SentenceChecksum("PKXFVID") + "\r\n");
}

TEST(Sentence, VerifyChecksumCases) {
  const std::string sum = SentenceChecksum("PKXFVID");  // 5E: has a letter digit
  std::string lower = sum;
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_NE(lower, sum) << "choose a body whose checksum has a letter";
  struct Case {
    std::string text;
    bool ok;
  } const cases[] = {
      {"$PKXFVID*" + sum, true},
      {"$PKXFVID*" + sum + "\r\n", true},  // only two characters are compared
      {"$PKXFVID*" + lower, false},        // case-sensitive
      {"$PKXFVIE*" + sum, false},
      {"$PKXFVID*" + sum.substr(0, 1), false},
      {"$PKXFVID", false},  // no "*": the first two characters are compared
      {"", false},
      {"*", false},
      {"$*00", true},
  };
  for (const auto& c : cases) EXPECT_EQ(VerifySentenceChecksum(c.text), c.ok) << c.text;
}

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
