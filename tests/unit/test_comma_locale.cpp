// Numbers read and written under a locale whose decimal mark is a comma: the
// window's start-up makes the user's locale current for the C library, and
// every file, sentence and caption must still use ".".
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "data/ConfigImageCodec.h"
#include "data/DateTime.h"
#include "data/Errors.h"
#include "data/MapConfigEditor.h"
#include "data/NumberFormat.h"
#include "data/TextHelpers.h"
#include "formats/CsvFlight.h"
#include "formats/IgcWriter.h"
#include "tests/support/CommaLocale.h"
#include "tests/support/NumberText.h"

namespace sky {
namespace {

TEST(CommaLocale, NumbersIgnoreTheLocale) {
  const test::CommaDecimalLocale locale;
  ASSERT_TRUE(locale.Ok()) << locale.Why();
  // The locale is in force: the C library now writes and reads commas.
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.2f", 1.5);
  ASSERT_STREQ(probe, "1,50");

  // Reading.
  EXPECT_DOUBLE_EQ(ParseNumber("45.5"), 45.5);
  EXPECT_DOUBLE_EQ(ParseNumber("-1.5e3"), -1500.0);
  EXPECT_FALSE(IsNumeric("45,5"));
  EXPECT_TRUE(IsNumeric("45.5"));
  EXPECT_THROW(ParseNumber("1,5"), ConversionError);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep("45,5"), 45.5);
  EXPECT_DOUBLE_EQ(StrToFloatAnySep(" -7.25 "), -7.25);

  // Writing.
  struct Case {
    const char* pattern;
    double value;
    const char* text;
  } const cases[] = {
      {"00.000000", 5.5, "05.500000"},
      {"+00.00;-00.00", -0.3, "-00.30"},
      {"0.00", 0.125, "0.13"},
      {"#.00", 0.5, ".50"},
      {"+000;-000;", 0.6, "+001"},
      {"00", 7, "07"},
      {"00.000000", 45.123456789, "45.123457"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatPattern(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
  EXPECT_EQ(FormatGeneral(45.5), "45.5");
  EXPECT_EQ(FormatGeneral(-0.000012), "-0.000012");
  EXPECT_EQ(FormatGeneral(1234.5678), "1234.5678");
  EXPECT_EQ(FormatFixed(2.0 / 3, 2), "0.67");

  // What the exports write.
  TGPSPoint p;
  p.Sats = 7;
  p.UTC = DateTime::FromParts(2015, 7, 21, 12, 34, 56);
  p.Lat = 45.5;
  p.Lon = -7.25;
  p.IgcLat = "4530000N";
  p.IgcLon = "00715000W";
  p.AltBaro = 1234;
  p.AltGPS = -12;
  p.Vario = -1.5;
  p.GndSpeed = 35;
  p.Track = 270;
  EXPECT_EQ(CsvFlightText({p, p}),
            "Sats;UTC;Lat;Lon;AltBaro;AltGPS;Vario;GndSpeed;AirSpeed;Trak\n"
            "7;\"2015-07-21 12:34:56\";45.5;-7.25;1234;-12;-01.50;35;0;270\n");
  EXPECT_EQ(IgcBRecord(p), "B1234564530000N00715000WA01234-001207035000-015");

  // The configuration's decimal values: 0.10 m/s is stored as 10.
  MapConfigEditor editor(0);
  editor.SetValue("VUP", 0.1);
  editor.SetValue("KBAR", -2.5);
  MemoryStream image = NewConfigImage();
  EncodeConfigImage(image, editor, 0);
  EXPECT_EQ(image.Bytes().substr(4, 2), std::string("\x00\x0A", 2));
  EXPECT_EQ(image.Bytes().substr(20, 2), std::string("\xFF\xE7", 2));  // -25
  EXPECT_DOUBLE_EQ(RoundToDecimals(1.006, 2), 1.01);
}

// The tests' own number texts (tests/support/NumberText.h) mean what printf
// and strtod mean under "C", whatever the locale.
TEST(CommaLocale, TestNumberTextsIgnoreTheLocale) {
  const test::CommaDecimalLocale locale;
  ASSERT_TRUE(locale.Ok()) << locale.Why();
  struct Fixed {
    double value;
    int decimals, width;
    const char* text;
  } const fixed[] = {
      {7.25, 6, 9, "07.250000"},     // "%09.6f"
      {-7.25, 6, 10, "-07.250000"},  // zeros after the sign
      {-1.5, 2, 5, "-1.50"},         // "%05.2f", already five characters
      {45.123456789, 6, 0, "45.123457"},
      {0.125, 2, 0, "0.12"},  // an exact half: to even, as printf
      {2.675, 2, 0, "2.67"},  // 2.67499999... in binary
      {46.1, 3, 0, "46.100"},
  };
  for (const Fixed& f : fixed)
    EXPECT_EQ(test::FixedText(f.value, f.decimals, f.width), f.text) << f.text;
  EXPECT_EQ(test::RoundTripText(0.1), "0.10000000000000001");  // "%.17g"
  EXPECT_EQ(test::RoundTripText(-15.5), "-15.5");
  EXPECT_EQ(test::RoundTripText(1e21), "1e+21");
  EXPECT_EQ(test::ParseDouble(test::RoundTripText(0.1)), 0.1);
  EXPECT_EQ(test::ParseDouble("-07.250000"), -7.25);
  EXPECT_EQ(test::ParseDouble("+3"), 3.0);
  EXPECT_EQ(test::ParseDouble("2e-5"), 2e-5);
  for (const char* refused : {"1,5", " 2", "2 ", "", "+", "+-1", "2x"})
    EXPECT_THROW(test::ParseDouble(refused), std::invalid_argument) << '"' << refused << '"';
}

}  // namespace
}  // namespace sky
