#pragma once
// The vertical limits of OpenAir records (AL, AH): "GND", "1500 ft AGL",
// "FL95", "10000 MSL", "3000M", "UNL" and the like, and the standard
// atmosphere that turns flight levels into metres.
#include <string>
#include <string_view>
#include <vector>

#include "data/AirSpace.h"

namespace sky {

// Cuts an upper-case limit text into words and numbers: a letter extends
// the current word and ends a number, a digit or "." extends the current
// number and ends a word, a blank ends both, any other character ("-",
// "/", a tab) is skipped and ends nothing. "FL95" gives FL and 95, "5000FT"
// gives 5000 and FT, "-500" gives 500.
std::vector<std::string> SplitAltitudeTokens(std::string_view text);

// Reads an upper-case limit text. Numbers are feet unless a unit word
// ("M", "FT", "F", "FL", or the ground itself) says otherwise; flight levels
// become metres through the standard atmosphere. Words beginning "UNL"
// ("UNLIM", "UNLIMITED") are the unlimited ceiling, 50000 ft above sea level.
// A text with neither a number nor one of the known words (GND, ASFC, SFC,
// FL, FT, F, AMSL, MSL, ALT, M, AGL, STD, UNL...) gives the all-zero limit,
// which the altitude check reports; otherwise an undefined reference
// becomes mean sea level. Values are rounded halves to even and held within
// the 32-bit range.
TSUAAltitude ParseAltitude(std::string_view text);

// Standard atmosphere: the pressure (Pa) at an altitude (metres, taken as at
// most 44330), and the altitude at a pressure.
double AltitudeToPressure(double altitude);
double PressureToAltitude(double pressure);

}  // namespace sky
