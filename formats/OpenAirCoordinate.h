#pragma once
// The coordinates of OpenAir records (DP, DB, V X=): latitude then
// longitude, each as degrees with optional minutes and seconds and a
// hemisphere letter. Accepted forms include
//   45:30:15 N 007:20:10 E     45:30:15N 007:20:10E     45 30.25 N 7 20.5 E
//   45.504167N 7.336111E       45.5 N 7.3 E             50:24:32 N03:36:50 E
#include <optional>
#include <string_view>

#include "data/AirSpace.h"

namespace sky {

// True when any character is a digit "0" to "9".
bool ContainsDigit(std::string_view text);

// Reads an upper-case coordinate text. The text is cut into pieces at colons
// and white space; each piece in order:
// - a number fills the first free slot among latitude degrees, minutes
//   (while the latitude has no hemisphere), seconds (after its minutes,
//   while it has no hemisphere), then, once the latitude's hemisphere is
//   known, the longitude's degrees, minutes and seconds by the same rules;
//   a number with no free slot is ignored;
// - a hemisphere letter "N", "S", "E" or "W" directly followed by a number
//   ("N03") is read as that letter, then that number;
// - another piece holding a digit is a number followed by its coordinate's
//   hemisphere letter ("15N", "45.5E");
// - a piece without digits is the latitude's hemisphere while that is
//   unknown, else the longitude's while that is unknown; later ones (a
//   trailing comment) and the empty pieces of repeated separators are
//   ignored.
// Missing minutes and seconds count 0; "S" and "W" make their value
// negative, any other hemisphere text counts as positive. Empty (nullopt)
// when the latitude or the longitude has no degrees, and for a latitude
// beyond 90 or a longitude beyond 180 degrees either way. Throws ConversionError for a piece
// holding a digit that is no number without its last character ("4X5").
std::optional<TSUAPoint> ParseOpenAirCoordinate(std::string_view text);

}  // namespace sky
