/*
 * Reads and writes CompeGPS waypoint files. Parsing turns each W line into a WaypointRow, using
 * first-word naming and default kind, radius and near values, and collects the rows in
 * ParsedWaypoints. ImportWaypoints then merges them into the list, but only after the whole file
 * has parsed. Writing emits the shared header, then one W line and one fixed w line per data row.
 */
#include "formats/CompeGpsWpt.h"

#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/TextHelpers.h"
#include "formats/CompeGpsLines.h"

namespace sky {
namespace {

constexpr std::string_view kWhat = "CompeGPS waypoint file";

WaypointRow ParseWaypointLine(std::string_view text, std::size_t line) {
  const CompeGpsPoint point = ParseCompeGpsPoint(text, kWhat, line, CompeGpsNaming::FirstWord);
  WaypointRow cells;
  cells.Name = point.name;
  // CoordinateCell turns the unsigned magnitude into the cell's text; the hemisphere letter is
  // kept separately.
  cells.Lat = CoordinateCell(kLatitude, point.lat);
  cells.LatHemi = point.latHemisphere;
  cells.Lon = CoordinateCell(kLongitude, point.lon);
  cells.LonHemi = point.lonHemisphere;
  cells.Alt = point.altitude;
  cells.Comment = point.comment;
  // The file carries no kind, radius or near, so each row gets the defaults.
  cells.Kind = kDefaultWaypointKind;
  cells.Radius = kDefaultWaypointRadius;
  cells.Near = kDefaultWaypointNear;
  return cells;
}

}  // namespace

ParsedWaypoints ParseCompeGpsWpt(std::string_view bytes) {
  ParsedWaypoints parsed;
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i];
    // The units check runs before the tag test, so a bad U line refuses the file even when it has
    // waypoint lines.
    CheckCompeGpsUnits(text, kWhat, i + 1);
    if (HasCompeGpsTag(text, 'W')) parsed.Add(ParseWaypointLine(text, i + 1));
  }
  // Unlike route files, a waypoint file with no W line is refused.
  if (parsed.count == 0) throw FileError(std::string(kWhat) + ": the file holds no waypoints");
  return parsed;
}

WaypointImportResult ReadCompeGpsWpt(std::string_view bytes, StringGrid& grid, Prompter& prompter) {
  const ParsedWaypoints parsed = ParseCompeGpsWpt(bytes);
  return ImportWaypoints(grid, parsed, false, prompter);
}

WaypointImportResult LoadCompeGpsWpt(const std::string& fileName, StringGrid& grid,
                                     Prompter& prompter) {
  return ReadCompeGpsWpt(ReadWholeFile(fileName), grid, prompter);
}

std::string CompeGpsWptBytes(const StringGrid& grid) {
  // An empty list throws before any byte is built.
  CheckListNotEmpty(grid);
  std::string out(kCompeGpsHeader);
  for (int r = 1; r < grid.RowCount(); ++r) {
    out += CompeGpsPointLine(grid, r);
    // The w line is fixed: no cell of the row goes into it.
    out += "w Waypoint,0,-1.0,16777215,255,1,7,,0.0,\n";
  }
  return out;
}

void SaveCompeGpsWpt(const StringGrid& grid, const std::string& fileName) {
  WriteFileAtomic(fileName, CompeGpsWptBytes(grid));
}

}  // namespace sky
