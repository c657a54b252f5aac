#pragma once
// What the CompeGPS waypoint (.wpt) and route (.rte) readers share: the
// point line
//   W  <name> A <lat>\xBA<N|S> <lon>\xBA<E|W> <date> <time> <altitude> <comment>
// (0xBA is the degree sign; the tag may also be " W") and the "U" line that
// says in which coordinates the file is written.
#include <cstddef>
#include <string>
#include <string_view>

#include "data/StringGrid.h"

namespace sky {

inline constexpr char kCompeGpsDegreeSign = '\xBA';
// The first lines of every file this program writes: datum and units.
inline constexpr std::string_view kCompeGpsHeader = "G  WGS 84\nU  1\n";

// How a point line's name is found.
enum class CompeGpsNaming {
  // The first word after the tag (names are one word, as this program
  // writes them).
  FirstWord,
  // Everything between the tag and the format letter that stands before the
  // latitude: names that other tools wrote with blanks in them read whole.
  // The latitude is the first word of the form number, degree sign (0xBA, or
  // "\xC2\xBA" in UTF-8), N or S; a 0xBA inside a UTF-8 letter of a name
  // ("\xC3\xBA", "\xD0\xBA", ...) is no degree sign.
  BeforeCoordinates,
};

// The fields of one point line.
struct CompeGpsPoint {
  std::string name;  // without blanks around it
  double lat = 0;    // unsigned magnitudes, at most 90 and 180
  double lon = 0;
  std::string latHemisphere;  // "N" or "S"
  std::string lonHemisphere;  // "E" or "W"
  std::string altitude;       // whole metres, with its sign (AltitudeFromField)
  std::string comment;        // the rest of the line after the blank behind the altitude
};

// Parses a point line, its tag included. The coordinates are the number
// characters before each degree sign (the first 0xBA of the word that is no
// part of a UTF-8 letter, or "\xC2\xBA"), the hemisphere letter right after it;
// the date and time are skipped as two blank-separated words; the altitude
// is the next word, which may end the line. Throws FileError "<what>, line
// <line>: <reason>" for a line that is not such a point line.
CompeGpsPoint ParseCompeGpsPoint(std::string_view text, std::string_view what, std::size_t line,
                                 CompeGpsNaming naming);

// True for a line tagged with `tag` or with a blank and `tag`.
bool HasCompeGpsTag(std::string_view text, char tag);

// Refuses (FileError naming the line) a "U" line whose value is not 1: a
// file of coordinates other than latitude and longitude in degrees. Other
// lines pass.
void CheckCompeGpsUnits(std::string_view text, std::string_view what, std::size_t line);

// The point line, ended by LF, of a data row of a waypoint or route grid
// (their columns 1 to 7 are the same):
//   "W  " name " A " lat \xBA letter " " lon \xBA letter " 01-MAR-00 00:00:00 "
//   altitude ".000000 " comment
// The name is written without the blanks around it and with "_" for each
// blank inside (it is one word of the line) and for each degree sign in it
// (a byte 0xBA that is no part of a well-formed UTF-8 letter, or "\xC2\xBA"
// as a whole), which would otherwise be taken for the latitude's; every other
// UTF-8 letter is written as it is ("T\xC3\xBAnel" stays). Coordinates and
// altitude as the cells hold them; line breaks inside cells become blanks.
// Throws FileError for a row that is not a valid waypoint (CheckWaypointRow)
// or has no name.
std::string CompeGpsPointLine(const StringGrid& grid, int row);

}  // namespace sky
