/*
 * Reads and writes CompeGPS route files. ParseCompeGpsRte scans the lines once, keeping the name
 * from R lines and one row of cells per W line, and ReadCompeGpsRte changes the grid only after
 * that parse has returned, so a refused file leaves the route untouched. CompeGpsRteBytes writes
 * the shared header, the R line and a W/w line pair per data row. The Load and Save functions only
 * add file reading and writing around these two.
 */
#include "formats/CompeGpsRte.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "data/NumberFormat.h"
#include "data/RouteImage.h"
#include "data/TextHelpers.h"
#include "formats/CompeGpsLines.h"
#include "formats/WaypointRows.h"
#include "formats/WptFormat.h"

namespace sky {
namespace {

constexpr std::string_view kWhat = "CompeGPS route file";

// "R  16711680,<name>,1,-1": the second comma-separated field.
std::string RouteName(std::string_view text) {
  // A line without a comma gives an empty name. With only one comma, the second field runs to the
  // end of the line, because find returns npos and substr(0, npos) keeps everything.
  const std::size_t first = text.find(',');
  if (first == std::string_view::npos) return {};
  std::string_view field = text.substr(first + 1);
  field = field.substr(0, field.find(','));
  // Trailing blanks are part of the name ("TASK " stays "TASK ").
  return TrimLeadingCR(TrimLeadingBlanks(field)).substr(0, kRouteNameSize);
}

RouteCells PointCells(std::string_view text, std::size_t line) {
  const CompeGpsPoint point =
      ParseCompeGpsPoint(text, kWhat, line, CompeGpsNaming::BeforeCoordinates);
  RouteCells cells;
  // The name is cut before it is trimmed. With the 6-character size the header gives, "Cols  Lac"
  // is cut to "Cols  " and then trimmed to "Cols".
  cells[rtcol::kName] = TrimTrailingBlanks(point.name.substr(0, kWaypointNameSize));
  // The parsed magnitudes are unsigned; the hemisphere letter goes in its own cell.
  cells[rtcol::kLat] = FormatGeneral(point.lat);
  cells[rtcol::kLatHemisphere] = point.latHemisphere;
  cells[rtcol::kLon] = FormatGeneral(point.lon);
  cells[rtcol::kLonHemisphere] = point.lonHemisphere;
  cells[rtcol::kAlt] = point.altitude;
  cells[rtcol::kComment] = point.comment;
  return cells;
}

// True when every cell but the number is empty.
bool IsEmptyRow(const StringGrid& grid, int row) {
  // Column 0 is the row number, so the scan starts at column 1.
  for (int c = 1; c < grid.ColCount(); ++c)
    if (!grid.Cell(c, row).empty()) return false;
  return true;
}

}  // namespace

ParsedRoute ParseCompeGpsRte(std::string_view bytes) {
  // The format is checked before any line is read, so bytes from another format get
  // kRouteFileNotCompeGps rather than an error naming a line.
  if (DetectWptFormat(bytes) != WptFormat::kCompeGps)
    throw FileError(std::string(kRouteFileNotCompeGps));
  ParsedRoute parsed;
  const std::vector<std::string_view> lines = SplitTextLines(bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text = lines[i];
    // Units are checked on every line before the tag tests, so a bad U line anywhere refuses the
    // whole file.
    CheckCompeGpsUnits(text, kWhat, i + 1);
    if (HasCompeGpsTag(text, 'R')) {
      // Each R line overwrites the name, so the last one wins.
      parsed.name = RouteName(text);
    } else if (HasCompeGpsTag(text, 'W')) {
      parsed.points.push_back(PointCells(text, i + 1));
    } else if (HasCompeGpsTag(text, 'w') && !parsed.points.empty()) {
      parsed.points.back()[rtcol::kSymbol] = "Flag";
    }
  }
  return parsed;
}

RouteImportResult ReadCompeGpsRte(std::string_view bytes, StringGrid& grid, Prompter& prompter) {
  const ParsedRoute parsed = ParseCompeGpsRte(bytes);
  RouteImportResult result;
  result.name = parsed.name;
  result.added = static_cast<int>(parsed.points.size());
  // The && short-circuits, so the question is asked only when the route already holds points;
  // otherwise appended is false and the route is replaced.
  result.appended = HasRoutePoints(grid) && prompter.AskYesNo(kWaypointImportQuestion);
  GridUpdate update(grid);
  if (result.appended) {
    // This makes sure every column from 1 to kCount-1 that the insert loop writes exists in the
    // grid.
    grid.SetColCount(rtcol::kCount);
    // An empty last row (the place an appended point would have taken)
    // gives way to the file's points.
    if (IsEmptyRow(grid, grid.RowCount() - 1)) grid.RemoveRow(grid.RowCount() - 1);
  } else {
    ClearRouteGrid(grid);
    InitRouteGrid(grid);
    // Only the header row 0 is kept, so the file's first point lands in row 1.
    grid.SetRowCount(1);
  }
  for (const RouteCells& cells : parsed.points) {
    // Each point is inserted at the current end, which keeps the file's order.
    const int row = grid.RowCount();
    grid.InsertRow(row);
    // Column 0 is left empty here and filled in by RenumberGridRows below.
    for (int c = 1; c < rtcol::kCount; ++c) grid.SetCell(c, row, cells[c]);
  }
  if (grid.RowCount() < 2) InitRouteGrid(grid);  // never left without its empty row
  // Renumbering runs once, after all inserts, whether the points were appended or replaced the
  // route.
  RenumberGridRows(grid);
  return result;
}

RouteImportResult LoadCompeGpsRte(const std::string& fileName, StringGrid& grid,
                                  Prompter& prompter) {
  return ReadCompeGpsRte(ReadWholeFile(fileName), grid, prompter);
}

std::string CompeGpsRteBytes(const StringGrid& grid, std::string_view routeName) {
  std::string name = OnOneLine(routeName);
  // The R line is comma-separated, so a comma in the name would split it: "A,B" is written as "A
  // B".
  std::replace(name.begin(), name.end(), ',', ' ');
  std::string out(kCompeGpsHeader);
  out += "R  16711680," + name + ",1,-1\n";
  if (!HasRoutePoints(grid)) return out;
  // Row 0 is the header; data rows start at 1.
  for (int r = 1; r < grid.RowCount(); ++r) {
    out += CompeGpsPointLine(grid, r);
    // The symbol text becomes the ninth comma-separated field of the w line, the one the reader
    // does not parse back.
    out += "w Waypoint,0,-1.0,16777215,255,1,7,," + OnOneLine(grid.Cell(rtcol::kSymbol, r)) + ",\n";
  }
  return out;
}

void SaveCompeGpsRte(const StringGrid& grid, std::string_view routeName,
                     const std::string& fileName) {
  // The bytes are fully built before the write begins, so a FileError from an invalid row leaves
  // the existing file unchanged.
  WriteFileAtomic(fileName, CompeGpsRteBytes(grid, routeName));
}

}  // namespace sky
