/*
 * Checks the coordinate helpers: degree and radian conversion, splitting a signed coordinate into
 * padded text fields with a hemisphere letter, and rebuilding signed degrees from those parts. It
 * also checks fixed-width IGC text, great-circle distance in several units and metres to degrees
 * of longitude. Each test feeds fixed inputs and compares exact text, exact doubles, or values
 * within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/Coordinates.h"

namespace sky {
namespace {

TEST(Coordinates, DegreesAndRadians) {
  EXPECT_DOUBLE_EQ(DegToRad(180.0), M_PI);
  EXPECT_DOUBLE_EQ(RadToDeg(M_PI / 2), 90.0);
  EXPECT_DOUBLE_EQ(RadToDeg(DegToRad(45.5)), 45.5);
  // Arc seconds come from the magnitude: -0.5 degrees gives +1800.
  EXPECT_DOUBLE_EQ(DegreesToArcSeconds(-0.5), 1800.0);
  // 1/1200 of a degree times 3600 gives 3 arc seconds.
  EXPECT_DOUBLE_EQ(DegreesToArcSeconds(1.0 / 1200), 3.0);
}

TEST(Coordinates, SplitIntoDegreesAndMinutes) {
  struct Case {
    int kind;
    double value;
    const char *deg, *min, *hemi;
  };
  const Case cases[] = {
      {kLatitude, 0.0, "00", "00.00", ""},
      {kLongitude, -0.5, "00", "30.00", "W"},
      {kLatitude, 45.5, "45", "30.00", "N"},
      {kLatitude, -45.25, "45", "15.00", "S"},
      {kLongitude, 123.5, "123", "30.00", "E"},
      {kLatitude, 45.999999, "45", "60.00", "N"},  // no carry into the degrees
      {3, 12.5, "12", "30.00", ""},                // unknown kind: no letter
  };
  for (const auto& c : cases) {
    const CoordDM dm = SplitCoordDM(c.kind, c.value);
    EXPECT_EQ(dm.Deg, c.deg) << c.value;
    EXPECT_EQ(dm.Min, c.min) << c.value;
    EXPECT_EQ(dm.Hemi, c.hemi) << c.value;
  }
}

TEST(Coordinates, SplitIntoDegreesMinutesSeconds) {
  struct Case {
    int kind;
    double value;
    const char *deg, *min, *sec, *hemi;
  };
  const Case cases[] = {
      {kLongitude, 7.999999, "07", "59", "60.00", "E"},  // no carry into the minutes
      {kLongitude, 7.26, "07", "15", "36.00", "E"},
      {kLatitude, -45.5, "45", "30", "00.00", "S"},
      {kLatitude, 0.0, "00", "00", "00.00", ""},
  };
  for (const auto& c : cases) {
    const CoordDMS dms = SplitCoordDMS(c.kind, c.value);
    EXPECT_EQ(dms.Deg, c.deg) << c.value;
    EXPECT_EQ(dms.Min, c.min) << c.value;
    EXPECT_EQ(dms.Sec, c.sec) << c.value;
    EXPECT_EQ(dms.Hemi, c.hemi) << c.value;
  }
}

TEST(Coordinates, BuildFromParts) {
  // The magnitude is degrees plus minutes/60 plus seconds/3600: for example 7 + 15/60 + 36/3600 =
  // 7.26. Only "S" and "W" make the result negative, and the match is case-sensitive.
  EXPECT_DOUBLE_EQ(CoordFromDM(45, "S", 30.0), -45.5);
  EXPECT_DOUBLE_EQ(CoordFromDM(45, "N", 30.0), 45.5);
  EXPECT_DOUBLE_EQ(CoordFromDM(7, "W", 15.0), -7.25);
  EXPECT_DOUBLE_EQ(CoordFromDMS(7, 15, "E", 36.0), 7.26);
  EXPECT_DOUBLE_EQ(CoordFromDMS(7, 15, "W", 36.0), -7.26);
  // Unknown hemisphere texts give the unsigned magnitude.
  EXPECT_DOUBLE_EQ(CoordFromDM(45, "s", 30.0), 45.5);
  EXPECT_DOUBLE_EQ(CoordFromDM(45, "", 30.0), 45.5);
  EXPECT_DOUBLE_EQ(CoordFromDMS(7, 15, "w", 36.0), 7.26);
}

TEST(Coordinates, DecimalText) {
  // The last argument is seconds. 0.0036 s is 1e-6 degrees, which shows as "00.000001", while
  // 0.0000036 s rounds away. The degrees take at least two digits, six decimals follow, and the
  // letter is appended.
  EXPECT_EQ(FormatDMSAsDecimal(5, 30, "", 0.0), "05.500000");
  EXPECT_EQ(FormatDMSAsDecimal(7, 15, "E", 36.0), "07.260000E");
  EXPECT_EQ(FormatDMSAsDecimal(123, 0, "", 0.0000036), "123.000000");
  EXPECT_EQ(FormatDMSAsDecimal(0, 0, "", 0.0036), "00.000001");  // rounded
}

TEST(Coordinates, Distance) {
  EXPECT_EQ(Distance(kKilometres, 45.5, 7.25, 45.5, 7.25), 0.0);
  // One degree along the equator or along a meridian is about 111.19 km.
  EXPECT_NEAR(Distance(kKilometres, 0, 0, 0, 1), 111.19, 0.01);
  EXPECT_NEAR(Distance(kKilometres, 0, 0, 1, 0), 111.19, 0.01);
  // The expected values show the distance as minutes of arc times 1.1515, multiplied by 0.8684 for
  // nautical miles or by 1.609344 for kilometres. Kind 0 applies no factor.
  EXPECT_NEAR(Distance(kNauticalMiles, 0, 0, 0, 1), 60 * 1.1515 * 0.8684, 1e-9);
  EXPECT_NEAR(Distance(0, 0, 0, 0, 1), 60 * 1.1515, 1e-9);
  EXPECT_NEAR(Distance(kKilometres, 0, 0, 0, 180), 180 * 60 * 1.1515 * 1.609344, 1e-6);
}

TEST(Coordinates, DistanceOfClosePointsIsNeverUndefined) {
  // Points a few millimetres to a few metres apart: rounding can carry the
  // cosine sum just above 1.
  for (double d : {1e-12, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6, 1e-5}) {
    for (double lat : {0.0, 45.123456, 89.9999, -60.5}) {
      const double km = Distance(kKilometres, lat, 7.0, lat + d, 7.0 + d);
      EXPECT_TRUE(std::isfinite(km)) << lat << " " << d;
      EXPECT_GE(km, 0.0);
      EXPECT_LT(km, 0.01);
    }
  }
}

TEST(Coordinates, IgcText) {
  struct Case {
    int kind;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {kLatitude, 45.5, "4530000N"},
      {kLongitude, -7.25, "00715000W"},
      {kLatitude, 45.99999, "4559999N"},  // thousandths truncated: never 1000
      {kLatitude, 0.0, "0000000N"},       // 0 keeps the fixed width
      {kLongitude, 0.0, "00000000E"},
      {kLatitude, -0.0, "0000000N"},
      {kLatitude, -33.5125, "3330750S"},
      {kLongitude, 151.25, "15115000E"},
      {kLongitude, -179.999999, "17959999W"},
      {3, 1.5, "00130000"},  // unknown kind: three degree digits, no letter
  };
  for (const auto& c : cases) EXPECT_EQ(FormatIgcCoord(c.kind, c.value), c.text) << c.value;
}

TEST(Coordinates, IgcTextOfValuesThatAreNoPosition) {
  // NaN prints as zero, and huge magnitudes print in full. The field width is a minimum, so 123.5
  // as a latitude keeps three degree digits.
  EXPECT_EQ(FormatIgcCoord(kLatitude, std::numeric_limits<double>::quiet_NaN()), "0000000N");
  EXPECT_EQ(FormatIgcCoord(kLatitude, 1e300), "100000000000000N");
  EXPECT_EQ(FormatIgcCoord(kLongitude, -std::numeric_limits<double>::infinity()),
            "100000000000000W");
  EXPECT_EQ(FormatIgcCoord(kLatitude, 123.5), "12330000N");  // the fill never cuts
}

TEST(Coordinates, MetersToLonDegrees) {
  // 111320 m is one degree at the equator. At 60 degrees the cosine halves, so the same metres
  // make 2 degrees. The sign follows the metres.
  EXPECT_DOUBLE_EQ(MetersToLonDegrees(111320.0, 0.0), 1.0);
  EXPECT_NEAR(MetersToLonDegrees(111320.0, 60.0), 2.0, 1e-12);
  EXPECT_NEAR(MetersToLonDegrees(-55660.0, -60.0), -1.0, 1e-12);
}

}  // namespace
}  // namespace sky
