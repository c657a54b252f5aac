/*
 * Holds pure coordinate arithmetic. The degree splits and IGC text share HemisphereLetter for the
 * sign and work on the magnitude.
 */
#include "data/Coordinates.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "data/NumberFormat.h"

namespace sky {

double DegToRad(double degrees) { return degrees * std::numbers::pi / 180.0; }

double RadToDeg(double radians) { return radians / std::numbers::pi * 180.0; }

// The sign is dropped; the hemisphere carries it.
double DegreesToArcSeconds(double degrees) { return std::fabs(degrees) * 3600.0; }

std::string HemisphereLetter(int kind, double value) {
  if (value > 0) {
    if (kind == kLatitude) return "N";
    if (kind == kLongitude) return "E";
  } else if (value < 0) {
    if (kind == kLatitude) return "S";
    if (kind == kLongitude) return "W";
  }
  return "";
}

CoordDM SplitCoordDM(int kind, double value) {
  const double v = std::fabs(value);
  const double d = std::trunc(v);
  CoordDM out;
  out.Hemi = HemisphereLetter(kind, value);
  out.Deg = FormatPattern("00", d);
  // Minutes are the fractional degree times 60, left unrounded for the pattern.
  out.Min = FormatPattern("00.00", (v - d) * 60.0);
  return out;
}

CoordDMS SplitCoordDMS(int kind, double value) {
  const double v = std::fabs(value);
  const double d = std::trunc(v);
  const double m = std::trunc((v - d) * 60.0);
  // Seconds come from what remains after whole degrees and whole minutes.
  const double s = ((v - d) - m / 60.0) * 3600.0;
  CoordDMS out;
  out.Hemi = HemisphereLetter(kind, value);
  out.Deg = FormatPattern("00", d);
  out.Min = FormatPattern("00", m);
  out.Sec = FormatPattern("00.00", s);
  return out;
}

namespace {

double Signed(double magnitude, const std::string& hemi) {
  return hemi == "S" || hemi == "W" ? -magnitude : magnitude;
}

}  // namespace

double CoordFromDM(int deg, const std::string& hemi, double min) {
  return Signed(deg + min / 60.0, hemi);
}

double CoordFromDMS(int deg, int min, const std::string& hemi, double sec) {
  return Signed(deg + min / 60.0 + sec / 3600.0, hemi);
}

std::string FormatDMSAsDecimal(int deg, int min, const std::string& suffix, double sec) {
  return FormatPattern("00.000000", deg + min / 60.0 + sec / 3600.0) + suffix;
}

double Distance(int unit, double lat1, double lon1, double lat2, double lon2) {
  // Identical points return exactly 0 without going through the arc cosine.
  if (lat1 == lat2 && lon1 == lon2) return 0.0;
  const double p1 = DegToRad(lat1);
  const double p2 = DegToRad(lat2);
  double c =
      std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(DegToRad(lon1 - lon2));
  c = std::clamp(c, -1.0, 1.0);
  const double arc = RadToDeg(std::acos(c));
  // The arc in degrees times 60 gives nautical miles, and times 1.1515 statute miles. One degree
  // is 69.09 miles, which is 111.19 km or 60.0 nautical miles.
  const double miles = arc * 60.0 * 1.1515;
  if (unit == kKilometres) return miles * 1.609344;
  if (unit == kNauticalMiles) return miles * 0.8684;
  return miles;
}

std::string FormatIgcCoord(int kind, double value) {
  constexpr double kLargest = 1e9;
  // A NaN is written as 0, so it carries "N" or "E".
  if (std::isnan(value)) value = 0.0;
  std::string hemi = HemisphereLetter(kind, value);
  if (hemi.empty()) {
    if (kind == kLatitude) hemi = "N";
    if (kind == kLongitude) hemi = "E";
  }
  const double v = std::min(std::fabs(value), kLargest);
  const double d = std::trunc(v);
  const double m = (v - d) * 60.0;
  const double whole = std::trunc(m);
  // m < 60, so the thousandths stay below 60000 and fit any integer.
  const double thousandths = std::trunc((m - whole) * 1000.0);
  // For example, latitude 45.5 gives "4530000N" and longitude -7.25 gives "00715000W".
  return PadNumber(static_cast<long long>(d), kind == kLatitude ? 2 : 3) +
         PadNumber(static_cast<long long>(whole), 2) +
         PadNumber(static_cast<long long>(thousandths), 3) + hemi;
}

double MetersToLonDegrees(double meters, double latitude) {
  // At 60 degrees the cosine is 0.5, so 55660 m span about one degree.
  return meters / (std::cos(latitude * std::numbers::pi / 180.0) * 111320.0);
}

}  // namespace sky
