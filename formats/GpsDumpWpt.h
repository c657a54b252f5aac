#pragma once
// GPSDump waypoint files (.wpt) in the "$FormatGEO" form: that line, then
// one waypoint per line in fixed columns (1-based):
//   1-6 name, 11 N|S, 13-14 degrees, 16-17 minutes, 19-23 seconds "00.00",
//   28 E|W, 30-32 degrees, 34-35 minutes, 37-41 seconds,
//   42-47 altitude right-aligned, 50- comment.
// A list read from such a file is sorted by name.
#include <string>
#include <string_view>

#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "formats/WaypointRows.h"

namespace sky {

// The waypoints of a file's bytes. Empty lines and the "$FormatGEO" line are
// skipped; every other line is a waypoint. Degrees and minutes are whole
// numbers (blanks before the digits allowed), minutes below 60, seconds a
// number from 0 to 60, hemisphere letters N/S and E/W; the altitude comes
// from columns 42-47, keeps its sign and is rounded to whole metres. Throws
// FileError naming the line for a refused file and for a file without
// waypoints.
ParsedWaypoints ParseGpsDumpWpt(std::string_view bytes);

// Parses the bytes and, only when the whole file is good, imports its
// waypoints (ImportWaypoints: the import question, the 186 limit), then
// sorts the list by name. A refused file leaves the list as it was.
WaypointImportResult ReadGpsDumpWpt(std::string_view bytes, StringGrid& grid, Prompter& prompter);
// Reads the file (FileError when it cannot be read), then as ReadGpsDumpWpt.
WaypointImportResult LoadGpsDumpWpt(const std::string& fileName, StringGrid& grid,
                                    Prompter& prompter);

// The file's bytes for the list, lines ended by LF: names blank-padded or cut
// to 6 characters, degrees, whole minutes and seconds rounded to two
// decimals (no carry: "60.00" can appear), the altitude right-aligned in 6
// characters. Throws FileError for a list without waypoints and for a row
// that is not a valid waypoint (CheckWaypointRow).
std::string GpsDumpWptBytes(const StringGrid& grid);
// Writes GpsDumpWptBytes to the file through a temporary name; FileError.
void SaveGpsDumpWpt(const StringGrid& grid, const std::string& fileName);

}  // namespace sky
