#pragma once
// CompeGPS waypoint files (.wpt): the header lines "G  WGS 84" and "U  1",
// then per waypoint a line
//   W  <name> A <lat>\xBA<N|S> <lon>\xBA<E|W> <date> <time> <altitude> <comment>
// (0xBA is the degree sign) followed by a lower-case "w" line of display
// settings. The file keeps the list's order.
#include <string>
#include <string_view>

#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "formats/WaypointRows.h"

namespace sky {

// The waypoints of a file's bytes. A waypoint line starts with "W" or " W";
// its fields are separated by blanks (the name is the first word, whatever
// bytes it holds); the date and time are skipped as two
// words; the altitude keeps its sign and is rounded to whole metres; the
// comment is the rest of the line after the blank that follows the altitude.
// Every other line is skipped, except a "U" (or " U") line whose value is
// not 1 (a file of UTM coordinates). Throws FileError naming the line for a refused file
// and for a file without waypoints.
ParsedWaypoints ParseCompeGpsWpt(std::string_view bytes);

// Parses the bytes and, only when the whole file is good, imports its
// waypoints into the list in file order (ImportWaypoints: the import
// question, the 186 limit). A refused file leaves the list as it was.
WaypointImportResult ReadCompeGpsWpt(std::string_view bytes, StringGrid& grid, Prompter& prompter);
// Reads the file (FileError when it cannot be read), then as ReadCompeGpsWpt.
WaypointImportResult LoadCompeGpsWpt(const std::string& fileName, StringGrid& grid,
                                     Prompter& prompter);

// The file's bytes for the list, lines ended by LF. Names are written
// without the blanks around them and with "_" for each blank inside (the
// name is one word of the line) and for each degree sign (CompeGpsPointLine;
// UTF-8 letters stay as they are); the other cells as they stand, line breaks
// inside cells turned into blanks. Throws FileError for a list without
// waypoints and for a row that is not a valid waypoint (CheckWaypointRow) or
// has no name.
std::string CompeGpsWptBytes(const StringGrid& grid);
// Writes CompeGpsWptBytes to the file through a temporary name; FileError.
void SaveCompeGpsWpt(const StringGrid& grid, const std::string& fileName);

}  // namespace sky
