#pragma once
// CompeGPS route files (.rte): the header lines "G  WGS 84" and "U  1", the
// route line "R  16711680,<route name>,1,-1", then per point a "W" line (as
// in waypoint files, CompeGpsLines.h) followed by a lower-case "w" line of
// display settings that carries the point's symbol text.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "data/Prompter.h"
#include "data/RouteGrid.h"
#include "data/StringGrid.h"

namespace sky {

// What the Routes tab shows for a file that is not a CompeGPS file (its text
// holds no "WGS 84" line).
inline constexpr std::string_view kRouteFileNotCompeGps = "The coordinate fields are not valid.";

// The cells of one route row, indexed by rtcol::*; the number cell is written
// when the row joins the route.
using RouteCells = std::array<std::string, rtcol::kCount>;

// A file's route.
struct ParsedRoute {
  std::string name;                // of the last "R" line; empty without one
  std::vector<RouteCells> points;  // in file order
};

// The route of a file's bytes. The file must hold a "WGS 84" line
// (DetectWptFormat), else kRouteFileNotCompeGps is refused. Lines are told
// apart by their first character, or their first two when the first is a
// blank:
// - "R": the route name, the second comma-separated field (to the end of the
//   line when no third follows) without its leading blanks and carriage
//   returns, cut to 16 characters; trailing blanks stay, as in .kxr files;
// - "W": a point (CompeGpsNaming::BeforeCoordinates): the name cut to 6
//   characters without trailing blanks, the coordinates in general number format ("45.5") with
//   their letters, the signed altitude and the comment; the other cells empty;
// - "w": the symbol text of the file's latest point becomes "Flag";
// - "U": refused when its value is not 1;
// every other line is skipped. Throws FileError naming the line for a
// refused file. A file without points is a route without points.
ParsedRoute ParseCompeGpsRte(std::string_view bytes);

// What a reader did to the route.
struct RouteImportResult {
  int added = 0;          // points taken from the file
  bool appended = false;  // the user answered Yes: added after the current points
  std::string name;       // the route name the file holds
};

// Parses the bytes and, only when the whole file is good, puts its points
// into the route: when the route holds a named point, asks the waypoint
// import question; Yes keeps the current rows and adds the file's after
// them, No (and no question) replaces the route (the empty route when the
// file has no point). Rows are renumbered. A refused file changes nothing
// and asks nothing.
RouteImportResult ReadCompeGpsRte(std::string_view bytes, StringGrid& grid, Prompter& prompter);
// Reads the file (FileError when it cannot be read), then as ReadCompeGpsRte.
RouteImportResult LoadCompeGpsRte(const std::string& fileName, StringGrid& grid,
                                  Prompter& prompter);

// The file's bytes for the route's points and its name, lines ended by LF:
// the header, the "R" line (commas and line breaks in the name become
// blanks), and for each data row its "W" line (CompeGpsPointLine: blanks and
// degree signs inside a name become "_") and its "w" line carrying the symbol text. A
// route without a named point gives the header and the "R" line only.
// Throws FileError for a row that is no valid waypoint or has no name.
std::string CompeGpsRteBytes(const StringGrid& grid, std::string_view routeName);
// Writes CompeGpsRteBytes to the file through a temporary name; FileError.
void SaveCompeGpsRte(const StringGrid& grid, std::string_view routeName,
                     const std::string& fileName);

}  // namespace sky
