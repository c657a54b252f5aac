#pragma once
// Altitudes coded in waypoint names: characters 4 to 6 of a name such as
// LAN052 give the altitude in tens of metres (0520).
#include <string>

#include "data/Prompter.h"
#include "data/StringGrid.h"

namespace sky {

// The question asked before any altitude changes.
inline constexpr const char* kExtractAltitudeQuestion =
    "Do you want to set the altitude of every waypoint from characters 4 to 6 of its name?";

// The altitude text coded in a name, "" when it codes none: the name without
// its trailing blanks must hold characters 4 to 6, and they must be three
// digits; the altitude is those digits followed by "0".
std::string AltitudeFromName(const std::string& name);

// Asks kExtractAltitudeQuestion (not when the list holds no waypoint); on
// Yes, sets the altitude cell of every data row whose name codes one, inside
// one update bracket. Returns how many cells changed (0 after No): the list
// is unsaved when it is not 0.
int ExtractAltitudeFromNames(StringGrid& grid, Prompter& prompter);

}  // namespace sky
