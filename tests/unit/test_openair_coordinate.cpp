// OpenAir coordinates: the accepted forms, the hemisphere letters and what
// does not read. Expected values are worked out by hand from the texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/Errors.h"
#include "formats/OpenAirCoordinate.h"

namespace sky {
namespace {

constexpr double dms(double d, double m, double s) { return d + m / 60 + s / 3600; }

TEST(OpenAirCoordinate, AcceptedForms) {
  struct Case {
    const char* text;
    double lat, lon;
  };
  const Case cases[] = {
      {"45:30:15 N 007:20:10 E", dms(45, 30, 15), dms(7, 20, 10)},
      {"45:30:15N 007:20:10E", dms(45, 30, 15), dms(7, 20, 10)},
      {"45 30.25 N 7 20.5 E", dms(45, 30.25, 0), dms(7, 20.5, 0)},
      {"45.504167N 7.336111E", 45.504167, 7.336111},
      {"45.5 N 7.3 E", 45.5, 7.3},
      {"  45.5 N 7.3 E  ", 45.5, 7.3},
      {"15:40.365 S 34:54.992 E", -dms(15, 40.365, 0), dms(34, 54.992, 0)},
      {"01:30:30 N 001:30:30 W", dms(1, 30, 30), -dms(1, 30, 30)},
      {"01:30:30 S 001:30:30 W", -dms(1, 30, 30), -dms(1, 30, 30)},
      {"54:10:15 N 013:41:37 E  ", dms(54, 10, 15), dms(13, 41, 37)},
      // Tabs and repeated blanks separate like one blank.
      {"45:30:15\tN\t007:20:10\tE", dms(45, 30, 15), dms(7, 20, 10)},
      {"45:30:15 N  007:20:10 E", dms(45, 30, 15), dms(7, 20, 10)},
      // A number with no free slot is ignored.
      {"45:30:15:99 N 7:20:10:88 E", dms(45, 30, 15), dms(7, 20, 10)},
      // The longitude's hemisphere, once known, stays: a trailing comment or
      // colon does not turn west into east.
      {"10:42.048 S 33:34.24 W ; SHOULD FOLLOW THE BORDER", -dms(10, 42.048, 0),
       -dms(33, 34.24, 0)},
      {"45:30:15 N 007:20:10 W:", dms(45, 30, 15), -dms(7, 20, 10)},
      {"45:30:15 N 007:20:10 W ::", dms(45, 30, 15), -dms(7, 20, 10)},
      {"45 N 7 W X", 45, -7},
      // A hemisphere letter directly followed by the longitude's degrees.
      {"50:24:32 N03:36:50 E", dms(50, 24, 32), dms(3, 36, 50)},
      {"50:24:32 S03:36:50 W", -dms(50, 24, 32), -dms(3, 36, 50)},
      // Any hemisphere text other than S and W counts as positive.
      {"45 Q 7 Z", 45, 7},
      // The ends of the range.
      {"90:00:00 S 180:00:00 W", -90, -180},
      {"90 N 180 E", 90, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TSUAPoint> p = ParseOpenAirCoordinate(c.text);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->Lat, c.lat, 1e-12);
    EXPECT_NEAR(p->Lon, c.lon, 1e-12);
  }
}

TEST(OpenAirCoordinate, TextsWithoutBothDegreesDoNotRead) {
  // Decimal degrees without letters: the second number is the first minutes.
  for (const char* text :
       {"45.5 7.3", "45:30 N", "", "   ", "N E", "45 N E W",
        // No position on the earth.
        "90:00:01 N 7 E", "91 S 7 E", "45 N 180:00:01 E", "45 N 1e308 W", "1e308 N 1e308 E"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseOpenAirCoordinate(text).has_value());
  }
}

TEST(OpenAirCoordinate, APieceWithADigitThatIsNoNumberIsAConversionError) {
  for (const char* text : {"4X5:30 N 7 E", "45:30 N 7.2.1 E", "45 N 7 E5X", "45 N 7 1,5E"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(ParseOpenAirCoordinate(text), ConversionError);
  }
}

TEST(OpenAirCoordinate, ContainsDigit) {
  EXPECT_TRUE(ContainsDigit("N0"));
  EXPECT_TRUE(ContainsDigit("9"));
  EXPECT_FALSE(ContainsDigit("NSEW;:"));
  EXPECT_FALSE(ContainsDigit(""));
}

}  // namespace
}  // namespace sky
