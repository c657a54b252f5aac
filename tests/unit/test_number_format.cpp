/*
 * Checks the number text helpers against fixed strings. FormatPattern fills a digit pattern: a 0
 * is a digit that is always written, a # is a leading digit that may drop, and a ; splits the
 * pattern into positive and negative forms. FormatGeneral writes decimal text without an exponent,
 * and FormatFixed and PadNumber give fixed decimals and zero padding.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/NumberFormat.h"

namespace sky {
namespace {

struct PatternCase {
  const char* pattern;
  double value;
  const char* expected;
};

// Halves round away from zero, so 0.125 gives 0.13 and 59.996 carries into 60.00. A value that
// rounds to zero, such as -0.001, loses its sign.
TEST(NumberFormat, DigitPatterns) {
  const PatternCase cases[] = {
      {"0.00", 1.5, "1.50"},
      {"0.00", 1536.0 / 1024, "1.50"},
      {"0.00", 0.125, "0.13"},  // halves go away from zero
      {"00", 7, "07"},
      {"00", 123, "123"},
      {"00.00", 59.996, "60.00"},
      {"00.000000", 5.5, "05.500000"},
      {"+00.00;-00.00", 1.5, "+01.50"},
      {"+00.00;-00.00", -0.3, "-00.30"},
      {"+00.00;-00.00", 12.346, "+12.35"},
      {"+00.00;-00.00", 0, "+00.00"},
      {"+000;-000;", -15, "-015"},
      {"+000;-000;", 0.4, "+000"},
      {"+000;-000;", 0.6, "+001"},
      {"#.00", 0.5, ".50"},
      {"#.00", 12.5, "12.50"},
      {"00.00", -1.5, "-01.50"},
      {"0.00", -0.001, "0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatPattern(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
}

TEST(NumberFormat, PatternOfAValueThatIsNoNumber) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatPattern("00.000000", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatPattern("00.000000", inf), "INF");
  EXPECT_EQ(FormatPattern("+00.00;-00.00", -inf), "-INF");
  // A finite value wider than the pattern keeps every integer digit: 1.95e40 has 41 integer
  // digits, plus the point and six decimals, making 48 characters.
  EXPECT_EQ(FormatPattern("00.000000", 1.95e40).size(), 48u);  // huge but finite: every digit
}

TEST(NumberFormat, GeneralNeverUsesExponent) {
  EXPECT_EQ(FormatGeneral(45.5), "45.5");
  EXPECT_EQ(FormatGeneral(-7.25), "-7.25");
  EXPECT_EQ(FormatGeneral(0.000012), "0.000012");
  EXPECT_EQ(FormatGeneral(1e20), "100000000000000000000");
  EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
  EXPECT_EQ(FormatGeneral(0), "0");
}

TEST(NumberFormat, FixedAndPadding) {
  EXPECT_EQ(FormatFixed(2.0 / 3, 2), "0.67");
  EXPECT_EQ(FormatFixed(-2.5, 0), "-3");
  EXPECT_EQ(PadNumber(7, 3), "007");
  EXPECT_EQ(PadNumber(12345, 3), "12345");
}

}  // namespace
}  // namespace sky
