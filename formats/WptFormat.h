#pragma once
// Which kind of .wpt file a file is: both CompeGPS and GPSDump waypoint files
// carry that extension.
#include <string_view>

namespace sky {

enum class WptFormat { kUnknown, kCompeGps, kGpsDump };

// What the Waypoints tab logs for a .wpt file of neither kind.
inline constexpr const char* kWptFormatRefused =
    "The waypoints file is not in a valid WGS84 format. Allowed only CompeGPS WGS84 and GPSDump "
    "file format.";

// CompeGPS when, with every line (ended by CR LF, LF or CR) followed by a
// line feed, the first "WGS 84" + line feed lies after the text's first
// character (a line such as "G  WGS 84" ends with it); else GPSDump when the
// text holds "$FormatGEO" anywhere; else unknown.
WptFormat DetectWptFormat(std::string_view bytes);

}  // namespace sky
