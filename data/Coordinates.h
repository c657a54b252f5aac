#pragma once
// Coordinates: degrees and radians, degree/minute/second texts with their
// hemisphere letters, great-circle distance and the IGC fix coordinate text.
// Every function is pure and never fails.
#include <string>

namespace sky {

// Which axis a coordinate lies on: latitude ("N"/"S") or longitude ("E"/"W").
// Any other kind code gives no hemisphere letter.
inline constexpr int kLatitude = 1;
inline constexpr int kLongitude = 2;

// Distance units.
inline constexpr int kKilometres = 1;
inline constexpr int kNauticalMiles = 2;  // any other unit: statute miles

double DegToRad(double degrees);
double RadToDeg(double radians);
// |degrees| x 3600.
double DegreesToArcSeconds(double degrees);

// "N"/"E" for a positive value, "S"/"W" for a negative one, empty for 0.0 and
// for any other kind code.
std::string HemisphereLetter(int kind, double value);

struct CoordDM {
  std::string Deg;   // "00"
  std::string Min;   // "00.00", decimal minutes
  std::string Hemi;  // see HemisphereLetter
};

struct CoordDMS {
  std::string Deg;   // "00"
  std::string Min;   // "00", whole minutes
  std::string Sec;   // "00.00", decimal seconds
  std::string Hemi;  // see HemisphereLetter
};

// Degrees and decimal minutes of |value|. Rounding happens only in the texts
// (no carry): 45.999999 gives 45 and 60.00.
CoordDM SplitCoordDM(int kind, double value);
// Degrees, whole minutes and decimal seconds of |value|; no carry either:
// 7.999999 gives 07, 59 and 60.00.
CoordDMS SplitCoordDMS(int kind, double value);

// deg + min / 60, negated for the hemisphere "S" or "W" (compared exactly,
// case-sensitively). Any other hemisphere text ("N", "E", "n", "") gives the
// unsigned magnitude.
double CoordFromDM(int deg, const std::string& hemi, double min);
// deg + min / 60 + sec / 3600, signed as CoordFromDM.
double CoordFromDMS(int deg, int min, const std::string& hemi, double sec);

// deg + min / 60 + sec / 3600 with the pattern "00.000000", then the suffix.
std::string FormatDMSAsDecimal(int deg, int min, const std::string& suffix, double sec);

// Great-circle distance by the spherical law of cosines, in kilometres
// (kKilometres), nautical miles (kNauticalMiles) or statute miles (any other
// unit). Identical points give exactly 0; the cosine sum is clamped to
// [-1, 1] so that close points never give an undefined arc cosine.
double Distance(int unit, double lat1, double lon1, double lat2, double lon2);

// The coordinate of an IGC fix record: DDMMmmm plus the hemisphere letter for
// kLatitude, DDDMMmmm plus the letter for any other kind. Minutes and
// thousandths are truncated, never rounded (45.99999 gives thousandths 999).
// Exactly 0 degrees carries "N" (latitude) or "E" (longitude), so the text
// always has its fixed width. A value that is no number is written as 0;
// magnitudes beyond 10^9 degrees (no position at all) as 10^9.
std::string FormatIgcCoord(int kind, double value);

// The longitude span of `meters` along the parallel at `latitude` degrees
// (111320 m to the degree at the equator).
double MetersToLonDegrees(double meters, double latitude);

}  // namespace sky
