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

// The document's first lines, each ended by LF: the XML declaration, the kml
// root, the document with the circle placemark styles, and the start of the
// folder of that name (the name written as it is given).
std::string KmlDocumentHead(std::string_view folderName);
// The lines that end the folder and the document.
inline constexpr std::string_view kKmlDocumentTail = "</Folder>\n</Document>\n</kml>\n";

// The signed text of a row's latitude (kLatitude) or longitude (kLongitude)
// cell of a waypoint or route grid: the cell without blanks, with a leading
// "-" when its letter is "S" or "W".
std::string KmlCoordinateText(const StringGrid& grid, int row, int kind);

// The eight lines of a row's placemark: its name, its comment as the
// description, the circle style, and the point at the signed longitude and
// latitude and the altitude cell.
std::string KmlPointPlacemark(const StringGrid& grid, int row);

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
