// The waypoint editor's fields and the grid cells behind them: what is shown
// for a row, the checks of an entry, and the cells it gives.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/WaypointEntry.h"

namespace sky {
namespace {

// A row of the grid as a reader or a download leaves it.
WaypointRow SampleRow() {
  // Several cells differ from what the editor shows: 45.999999 shows as 60.00 minutes in format 1
  // and "Landing" is not an entry the symbol choice can show, so a kept cell can be told apart
  // from a rebuilt one.
  return {"LAN052", "45.999999",          "N",       "07.999999", "E",
          "350.6",  "field by the river", "Landing", "5",         "100"};
}

// Fields of a new waypoint in decimal degrees and metres.
WaypointFields Decimal(const std::string& lat, const std::string& latHemi, const std::string& lon,
                       const std::string& lonHemi) {
  // The loops that start from Decimal("", "", "", "") overwrite the coordinates, altitude, radius
  // and near distance, so only Name, Kind and Comment come from here; the name "abc" returns as
  // the cell "ABC   ".
  WaypointFields f;
  f.Name = "abc";
  f.Lat = {lat, "", "", latHemi};
  f.Lon = {lon, "", "", lonHemi};
  f.Alt = "350";
  f.Kind = "A";
  f.Radius = "400";
  f.Near = "100";
  f.Comment = "note";
  return f;
}

// Ties go to the even neighbour (350.5 to 350, 351.5 to 352, -2.5 to -2), everything else to the
// nearest; 1e15 + 1 is already whole and must come back unchanged.
TEST(WaypointEntry, WholeNumbersHalvesToEven) {
  struct Case {
    double value, expected;
  };
  const Case cases[] = {{350.6, 351}, {350.5, 350}, {351.5, 352}, {-0.5, 0},  {-1.5, -2},
                        {-2.5, -2},   {2.4999, 2},  {0, 0},       {-7.6, -8}, {1e15 + 1, 1e15 + 1}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST(WaypointEntry, FeetAndMetresRoundToWholeNumbers) {
  // metres = feet x 381 / 1250, worked out by hand.
  struct Case {
    double feet, metres;
  };
  // The conversion does not clamp: 107505 ft gives 32768, one above the altitude limit, which only
  // the entry check refuses; fractional feet such as 1000.5 are taken as they are.
  const Case toMetres[] = {
      {1000, 305},                       // 304.8
      {1312, 400},                       // 399.8976
      {328, 100},                        // 99.9744
      {625, 190},                        // 190.5, a half: to the even 190
      {1875, 572},                       // 571.5: to the even 572
      {-625, -190},                      // -190.5
      {107503, 32767}, {107505, 32768},  // 32767.524
      {0, 0},          {1000.5, 305},    // 304.9524
  };
  for (const Case& c : toMetres) EXPECT_EQ(FeetToWholeMetres(c.feet), c.metres) << c.feet;

  // Here each row reads {feet result, metres input}, the same struct read the other way round.
  const Case toFeet[] = {
      {3281, 1000},  // 1000 m is 3280.84 ft
      {1312, 400},   // 1312.34
      {328, 100},    // 328.08
      {1250, 381},   // exactly
      {-3281, -1000}, {0, 0},
  };
  for (const Case& c : toFeet) EXPECT_EQ(MetresToWholeFeet(c.metres), c.feet) << c.metres;
}

// Each row enters a new waypoint with no origin and lists every cell expected; the case names give
// fmt 0 as decimal, 1 as degrees and minutes, 2 as degrees, minutes and seconds, and units 0 as
// metres, 1 as feet.
TEST(WaypointEntry, NewWaypointsInEveryFormatAndUnit) {
  struct Case {
    const char* what;
    int fmt, units;
    CoordFields lat, lon;
    const char* alt;
    const char* radius;
    const char* near;
    // Coordinate cells carry six decimals and at least two digits before the point, as
    // "07.250000"; the hemisphere goes to its own cell.
    const char *latCell, *latHemi, *lonCell, *lonHemi, *altCell, *radiusCell, *nearCell;
  };
  // Worked values: 45 30.5 is 45 + 30.5 / 60 = 45.508333; 45 30 15.5 is 45 + 0.5 + 15.5 / 3600 =
  // 45.504306; 89 59 60 and 179 60 reach exactly 90 and 180 and pass; 0 0 0.5 is 0.000139; -107507
  // ft is -32768.13 m, just inside the limit, 215010 ft is 65535.05 m and 10000 ft is 3048 m.
  const Case cases[] = {
      {"decimal, metres",
       0,
       0,
       {"45.5", "", "", "N"},
       {"7.25", "", "", "E"},
       "350.6",
       "400",
       "100",
       "45.500000",
       "N",
       "07.250000",
       "E",
       "351",
       "400",
       "100"},
      {"decimal rounded to 6 places",
       0,
       0,
       {"45.1234567", "", "", "S"},
       {"123.5", "", "", "W"},
       "-12",
       "10",
       "0",
       "45.123457",
       "S",
       "123.500000",
       "W",
       "-12",
       "10",
       "0"},
      {"blanks around numbers",
       0,
       0,
       {" 45.5 ", "", "", "N"},
       {"7", "", "", "E"},
       " 12 ",
       "400",
       "100",
       "45.500000",
       "N",
       "07.000000",
       "E",
       "12",
       "400",
       "100"},
      {"the poles and the date line",
       0,
       0,
       {"90", "", "", "S"},
       {"180", "", "", "W"},
       "0",
       "400",
       "100",
       "90.000000",
       "S",
       "180.000000",
       "W",
       "0",
       "400",
       "100"},
      {"degrees and minutes",
       1,
       0,
       {"45", "30.5", "", "S"},
       {"7", "15", "", "W"},
       "350.5",
       "400",
       "100",
       "45.508333",
       "S",
       "07.250000",
       "W",
       "350",
       "400",
       "100"},
      {"sixty minutes",
       1,
       0,
       {"89", "60", "", "N"},
       {"179", "60.00", "", "E"},
       "351.5",
       "400",
       "100",
       "90.000000",
       "N",
       "180.000000",
       "E",
       "352",
       "400",
       "100"},
      {"degrees, minutes and seconds",
       2,
       0,
       {"45", "30", "15.5", "N"},
       {"7", "5", "30", "W"},
       "1",
       "400",
       "100",
       "45.504306",
       "N",
       "07.091667",
       "W",
       "1",
       "400",
       "100"},
      {"sixty seconds up to the pole",
       2,
       0,
       {"89", "59", "60", "N"},
       {"0", "0", "0.5", "E"},
       "1",
       "400",
       "100",
       "90.000000",
       "N",
       "00.000139",
       "E",
       "1",
       "400",
       "100"},
      {"feet",
       0,
       1,
       {"45.5", "", "", "N"},
       {"7.25", "", "", "E"},
       "1000",
       "1312",
       "328",
       "45.500000",
       "N",
       "07.250000",
       "E",
       "305",
       "400",
       "100"},
      {"feet, halves to even",
       1,
       1,
       {"45", "30", "", "N"},
       {"7", "15", "", "E"},
       "625",
       "1875",
       "0",
       "45.500000",
       "N",
       "07.250000",
       "E",
       "190",
       "572",
       "0"},
      {"feet at the limits",
       2,
       1,
       {"45", "30", "0", "N"},
       {"7", "15", "0", "E"},
       "-107507",
       "215010",
       "10000",
       "45.500000",
       "N",
       "07.250000",
       "E",
       "-32768",
       "65535",
       "3048"},
      {"metres at the limits",
       0,
       0,
       {"0", "", "", "N"},
       {"0", "", "", "E"},
       "32767",
       "65535",
       "65535",
       "00.000000",
       "N",
       "00.000000",
       "E",
       "32767",
       "65535",
       "65535"},
      {"another format setting reads as decimal",
       7,
       0,
       {"45.5", "", "", "N"},
       {"7.25", "", "", "E"},
       "1",
       "400",
       "100",
       "45.500000",
       "N",
       "07.250000",
       "E",
       "1",
       "400",
       "100"},
  };
  for (const Case& c : cases) {
    WaypointFields f = Decimal("", "", "", "");
    f.Lat = c.lat;
    f.Lon = c.lon;
    f.Alt = c.alt;
    f.Radius = c.radius;
    f.Near = c.near;
    // Without an origin every cell is built from the fields, so the row depends only on f, fmt and
    // units.
    const WaypointEntry e = StoreWaypointFields(f, c.fmt, c.units);
    ASSERT_TRUE(e.Accepted) << c.what << ": " << e.Message;
    // The name is upper-cased and padded with blanks to six characters; comment and kind pass
    // through as entered.
    const WaypointRow expected{"ABC   ",  c.latCell, c.latHemi, c.lonCell,    c.lonHemi,
                               c.altCell, "note",    "A",       c.radiusCell, c.nearCell};
    EXPECT_EQ(e.Row, expected) << c.what;
    // An accepted entry points at no field.
    EXPECT_EQ(e.Field, WaypointField::None) << c.what;
  }
}

// Line breaks, CR and LF alike, are dropped from the name and the comment instead of refusing
// them; the name keeps a leading blank, and the kind is stored as given, a lone blank included.
TEST(WaypointEntry, NamesAndTextsAreCleaned) {
  struct Case {
    const char *name, *comment, *kind;
    const char *nameCell, *commentCell, *kindCell;
  };
  const Case cases[] = {
      {"abc", "note", "A", "ABC   ", "note", "A"},
      {"LAN052", "", " ", "LAN052", "", " "},
      {"AB\r\nC", "line one\r\nline two\n", "7", "ABC   ", "line oneline two", "7"},
      {" x", "\r", "0", " X    ", "", "0"},
  };
  for (const Case& c : cases) {
    WaypointFields f = Decimal("45.5", "N", "7.25", "E");
    f.Name = c.name;
    f.Comment = c.comment;
    f.Kind = c.kind;
    // Format 0 and units 0 keep the numbers plain, so only the texts vary.
    const WaypointEntry e = StoreWaypointFields(f, 0, 0);
    ASSERT_TRUE(e.Accepted) << c.name;
    EXPECT_EQ(e.Row.Name, c.nameCell);
    EXPECT_EQ(e.Row.Comment, c.commentCell);
    EXPECT_EQ(e.Row.Kind, c.kindCell);
  }
}

// Each refusal must carry a message constant and the field to focus, and leave the row empty; with
// an empty name and empty numbers the name is reported first, so the name is checked before the
// numbers.
TEST(WaypointEntry, RefusalsNameTheirMessageAndField) {
  using F = WaypointField;
  struct Case {
    const char* what;
    int fmt, units;
    CoordFields lat, lon;
    const char *name, *alt, *radius, *near;
    const char* message;
    F field;
  };
  // Valid coordinates for each format, so a row can break just one part: d is decimal, m whole
  // degrees and minutes, s adds seconds.
  const CoordFields dLat{"45.5", "", "", "N"}, dLon{"7.25", "", "", "E"};
  const CoordFields mLat{"45", "30", "", "N"}, mLon{"7", "15", "", "E"};
  const CoordFields sLat{"45", "30", "0", "N"}, sLon{"7", "15", "0", "E"};
  // Rules the rows fix: in formats 1 and 2 the degrees must be whole, in format 2 the minutes too;
  // only a point marks decimals; an exponent counts as a number, so "1e300" reaches the range
  // check; any sign is refused; exactly 60 minutes or seconds passes, 60.01 or 60.5 does not, and
  // seconds share the minutes message; 90 with any minutes is over 90; altitude limits of -32768
  // to 32767 and distance limits of 0 to 65535 apply after rounding, so 32767.5 m is refused.
  const Case cases[] = {
      {"empty name", 0, 0, dLat, dLon, "", "1", "400", "100", kWaypointNameEmpty, F::Name},
      {"blank name", 0, 0, dLat, dLon, "   ", "1", "400", "100", kWaypointNameEmpty, F::Name},
      {"line breaks only", 0, 0, dLat, dLon, "\r\n", "1", "400", "100", kWaypointNameEmpty,
       F::Name},
      {"name before numbers",
       0,
       0,
       {"", "", "", "N"},
       dLon,
       "",
       "",
       "400",
       "100",
       kWaypointNameEmpty,
       F::Name},
      {"empty latitude",
       0,
       0,
       {"", "", "", "N"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointNotNumeric,
       F::LatDeg},
      {"comma decimal mark",
       0,
       0,
       {"45,5", "", "", "N"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointNotNumeric,
       F::LatDeg},
      {"longitude text",
       0,
       0,
       dLat,
       {"7.25E", "", "", "E"},
       "A",
       "1",
       "400",
       "100",
       kWaypointNotNumeric,
       F::LonDeg},
      {"empty altitude", 0, 0, dLat, dLon, "A", "", "400", "100", kWaypointNotNumeric, F::Alt},
      {"altitude with unit", 0, 0, dLat, dLon, "A", "12 m", "400", "100", kWaypointNotNumeric,
       F::Alt},
      {"decimal degrees in format 1",
       1,
       0,
       {"45.0", "30", "", "N"},
       mLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointNotNumeric,
       F::LatDeg},
      {"empty minutes",
       1,
       0,
       mLat,
       {"7", "", "", "E"},
       "A",
       "1",
       "400",
       "100",
       kWaypointNotNumeric,
       F::LonMin},
      {"decimal minutes in format 2",
       2,
       0,
       {"45", "30.5", "0", "N"},
       sLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointNotNumeric,
       F::LatMin},
      {"empty seconds",
       2,
       0,
       sLat,
       {"7", "15", "", "E"},
       "A",
       "1",
       "400",
       "100",
       kWaypointNotNumeric,
       F::LonSec},
      {"lower-case letter",
       0,
       0,
       {"45.5", "", "", "n"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointLettersInvalid,
       F::LatHemi},
      {"empty letter",
       1,
       0,
       {"45", "30", "", ""},
       mLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointLettersInvalid,
       F::LatHemi},
      {"longitude letter on the latitude",
       0,
       0,
       {"45.5", "", "", "E"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointLettersInvalid,
       F::LatHemi},
      {"latitude letter on the longitude",
       2,
       0,
       sLat,
       {"7", "15", "0", "N"},
       "A",
       "1",
       "400",
       "100",
       kWaypointLettersInvalid,
       F::LonHemi},
      {"two letters",
       0,
       0,
       dLat,
       {"7.25", "", "", "EW"},
       "A",
       "1",
       "400",
       "100",
       kWaypointLettersInvalid,
       F::LonHemi},
      {"minus on decimal degrees",
       0,
       0,
       {"-45.5", "", "", "N"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointSigned,
       F::LatDeg},
      {"plus on decimal degrees",
       0,
       0,
       dLat,
       {" +7.25", "", "", "E"},
       "A",
       "1",
       "400",
       "100",
       kWaypointSigned,
       F::LonDeg},
      {"minus on degrees",
       1,
       0,
       {"-45", "30", "", "N"},
       mLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointSigned,
       F::LatDeg},
      {"minus on minutes",
       1,
       0,
       mLat,
       {"7", "-15", "", "E"},
       "A",
       "1",
       "400",
       "100",
       kWaypointSigned,
       F::LonMin},
      {"minus on seconds",
       2,
       0,
       {"45", "30", "-1", "N"},
       sLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointSigned,
       F::LatSec},
      {"minutes over 60",
       1,
       0,
       {"45", "60.01", "", "N"},
       mLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointMinutesOver60,
       F::LatMin},
      {"whole minutes over 60",
       2,
       0,
       sLat,
       {"7", "61", "0", "E"},
       "A",
       "1",
       "400",
       "100",
       kWaypointMinutesOver60,
       F::LonMin},
      {"seconds over 60",
       2,
       0,
       {"45", "30", "60.5", "N"},
       sLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointMinutesOver60,
       F::LatSec},
      {"latitude 95",
       0,
       0,
       {"95", "", "", "N"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointLatitudeOver90,
       F::LatDeg},
      {"latitude just over 90",
       0,
       0,
       {"90.000001", "", "", "N"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointLatitudeOver90,
       F::LatDeg},
      {"latitude 90 and minutes",
       1,
       0,
       {"90", "0.1", "", "S"},
       mLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointLatitudeOver90,
       F::LatDeg},
      {"huge latitude",
       0,
       0,
       {"1e300", "", "", "N"},
       dLon,
       "A",
       "1",
       "400",
       "100",
       kWaypointLatitudeOver90,
       F::LatDeg},
      {"longitude 180 and seconds",
       2,
       0,
       sLat,
       {"180", "0", "1", "W"},
       "A",
       "1",
       "400",
       "100",
       kWaypointLongitudeOver180,
       F::LonDeg},
      {"longitude 181",
       0,
       0,
       dLat,
       {"181", "", "", "E"},
       "A",
       "1",
       "400",
       "100",
       kWaypointLongitudeOver180,
       F::LonDeg},
      {"altitude 32768 m", 0, 0, dLat, dLon, "A", "32768", "400", "100", kWaypointAltitudeRange,
       F::Alt},
      {"altitude rounding to 32768 m", 0, 0, dLat, dLon, "A", "32767.5", "400", "100",
       kWaypointAltitudeRange, F::Alt},
      {"altitude -32769 m", 0, 0, dLat, dLon, "A", "-32769", "400", "100", kWaypointAltitudeRange,
       F::Alt},
      {"altitude 107505 ft", 0, 1, dLat, dLon, "A", "107505", "400", "100", kWaypointAltitudeRange,
       F::Alt},
      {"altitude -107509 ft", 0, 1, dLat, dLon, "A", "-107509", "400", "100",
       kWaypointAltitudeRange, F::Alt},
      {"huge altitude", 0, 0, dLat, dLon, "A", "1e300", "400", "100", kWaypointAltitudeRange,
       F::Alt},
      {"radius 65536 m", 0, 0, dLat, dLon, "A", "1", "65536", "100", kWaypointDistanceRange,
       F::Radius},
      {"radius 100000 m", 0, 0, dLat, dLon, "A", "1", "100000", "100", kWaypointDistanceRange,
       F::Radius},
      {"radius 215012 ft", 0, 1, dLat, dLon, "A", "1", "215012", "100", kWaypointDistanceRange,
       F::Radius},
      {"near 65536 m", 0, 0, dLat, dLon, "A", "1", "400", "65536", kWaypointDistanceRange, F::Near},
      {"negative near", 0, 0, dLat, dLon, "A", "1", "400", "-1", kWaypointDistanceRange, F::Near},
  };
  for (const Case& c : cases) {
    WaypointFields f = Decimal("", "", "", "");
    f.Name = c.name;
    f.Lat = c.lat;
    f.Lon = c.lon;
    f.Alt = c.alt;
    f.Radius = c.radius;
    f.Near = c.near;
    // Feet are converted before the range check: 107505 ft is 32767.52 m and -107509 ft is
    // -32768.74 m, both rounding outside the altitude limits, and 215012 ft is 65535.66 m,
    // rounding to 65536.
    const WaypointEntry e = StoreWaypointFields(f, c.fmt, c.units);
    EXPECT_FALSE(e.Accepted) << c.what;
    EXPECT_EQ(e.Message, c.message) << c.what;
    EXPECT_EQ(e.Field, c.field) << c.what;
    // A refused entry returns a default WaypointRow, with none of the cells built before the
    // failing check.
    EXPECT_EQ(e.Row, WaypointRow{}) << c.what;
  }
}

// WaypointFieldsFromRow goes the other way: the fields the editor shows for a stored row in a
// given format and unit.
TEST(WaypointEntry, FieldsShownForARow) {
  struct Case {
    const char* what;
    WaypointRow row;
    int fmt, units;
    WaypointFields fields;
  };
  // In feet this row shows 1000 m as 3281, 400 as 1312 and 100 as 328, each being metres / 0.3048
  // rounded.
  const WaypointRow row{"ABC   ", "45.500000", "N",       "07.250000", "E",
                        "1000",   "the hill",  "Landing", "400",       "100"};
  // Traces: 45.504306 in format 2 is 30 minutes and 0.25836 x 60 = 15.50 seconds; 07.26 is 15
  // minutes and 36.00 seconds; 45.999999 in format 1 is 59.99994 minutes, shown as 60.00 with the
  // degrees left at 45; a negative cell puts the sign on the degrees only; a coordinate cell that
  // is no number leaves its parts empty but keeps its letter, an unreadable altitude is shown as
  // its text, an unreadable radius as empty, and a near of 7.6 m as 25 ft.
  const Case cases[] = {
      {"decimal, metres",
       row,
       0,
       0,
       {"ABC   ",
        {"45.500000", "", "", "N"},
        {"07.250000", "", "", "E"},
        "1000",
        "Landing",
        "400",
        "100",
        "the hill"}},
      {"decimal, feet",
       row,
       0,
       1,
       {"ABC   ",
        {"45.500000", "", "", "N"},
        {"07.250000", "", "", "E"},
        "3281",
        "Landing",
        "1312",
        "328",
        "the hill"}},
      {"degrees and minutes",
       row,
       1,
       0,
       {"ABC   ",
        {"45", "30.00", "", "N"},
        {"07", "15.00", "", "E"},
        "1000",
        "Landing",
        "400",
        "100",
        "the hill"}},
      {"degrees, minutes and seconds",
       {"X", "45.504306", "S", "07.26", "W", "-5", "", " ", "10", "0"},
       2,
       0,
       {"X", {"45", "30", "15.50", "S"}, {"07", "15", "36.00", "W"}, "-5", " ", "10", "0", ""}},
      {"no carry into the degrees",
       {"X", "45.999999", "N", "7.999999", "E", "1", "", "", "", ""},
       1,
       0,
       {"X", {"45", "60.00", "", "N"}, {"07", "60.00", "", "E"}, "1", "", "", "", ""}},
      {"a negative cell shows its sign",
       {"X", "-45.5", "N", "-7.26", "E", "1", "", "", "", ""},
       2,
       0,
       {"X", {"-45", "30", "00.00", "N"}, {"-07", "15", "36.00", "E"}, "1", "", "", "", ""}},
      {"cells that are no numbers",
       {"X", "abc", "N", "", "E", "high", "", "", "far", "7.6"},
       1,
       1,
       {"X", {"", "", "", "N"}, {"", "", "", "E"}, "high", "", "", "25", ""}},
      {"another unit shows metres",
       row,
       0,
       3,
       {"ABC   ",
        {"45.500000", "", "", "N"},
        {"07.250000", "", "", "E"},
        "1000",
        "Landing",
        "400",
        "100",
        "the hill"}},
  };
  // Minutes in format 1 and seconds in format 2 are shown with two decimals, and degrees with at
  // least two digits.
  for (const Case& c : cases)
    EXPECT_EQ(WaypointFieldsFromRow(c.row, c.fmt, c.units), c.fields) << c.what;
}

// An origin row, the fields as the editor showed it and the pilot's changes:
// every field left as shown keeps its cell exactly.
TEST(WaypointEntry, FieldsLeftAsShownKeepTheirCells) {
  // Each row edits a copy of the shown fields and lists the cells expected after storing with the
  // sample row as origin.
  struct Change {
    const char* what;
    int fmt, units;
    void (*edit)(WaypointFields&);
    WaypointRow expected;
  };
  // A changed part rebuilds its whole coordinate from the shown parts: longitude seconds set to 0
  // leave 7 59 0, which is 7.983333, and latitude minutes 30 give 45.500000, while the other
  // coordinate keeps 07.999999. Feet entries become whole metres, so 1000 ft is 305. With units 2
  // the altitude, radius and near edits leave their cells as they were.
  const Change changes[] = {
      {"nothing changed, degrees and minutes", 1, 0, [](WaypointFields&) {}, SampleRow()},
      {"nothing changed, seconds, feet", 2, 1, [](WaypointFields&) {}, SampleRow()},
      {"nothing changed, decimal", 0, 0, [](WaypointFields&) {}, SampleRow()},
      {"only the name",
       1,
       0,
       [](WaypointFields& f) { f.Name = "lan053"; },
       {"LAN053", "45.999999", "N", "07.999999", "E", "350.6", "field by the river", "Landing", "5",
        "100"}},
      {"only the latitude minutes",
       1,
       0,
       [](WaypointFields& f) { f.Lat.Min = "30"; },
       {"LAN052", "45.500000", "N", "07.999999", "E", "350.6", "field by the river", "Landing", "5",
        "100"}},
      {"only the hemisphere letters",
       2,
       0,
       [](WaypointFields& f) {
         // Only the letters change, so both number cells keep their .999999.
         f.Lat.Hemi = "S";
         f.Lon.Hemi = "W";
       },
       {"LAN052", "45.999999", "S", "07.999999", "W", "350.6", "field by the river", "Landing", "5",
        "100"}},
      {"only the longitude seconds",
       2,
       0,
       [](WaypointFields& f) { f.Lon.Sec = "0"; },
       {"LAN052", "45.999999", "N", "07.983333", "E", "350.6", "field by the river", "Landing", "5",
        "100"}},
      {"only the altitude, in feet",
       0,
       1,
       [](WaypointFields& f) { f.Alt = "1000"; },
       {"LAN052", "45.999999", "N", "07.999999", "E", "305", "field by the river", "Landing", "5",
        "100"}},
      {"only the symbol",
       0,
       0,
       [](WaypointFields& f) { f.Kind = "3"; },
       {"LAN052", "45.999999", "N", "07.999999", "E", "350.6", "field by the river", "3", "5",
        "100"}},
      {"only the radius",
       0,
       0,
       [](WaypointFields& f) { f.Radius = "50"; },
       {"LAN052", "45.999999", "N", "07.999999", "E", "350.6", "field by the river", "Landing",
        "50", "100"}},
      {"only the near distance, in feet",
       0,
       1,
       [](WaypointFields& f) { f.Near = "1000"; },
       {"LAN052", "45.999999", "N", "07.999999", "E", "350.6", "field by the river", "Landing", "5",
        "305"}},
      {"only the comment, with a pasted line break",
       0,
       0,
       [](WaypointFields& f) { f.Comment = "new\r\ncomment"; },
       {"LAN052", "45.999999", "N", "07.999999", "E", "350.6", "newcomment", "Landing", "5",
        "100"}},
      {"another unit keeps altitude, radius and near", 0, 2,
       [](WaypointFields& f) {
         f.Alt = "1";
         f.Radius = "20";
         f.Near = "30";
       },
       SampleRow()},
  };
  for (const Change& c : changes) {
    WaypointFields shown = WaypointFieldsFromRow(SampleRow(), c.fmt, c.units);
    // The controls take what they can show: the spin box's minimum is 10, the
    // symbol choice has no "Landing" and shows its first item.
    shown.Radius = "10";
    shown.Kind = " ";
    // entered starts equal to shown, so only the fields that edit touches count as changed.
    WaypointFields entered = shown;
    c.edit(entered);
    // With an origin, a field equal to its shown value keeps the origin cell, so the radius "5"
    // and the kind "Landing" survive although the controls showed "10" and a blank.
    const WaypointEntry e =
        StoreWaypointFields(entered, c.fmt, c.units, WaypointOrigin{SampleRow(), shown});
    ASSERT_TRUE(e.Accepted) << c.what << ": " << e.Message;
    EXPECT_EQ(e.Row, c.expected) << c.what;
  }
}

// Keeping a cell does not skip its checks: a bad cell from a file is refused in any format, while
// a kept cell that passes, such as a radius of 400.7 or 5, stays as it is.
TEST(WaypointEntry, KeptCellsAreChecked) {
  struct Case {
    const char* what;
    WaypointRow row;
    int fmt;
    const char* message;  // nullptr: accepted
    const char* radiusCell;
  };
  const Case cases[] = {
      {"latitude 95 in decimal",
       {"A", "95.000000", "N", "7", "E", "1", "", " ", "400", "100"},
       0,
       kWaypointLatitudeOver90,
       nullptr},
      {"latitude 95 in minutes",
       {"A", "95.000000", "N", "7", "E", "1", "", " ", "400", "100"},
       1,
       kWaypointLatitudeOver90,
       nullptr},
      {"longitude 200",
       {"A", "45", "N", "200", "E", "1", "", " ", "400", "100"},
       2,
       kWaypointLongitudeOver180,
       nullptr},
      {"signed latitude in decimal",
       {"A", "-45.5", "N", "7", "E", "1", "", " ", "400", "100"},
       0,
       kWaypointSigned,
       nullptr},
      {"signed latitude in minutes",
       {"A", "-45.5", "N", "7", "E", "1", "", " ", "400", "100"},
       1,
       kWaypointSigned,
       nullptr},
      {"altitude 40000 m",
       {"A", "45", "N", "7", "E", "40000", "", " ", "400", "100"},
       0,
       kWaypointAltitudeRange,
       nullptr},
      {"radius 70000 m",
       {"A", "45", "N", "7", "E", "1", "", " ", "70000", "100"},
       0,
       kWaypointDistanceRange,
       nullptr},
      {"letter from a file in lower case",
       {"A", "45", "n", "7", "E", "1", "", " ", "400", "100"},
       0,
       kWaypointLettersInvalid,
       nullptr},
      {"near with decimals below 0",
       {"A", "45", "N", "7", "E", "1", "", " ", "400", "-0.3"},
       0,
       kWaypointDistanceRange,
       nullptr},
      {"radius with decimals stays",
       {"A", "45", "N", "7", "E", "1", "", " ", "400.7", "100"},
       0,
       nullptr,
       "400.7"},
      {"radius below the spin minimum stays",
       {"A", "45", "N", "7", "E", "1", "", " ", "5", "100"},
       0,
       nullptr,
       "5"},
  };
  for (const Case& c : cases) {
    // The fields are shown from the row and stored unchanged with that row as origin, so every
    // cell is a kept one.
    const WaypointFields shown = WaypointFieldsFromRow(c.row, c.fmt, 0);
    const WaypointEntry e = StoreWaypointFields(shown, c.fmt, 0, WaypointOrigin{c.row, shown});
    if (c.message == nullptr) {
      ASSERT_TRUE(e.Accepted) << c.what << ": " << e.Message;
      EXPECT_EQ(e.Row.Radius, c.radiusCell) << c.what;
      // The latitude cell must come back exactly as "45", not rebuilt with six decimals as a new
      // entry would be.
      EXPECT_EQ(e.Row.Lat, c.row.Lat) << c.what;
    } else {
      EXPECT_FALSE(e.Accepted) << c.what;
      EXPECT_EQ(e.Message, c.message) << c.what;
    }
  }
}

// A radius or near distance with decimals (a file edited elsewhere) is shown
// as a whole number; left as shown it keeps its cell, changed it is stored in
// whole metres.
TEST(WaypointEntry, DistanceCellsWithDecimalsStayWhenLeftAsShown) {
  struct Case {
    const char* what;
    int units;
    const char *radiusCell, *nearCell;
    const char *radiusShown, *nearShown;  // rounded; in feet metres / 0.3048 rounded
    const char *radiusTyped, *nearTyped;  // nullptr: left as shown
    const char *radiusStored, *nearStored;
  };
  // 1.7 m shows as 2 in metres and in feet as 1.7 / 0.3048 = 5.58, so 6; 400.7 m is 1314.6 ft,
  // shown as 1315. Only a distance that is typed over is rebuilt, in whole metres.
  const Case cases[] = {
      {"near untouched, metres", 0, "400", "1.7", "400", "2", nullptr, nullptr, "400", "1.7"},
      {"near untouched, feet", 1, "400", "1.7", "1312", "6", nullptr, nullptr, "400", "1.7"},
      {"radius untouched, metres", 0, "1.7", "100", "2", "100", nullptr, nullptr, "1.7", "100"},
      {"radius untouched, feet", 1, "400.7", "100", "1315", "328", nullptr, nullptr, "400.7",
       "100"},
      {"near changed, metres", 0, "400", "1.7", "400", "2", nullptr, "3", "400", "3"},
      // 10 ft = 3.048 m
      {"near changed, feet", 1, "400", "1.7", "1312", "6", nullptr, "10", "400", "3"},
      {"radius changed, metres", 0, "400.7", "1.7", "401", "2", "500", nullptr, "500", "1.7"},
      // 1312 ft = 399.8976 m
      {"radius changed, feet", 1, "400.7", "1.7", "1315", "6", "1312", nullptr, "400", "1.7"},
  };
  for (const Case& c : cases) {
    WaypointRow row = SampleRow();
    row.Radius = c.radiusCell;
    row.Near = c.nearCell;
    // Decimal format is used throughout, since only the distances are under test.
    const WaypointFields shown = WaypointFieldsFromRow(row, 0, c.units);
    EXPECT_EQ(shown.Radius, c.radiusShown) << c.what;
    EXPECT_EQ(shown.Near, c.nearShown) << c.what;
    WaypointFields entered = shown;
    if (c.radiusTyped != nullptr) entered.Radius = c.radiusTyped;
    if (c.nearTyped != nullptr) entered.Near = c.nearTyped;
    // The origin holds the altered row and the shown fields, so untouched distances keep their
    // cells with decimals.
    const WaypointEntry e = StoreWaypointFields(entered, 0, c.units, WaypointOrigin{row, shown});
    ASSERT_TRUE(e.Accepted) << c.what << ": " << e.Message;
    EXPECT_EQ(e.Row.Radius, c.radiusStored) << c.what;
    EXPECT_EQ(e.Row.Near, c.nearStored) << c.what;
    // Without an origin the same fields give whole metres.
    const WaypointEntry fresh = StoreWaypointFields(entered, 0, c.units);
    ASSERT_TRUE(fresh.Accepted) << c.what << ": " << fresh.Message;
    // Rounded to whole metres, neither cell holds a decimal point.
    EXPECT_EQ(fresh.Row.Near.find('.'), std::string::npos) << c.what;
    EXPECT_EQ(fresh.Row.Radius.find('.'), std::string::npos) << c.what;
  }
}

// The kept cell is what gets checked, not the shown text: the row's -7.5 is refused as signed even
// though the shown degrees carry no minus.
TEST(WaypointEntry, KeptNegativeCellIsRefusedEvenWhenShownWithoutItsSign) {
  const WaypointRow row{"A", "45", "N", "-7.5", "E", "1", "", " ", "400", "100"};
  // A caller that showed the longitude without its sign.
  WaypointFields shown = WaypointFieldsFromRow(row, 1, 0);
  shown.Lon.Deg = "07";
  // entered equals shown, so the longitude counts as unchanged and its origin cell is the one
  // checked.
  const WaypointEntry e = StoreWaypointFields(shown, 1, 0, WaypointOrigin{row, shown});
  EXPECT_FALSE(e.Accepted);
  EXPECT_EQ(e.Message, kWaypointSigned);
  // The refusal points at the longitude degrees.
  EXPECT_EQ(e.Field, WaypointField::LonDeg);
}

TEST(WaypointEntry, NewWaypointStartsWithUnitDefaults) {
  // The defaults are 400 m and 100 m, or 1312 ft and 328 ft, which are those metres rounded to
  // feet; unit 2 has no defaults.
  EXPECT_EQ(DefaultRadiusNear(0), (std::pair{400, 100}));
  EXPECT_EQ(DefaultRadiusNear(1), (std::pair{1312, 328}));
  EXPECT_EQ(DefaultRadiusNear(2), std::nullopt);
  // Twelve symbols, a blank first, "A" second and "9" last.
  ASSERT_EQ(WaypointSymbols().size(), 12u);
  EXPECT_EQ(WaypointSymbols().front(), " ");
  EXPECT_EQ(WaypointSymbols()[1], "A");
  EXPECT_EQ(WaypointSymbols().back(), "9");
}

}  // namespace
}  // namespace sky
