/*
 * Checks the text helpers: trimming blanks and leading carriage returns, removing characters,
 * keeping the characters of a number, the numeric syntax check, number parsing with either decimal
 * separator, case-folding list lookup and a floating remainder. Bad numbers are reported by
 * throwing ConversionError, whose message quotes the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/Errors.h"
#include "data/TextHelpers.h"

namespace sky {
namespace {

TEST(TextHelpers, Trimming) {
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks(""), "");
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\tab "), "\tab");  // a tab is no blank
  EXPECT_EQ(TrimLeadingBlanks("  a "), "a ");
  EXPECT_EQ(TrimTrailingBlanks("  a "), "  a");
  EXPECT_EQ(TrimLeadingCR("\r\r\nx\r"), "\nx\r");  // a leading line feed stays
  EXPECT_EQ(TrimLeadingCR("\r\r"), "");
}

TEST(TextHelpers, RemovingCharacters) {
  EXPECT_EQ(RemoveChar("a,b,,c,", ','), "abc");
  EXPECT_EQ(RemoveBlanks(" 1 234 5 "), "12345");
  EXPECT_EQ(RemoveBlanks(std::string("a\0 b", 4)), std::string("a\0b", 3));
}

TEST(TextHelpers, KeepNumberChars) {
  // In these cases digits, "." and "," are kept while signs, blanks, exponent letters and degree
  // marks are dropped, so "+1.5E3" gives "1.53".
  EXPECT_EQ(KeepNumberChars("-45.5\xB0N"), "45.5");
  EXPECT_EQ(KeepNumberChars(" 1 234,5 "), "1234,5");
  EXPECT_EQ(KeepNumberChars("+1.5E3"), "1.53");
  EXPECT_EQ(KeepNumberChars("abc"), "");
}

TEST(TextHelpers, NumericSyntax) {
  struct Case {
    const char* text;
    bool numeric;
  };
  // Surrounding whitespace, including tab and CR LF, is ignored, and one leading "+" or "-" is
  // allowed. Either side of "." may be empty but not both, and an exponent needs digits. A value
  // that overflows a double ("1e999") is not numeric, while one that underflows ("1e-999") is.
  const Case cases[] = {
      {"12", true},    {" 12 ", true}, {"\t12\r\n", true}, {"12 m", false},  {"1,5", false},
      {"", false},     {".", false},   {"5.", true},       {".5", true},     {"+12", true},
      {"-12", true},   {"1e3", true},  {"1E+3", true},     {"1e-3", true},   {"-.5e2", true},
      {"1e", false},   {"e3", false},  {"1e3.5", false},   {"1..2", false},  {"1.2.3", false},
      {"+-1", false},  {"--1", false}, {"+", false},       {"-", false},     {"0x10", false},
      {"inf", false},  {"nan", false}, {"1 2", false},     {"1e999", false}, {"1e-999", true},
      {"00012", true}, {"1e+", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumeric(c.text), c.numeric) << '"' << c.text << '"';
}

TEST(TextHelpers, ParseNumberValues) {
  EXPECT_DOUBLE_EQ(ParseNumber(" 45.5 "), 45.5);
  EXPECT_DOUBLE_EQ(ParseNumber("5."), 5.0);
  EXPECT_DOUBLE_EQ(ParseNumber(".5"), 0.5);
  EXPECT_DOUBLE_EQ(ParseNumber("+12"), 12.0);
  EXPECT_DOUBLE_EQ(ParseNumber("-1.5e3"), -1500.0);
  // An underflowing value parses as 0 instead of throwing.
  EXPECT_DOUBLE_EQ(ParseNumber("1e-999"), 0.0);
  EXPECT_DOUBLE_EQ(ParseNumber("0.000000000000000000000000000000000000001e-300"), 0.0);
  // A long mantissa and a large exponent combine correctly: 1e29 times 1e-20 gives 1e9.
  EXPECT_DOUBLE_EQ(ParseNumber("100000000000000000000000000000e-20"), 1e9);
  // An overflowing value and a comma as separator both throw ConversionError.
  EXPECT_THROW(ParseNumber("1e999"), ConversionError);
  EXPECT_THROW(ParseNumber("1,5"), ConversionError);
}

TEST(TextHelpers, StrToFloatAnySep) {
  // Either "," or "." works as the decimal separator. A text with more than one separator of any
  // kind, or with no number at all, throws.
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("45,5"), 45.5);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("45.5"), 45.5);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep(" -7,25 "), -7.25);
  for (const char* bad : {"", "12,5,1", "1,234.5", "abc", ",", "1.2,5"})
    EXPECT_THROW(StrToFloatAnySep(bad), ConversionError) << bad;
  try {
    StrToFloatAnySep("12,5,1");
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "\"12,5,1\" is not a valid floating point value");
  }
}

// Lookup returns the 0-based index of the first match, folding only ASCII letter case. It returns
// -1 when nothing matches or the list is empty.
TEST(TextHelpers, IndexOfText) {
  const std::vector<std::string> list = {" ", "A", "0", "a"};
  EXPECT_EQ(IndexOfText("a", list), 1);  // the first equal entry wins
  EXPECT_EQ(IndexOfText("A", list), 1);
  EXPECT_EQ(IndexOfText("", list), -1);
  EXPECT_EQ(IndexOfText("0", list), 2);
  EXPECT_EQ(IndexOfText("AA", list), -1);
  const std::vector<std::string> accents = {"\xE9t\xE9", "landing"};
  EXPECT_EQ(IndexOfText("\xC9T\xC9", accents), -1);  // only a-z are folded
  EXPECT_EQ(IndexOfText("LANDING", accents), 1);
  EXPECT_EQ(IndexOfText("x", {}), -1);
}

TEST(TextHelpers, FloatMod) {
  struct Case {
    double a, b, expected;
  };
  // The remainder takes the sign of the dividend, as fmod does: -7 mod 3 is -1 and 7 mod -3 is 1.
  const Case cases[] = {
      {370, 360, 10}, {-10, 360, -10}, {-7, 3, -1},
      {7, -3, 1},     {7.5, 2, 1.5},   {4 * M_PI + 1, 2 * M_PI, 1},
      {5, 0, 5},  // b = 0 gives a
  };
  for (const auto& c : cases) EXPECT_NEAR(FloatMod(c.a, c.b), c.expected, 1e-12) << c.a;
  // A quotient beyond 32 bits still gives the remainder.
  EXPECT_NEAR(FloatMod(1e12 + 3, 10), 3, 1e-3);
}

}  // namespace
}  // namespace sky
