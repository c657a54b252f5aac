#pragma once
// What the waypoint file readers and writers share: the text lines of a file,
// the waypoints a reader parsed, their import into the list (the import
// question, the 186 limit and its warning), and the checks a row passes
// before a writer puts it into a file.
//
// Every reader parses the whole file first and refuses it, with a FileError
// naming the line, before it asks anything or touches the list; the list is
// changed only once the file has been read completely.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "data/WaypointGrid.h"
#include "data/WaypointRow.h"

namespace sky {

// The program's own texts.
inline constexpr const char* kWaypointImportQuestion =
    "Current waypoints list contains one or more waypoints. Do you want import the file into "
    "current list?";

// Defaults of every waypoint read from a CompeGPS or GPSDump file.
inline constexpr const char* kDefaultWaypointKind = " ";
inline constexpr const char* kDefaultWaypointRadius = "400";
inline constexpr const char* kDefaultWaypointNear = "100";

// The altitudes a file may hold, in whole metres: what fits the six columns
// of a GPSDump line.
inline constexpr long kMinFileAltitude = -99999;
inline constexpr long kMaxFileAltitude = 999999;

// A file's waypoints: the first kMaxWaypoints rows in file order (no list
// can take more), and how many the file holds in all. The number cell is
// written when a row joins the list.
struct ParsedWaypoints {
  std::vector<WaypointRow> rows;
  std::size_t count = 0;

  void Add(WaypointRow cells);
};

// What a reader did to the list.
struct WaypointImportResult {
  int added = 0;              // rows taken from the file
  bool appended = false;      // the user answered Yes: added after the current rows
  bool limitReached = false;  // the limit warning was shown; the file's rest was left out
};

// The lines of a text; a line ends at CR LF, LF or CR, and a line end at the
// very end of the text starts no further line. A UTF-8 byte order mark at the
// start of the text is not part of the first line.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// Puts parsed waypoints into the list. When the list holds waypoints, asks
// the import question: Yes keeps the current rows and adds the file's after
// them, No (and no question) replaces the list. Adds at most as many rows as
// keep the list within kMaxWaypoints and shows the limit warning once when
// the file held more. Then sorts by name when asked and renumbers the rows.
// The list changes inside one update bracket.
WaypointImportResult ImportWaypoints(StringGrid& grid, const ParsedWaypoints& parsed,
                                     bool sortByName, Prompter& prompter);

// A FileError "<what>, line <n>: <reason>".
[[noreturn]] void RefuseLine(std::string_view what, std::size_t line, std::string_view reason);

// The altitude text of a file field: the field's number characters, negative
// when the field begins with "-", rounded to the nearest whole metre (a half
// to the even neighbour). Throws ConversionError when the field holds no
// number or one outside kMinFileAltitude .. kMaxFileAltitude.
std::string AltitudeFromField(std::string_view field);

// The unsigned grid text ("00.000000") of a coordinate magnitude; throws
// ConversionError for a value outside 0 .. 90 (kind kLatitude) or 0 .. 180.
std::string CoordinateCell(int kind, double magnitude);

// Refuses (FileError) a list that holds no waypoint: no data row, or only
// the empty placeholder row.
void CheckListNotEmpty(const StringGrid& grid);

// A waypoint row checked for writing into an exchange file: the unsigned
// coordinate magnitudes, the hemisphere letters, the altitude as whole
// metres. Throws FileError naming the row and the cell that is wrong.
struct CheckedWaypoint {
  double lat = 0.0;
  double lon = 0.0;
  std::string latHemisphere;
  std::string lonHemisphere;
  std::string altitude;  // the cell without blanks around it
};
CheckedWaypoint CheckWaypointRow(const StringGrid& grid, int row);

// A number cell as written into a file: the cell without the blanks and
// control characters that may stand around the number.
std::string NumberText(std::string_view cell);

// The cell text with every CR and LF replaced by a blank, so that it stays on
// its line of a file.
std::string OnOneLine(std::string_view cell);

}  // namespace sky
