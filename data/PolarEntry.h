#pragma once
// What the polar editor takes and shows: the three measured points as the
// pilot types them (in the speed and altitude units of the settings), and the
// three four-digit value texts A, B, C of a polar row ("0905.1599.0833").
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "data/PolarFit.h"

namespace sky {

// The "SpeedUnits" setting: 0 km/h, 1 miles per hour.
inline constexpr int kSpeedKmh = 0;
inline constexpr int kSpeedMph = 1;

// The editor's warning for a field that is no positive number, as its format
// names it; the editor fills in no field name.
inline constexpr const char* kPolarFieldInvalidFormat =
    "The field %s conains a not valid positive value.";
std::string PolarFieldInvalidMessage();

// The six texts of the editor: speeds of points 1 to 3, then their sinks.
struct PolarEntryTexts {
  std::array<std::string, 3> Speeds;
  std::array<std::string, 3> Sinks;
};

// The index of the first text (0 to 2 the speeds, 3 to 5 the sinks) that is
// no number of the program's numeric syntax or not above zero; -1 when all
// six are positive numbers.
int FirstInvalidPolarField(const PolarEntryTexts& texts);

// A speed text as whole km/h: the whole number of the text (an optional
// sign and digits only), in miles per hour (kSpeedMph) times 1.60934 rounded
// to the nearest whole number, a half to the even one (25 mph is 40 km/h).
// Throws ConversionError for a text that is no whole number or beyond ten
// digits.
long long PolarSpeedKmh(std::string_view text, int speedUnits);
// A sink text in m/s: in feet per second (altitude unit 1) times 0.3048.
// Throws ConversionError for a text that is no number.
double PolarSinkMs(std::string_view text, int units);
// The three points of the texts (checked first with FirstInvalidPolarField).
std::array<PolarPoint, 3> PolarPoints(const PolarEntryTexts& texts, int speedUnits, int units);

// A coefficient as the value label shows it: padded with "0" to four digits.
std::string PolarValueText(long long value);

// The three value texts of a polar row's text: its words between the points
// ("0905.1599.0833" gives "0905", "1599", "0833"). A text of another form is
// taken as it is shown, by position: characters 1-4, 6-9 and 11-14.
std::array<std::string, 3> SplitPolarText(std::string_view text);

// The row text after Confirm: the three value texts joined with ".", each
// empty one replaced by the same part of the row's default text.
std::string JoinPolarText(const std::array<std::string, 3>& values, std::string_view rowDefault);

// The coefficients of three value texts when each is a whole number.
std::optional<PolarCoefficients> PolarValuesOf(const std::array<std::string, 3>& values);

}  // namespace sky
