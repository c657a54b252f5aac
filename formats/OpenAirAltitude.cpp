/*
 * Reads OpenAir altitude texts. SplitAltitudeTokens cuts the text into words and numbers, and
 * ParseAltitude walks them in order, so a unit or reference word acts on the values read before
 * it. Plain numbers stay in feet until the end and become metres only when no unit word was seen.
 * Flight levels pass through AltitudeToPressure and PressureToAltitude, and RoundToInt keeps every
 * stored value within the int32 range.
 */
#include "formats/OpenAirAltitude.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/TextHelpers.h"

namespace sky {

namespace {

constexpr double kFeetPerMetre = 3.28084;

// Rounded half to even, held within the 32-bit range.
std::int32_t RoundToInt(double value) {
  const double r = std::nearbyint(value);
  // The negated comparisons also catch NaN, which fails every comparison and so gives the int32
  // minimum. A value at either limit returns that limit.
  if (!(r > std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (!(r < std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(r);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The metres of a flight level through the standard atmosphere.
std::int32_t FlightLevelAltitude(std::int32_t fl) {
  // The level in hundreds of feet is turned into metres and then sent to a pressure and back. FL95
  // enters as about 2895.6 m.
  return RoundToInt(PressureToAltitude(AltitudeToPressure(fl * 100.0 / kFeetPerMetre)));
}

}  // namespace

std::vector<std::string> SplitAltitudeTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::string word, number;
  // The token is cleared after the move because a moved-from string's contents are not specified.
  const auto flush = [&tokens](std::string& token) {
    if (!token.empty()) tokens.push_back(std::move(token));
    token.clear();
  };
  for (const char c : text) {
    if (IsLetter(c)) {
      flush(number);
      word += c;
    } else if (IsNumberChar(c)) {
      flush(word);
      number += c;
    } else if (c == ' ') {
      flush(word);
      flush(number);
    }
  }
  flush(word);
  flush(number);
  return tokens;
}

TSUAAltitude ParseAltitude(std::string_view text) {
  TSUAAltitude limit;
  bool unit = false;   // the numbers' unit was stated
  bool known = false;  // a number or a known word was read
  for (const std::string& token : SplitAltitudeTokens(text)) {
    // A number's meaning depends on the reference read so far: after FL it is the level, after a
    // ground or AGL word it is the height above ground, and otherwise it is the altitude. A later
    // number overwrites an earlier one.
    if (IsNumeric(token)) {
      const double v = ParseNumber(token);
      if (limit.Ref == kRefFlightLevel) {
        limit.FL = RoundToInt(v);
        limit.Alt = FlightLevelAltitude(limit.FL);
      } else if (limit.Ref == kRefAgl) {
        limit.AGL = RoundToInt(v);
      } else {
        limit.Alt = RoundToInt(v);
      }
      known = true;
      continue;
    }
    bool stated = true;  // a known word
    // A ground word after a positive altitude moves that value to AGL, as in "1500 FT SFC". On its
    // own it means the ground itself: AGL -1, and the unit is marked so the feet conversion at the
    // end is skipped.
    if (token == "GND" || token == "ASFC" || token == "SFC") {
      limit.Ref = kRefAgl;
      if (limit.Alt > 0) {
        limit.AGL = limit.Alt;
        limit.Alt = 0;
      } else {
        limit.FL = 0;
        limit.Alt = 0;
        limit.AGL = -1;
        unit = true;
      }
    } else if (token == "FL") {
      limit.Ref = kRefFlightLevel;
      unit = true;
    } else if (token == "FT" || token == "F") {
      // Only Alt is converted here, and at once. Marking the unit stops a second conversion at the
      // end, so "5000FT" gives 1524.
      limit.Alt = RoundToInt(limit.Alt / kFeetPerMetre);
      unit = true;
    } else if (token == "AMSL" || token == "MSL" || token == "ALT") {
      limit.Ref = kRefMsl;
    } else if (token == "M") {
      unit = true;
    } else if (token == "AGL") {
      limit.Ref = kRefAgl;
      limit.AGL = limit.Alt;
      limit.Alt = 0;
    } else if (token == "STD") {
      limit.Ref = kRefFlightLevel;
      // The value read so far becomes a level in hundreds of feet, and the altitude is then taken
      // from that level.
      limit.FL = RoundToInt(limit.Alt * kFeetPerMetre / 100);
      limit.Alt = FlightLevelAltitude(limit.FL);
    } else if (token.starts_with("UNL")) {
      limit.Ref = kRefMsl;
      limit.AGL = -1;
      // The 50000 is turned into metres (15240) at the end only if no unit word came before. If
      // one did, it stays 50000.
      limit.Alt = 50000;
    } else {
      stated = false;  // any other word is ignored
    }
    known = known || stated;
  }
  // When neither a number nor a known word was read, the result is the default-constructed limit.
  if (!known) return {};
  // Flight levels are skipped here because their Alt is already in metres.
  if (!unit && limit.Ref != kRefFlightLevel) {  // the numbers were feet
    limit.Alt = RoundToInt(limit.Alt / kFeetPerMetre);
    limit.AGL = RoundToInt(limit.AGL / kFeetPerMetre);
  }
  if (limit.Ref == kRefUndefined) limit.Ref = kRefMsl;
  return limit;
}

double AltitudeToPressure(double altitude) {
  // The cap keeps the base of pow positive. Past 44330.8 m the base would be negative and its
  // non-integer power NaN.
  if (altitude > 44330) altitude = 44330;
  return std::pow((44330.8 - altitude) / 4946.54, 5.255882646652266);
}

double PressureToAltitude(double pressure) {
  // The pressure in Pa is divided by 100 to compare with 1013.25 hPa, so 101325 Pa gives 0 m.
  return (std::pow(1013.25, 0.190263) - std::pow(pressure / 100, 0.190263)) / 8.417286e-5;
}

}  // namespace sky
