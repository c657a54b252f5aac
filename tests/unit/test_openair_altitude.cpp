// OpenAir limits: the words and numbers of AL and AH records, and the
// standard atmosphere that turns flight levels into metres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "formats/OpenAirAltitude.h"
#include "tests/support/PythonNumbers.h"

namespace sky {
namespace {

// The standard atmosphere pair and Python's rounding (halves to even).
const std::string kPythonAtmosphere = R"(
def a2p(h):
    return ((44330.8 - min(h, 44330)) / 4946.54) ** 5.255882646652266
def p2a(p):
    return (1013.25 ** 0.190263 - (p / 100) ** 0.190263) / 8.417286e-5
def fl_metres(fl):
    return round(p2a(a2p(fl * 100 / 3.28084)))
)";

TEST(OpenAirAltitude, SplitAltitudeTokens) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"FL95", {"FL", "95"}},
      {"5000FT", {"5000", "FT"}},
      {"-500", {"500"}},
      {"1500 FT AGL", {"1500", "FT", "AGL"}},
      {"FL\t95", {"FL", "95"}},  // a tab is skipped and ends the word through the digit
      {"FT/AGL", {"FTAGL"}},     // "/" is skipped and ends nothing
      {"  2.5.1  M ", {"2.5.1", "M"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitAltitudeTokens(c.text), c.tokens) << c.text;
}

TEST(OpenAirAltitude, ParseAltitude) {
  const std::vector<double> fl =
      test::PythonNumbers(kPythonAtmosphere +
                          "print(fl_metres(95), fl_metres(145), fl_metres(65), fl_metres(164),"
                          " fl_metres(0))\n");
  ASSERT_EQ(fl.size(), 5u);
  const auto FL = [&](int i) { return static_cast<std::int32_t>(fl[static_cast<std::size_t>(i)]); };
  struct Case {
    const char* text;
    TSUAAltitude limit;  // Alt, FL, AGL, Ref
  };
  const Case cases[] = {
      // The examples of the limit texts.
      {"GND", {0, 0, -1, kRefAgl}},
      {"1500 FT AGL", {0, 0, 457, kRefAgl}},
      {"1500 AGL", {0, 0, 457, kRefAgl}},
      {"FL 95", {FL(0), 95, 0, kRefFlightLevel}},
      {"FL95", {FL(0), 95, 0, kRefFlightLevel}},
      {"10000 MSL", {3048, 0, 0, kRefMsl}},
      {"3000M", {3000, 0, 0, kRefMsl}},
      {"UNL", {15240, 0, 0, kRefMsl}},
      {"95 FL", {95, 0, 0, kRefFlightLevel}},
      // Forms of the national files.
      {"SFC", {0, 0, -1, kRefAgl}},
      {"ASFC", {0, 0, -1, kRefAgl}},
      {"5000FT MSL ", {1524, 0, 0, kRefMsl}},
      {"2500FT GND", {0, 0, 762, kRefAgl}},
      {"7500 FT", {2286, 0, 0, kRefMsl}},
      {"1000 F", {305, 0, 0, kRefMsl}},
      {"3500FT AMSL", {1067, 0, 0, kRefMsl}},
      {"FL 145", {FL(1), 145, 0, kRefFlightLevel}},
      {"FL 65", {FL(2), 65, 0, kRefFlightLevel}},
      {"100 AGL", {0, 0, 30, kRefAgl}},
      {"100M", {100, 0, 0, kRefMsl}},
      {"100M GND", {0, 0, 100, kRefAgl}},
      {"50 GND", {0, 0, 15, kRefAgl}},
      {"450M", {450, 0, 0, kRefMsl}},
      {"0", {0, 0, 0, kRefMsl}},
      {"-500", {152, 0, 0, kRefMsl}},
      // 5000 ft as a standard altitude: flight level 164.
      {"5000 STD", {FL(3), 164, 0, kRefFlightLevel}},
      {"FL 0", {FL(4), 0, 0, kRefFlightLevel}},
      // Words beginning UNL are the unlimited ceiling.
      {"UNLIM", {15240, 0, 0, kRefMsl}},
      {"UNLIMITED", {15240, 0, 0, kRefMsl}},
      // Neither a number nor a known word: the all-zero limit that the
      // altitude check reports.
      {"", {0, 0, 0, kRefUndefined}},
      {"NOTAM", {0, 0, 0, kRefUndefined}},
      {"SEE REMARKS", {0, 0, 0, kRefUndefined}},
      // A number beyond the 32-bit range is held at its end.
      {"99999999999 M", {2147483647, 0, 0, kRefMsl}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TSUAAltitude got = ParseAltitude(c.text);
    EXPECT_EQ(got.Alt, c.limit.Alt);
    EXPECT_EQ(got.FL, c.limit.FL);
    EXPECT_EQ(got.AGL, c.limit.AGL);
    EXPECT_EQ(got.Ref, c.limit.Ref);
  }
}

TEST(OpenAirAltitude, StandardAtmosphere) {
  EXPECT_NEAR(PressureToAltitude(AltitudeToPressure(2895.6)), 2895.46, 0.005);
  EXPECT_NEAR(PressureToAltitude(AltitudeToPressure(0)), -0.14, 0.005);
  EXPECT_NEAR(PressureToAltitude(AltitudeToPressure(44330)), 44329.9, 0.05);
  EXPECT_EQ(AltitudeToPressure(50000), AltitudeToPressure(44330));
  EXPECT_NEAR(AltitudeToPressure(0), 101325, 5);  // sea level, about 1013 hPa
}

}  // namespace
}  // namespace sky
