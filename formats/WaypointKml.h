#pragma once
// The waypoint list as a KML 2.1 document: one placemark with a circle icon
// per waypoint, for a map or globe application. Not read back.
#include <string>
#include <string_view>

#include "data/StringGrid.h"

namespace sky {

// A cell's bytes as XML character data in UTF-8: bytes that form valid UTF-8
// are kept, every other byte is read as Latin-1; control characters (C0, DEL
// and C1) are dropped; & < > " ' are escaped.
std::string KmlText(std::string_view bytes);

// The whole document, lines ended by LF: the styles, then a folder
// "Waypoints" with every data row of the grid in grid order. Latitude and
// longitude are the grid's texts, negative for "S" and "W"; names and
// comments go through KmlText. A grid without data rows gives the styles and
// an empty folder.
std::string BuildWaypointKml(const StringGrid& grid);

// Writes BuildWaypointKml to the file through a temporary name. Throws
// FileError for a list without waypoints (only the empty placeholder row) and
// for a row that is not a valid waypoint (CheckWaypointRow), and when the
// file cannot be written.
void SaveKmlWpt(const StringGrid& grid, const std::string& fileName);

}  // namespace sky
