/*
 * Collects parsed waypoint rows, splits file text into lines, merges the rows into the waypoint
 * grid, and checks grid rows and field texts for the readers and writers. ParsedWaypoints::Add
 * counts every row but stores at most kMaxWaypoints of them. ImportWaypoints uses both numbers to
 * decide how many rows fit and whether to warn. The grid is reshaped, filled and optionally sorted
 * inside one GridUpdate, then renumbered after it closes. Faults are thrown as FileError or
 * ConversionError, quoting the offending text.
 */
#include "formats/WaypointRows.h"

#include <algorithm>
#include <cmath>

#include "data/CellNumbers.h"
#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/GridOperations.h"
#include "data/NumberFormat.h"
#include "data/ShownText.h"
#include "data/TextHelpers.h"

namespace sky {

void ParsedWaypoints::Add(WaypointRow cells) {
  // count grows for every row, even past kMaxWaypoints, so ImportWaypoints can tell that the file
  // held more rows than were kept.
  ++count;
  if (rows.size() < static_cast<std::size_t>(kMaxWaypoints)) rows.push_back(std::move(cells));
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each CR or LF ends the current line; the returned views point into the caller's text and
    // live only as long as it does.
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // A CR directly followed by LF is one line end, so "a\r\nb" gives two lines while "a\n\nb"
    // gives three, the middle one empty.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end is a line of its own; a final line end adds none.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

WaypointImportResult ImportWaypoints(StringGrid& grid, const ParsedWaypoints& parsed,
                                     bool sortByName, Prompter& prompter) {
  WaypointImportResult result;
  result.appended = HasWaypoints(grid) && prompter.AskYesNo(kWaypointImportQuestion);
  // Row 0 is not a waypoint, so a grid of R rows holds R - 1 waypoints; a replaced list starts
  // from none.
  const int current = result.appended ? grid.RowCount() - 1 : 0;
  const std::size_t room = static_cast<std::size_t>(std::max(kMaxWaypoints - current, 0));
  // Example: 180 current waypoints leave room 6, so a file of 10 adds 6 and sets limitReached;
  // rows.size() also caps take because Add stores at most kMaxWaypoints rows.
  const std::size_t take = std::min({parsed.count, room, parsed.rows.size()});
  result.added = static_cast<int>(take);
  result.limitReached = parsed.count > room;
  {
    GridUpdate update(grid);
    if (result.appended) {
      // Appending keeps the rows but makes sure the grid has every waypoint column.
      grid.SetColCount(wpcol::kCount);
    } else {
      ClearGrid(grid);
      InitWaypointGrid(grid);
      // Only row 0 is left, so the file's rows start at row 1.
      grid.SetRowCount(1);
    }
    const int first = grid.RowCount();
    grid.SetRowCount(first + static_cast<int>(take));
    for (std::size_t i = 0; i < take; ++i) {
      const int row = first + static_cast<int>(i);
      SetWaypointRow(grid, row, parsed.rows[i]);
      // The number cell is the row index; RenumberGridRows rewrites it after any sort.
      grid.SetCell(wpcol::kNumber, row, std::to_string(row));
    }
    if (grid.RowCount() < 2) InitWaypointGrid(grid);  // never left without its empty row
    if (sortByName) SortGridByColumn(grid, wpcol::kName);
  }
  // Runs after the sort so the numbers follow the final row order.
  RenumberGridRows(grid);
  if (result.limitReached) prompter.Warn(kWaypointsLimitMessage);
  return result;
}

void RefuseLine(std::string_view what, std::size_t line, std::string_view reason) {
  throw FileError(std::string(what) + ", line " + std::to_string(line) + ": " +
                  std::string(reason));
}

std::string AltitudeFromField(std::string_view field) {
  const std::string trimmed = TrimBlanks(field);
  const bool negative = !trimmed.empty() && trimmed[0] == '-';
  double value = StrToFloatAnySep(KeepNumberChars(trimmed));
  // Nearest whole metre, a half to the even neighbour.
  double whole = std::floor(value);
  const double rest = value - whole;
  // Example: 12.5 floors to the even 12 and stays 12; 13.5 becomes 14; 12.6 becomes 13.
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (negative) whole = -whole;
  // The negated range test also refuses a NaN value.
  if (!(whole >= kMinFileAltitude && whole <= kMaxFileAltitude))
    throw ConversionError("the altitude " + Quoted(trimmed) + " is out of range");
  return std::to_string(static_cast<long>(whole));
}

std::string CoordinateCell(int kind, double magnitude) {
  const double limit = kind == kLatitude ? 90.0 : 180.0;
  if (!(magnitude >= 0.0 && magnitude <= limit))
    throw ConversionError(std::string(kind == kLatitude ? "the latitude " : "the longitude ") +
                          FormatGeneral(magnitude) + " is out of range");
  return FormatPattern("00.000000", magnitude);
}

void CheckListNotEmpty(const StringGrid& grid) {
  if (grid.ColCount() < wpcol::kCount || !HasWaypoints(grid))
    throw FileError(kEmptyWaypointListMessage);
}

namespace {

[[noreturn]] void RefuseRow(const StringGrid& grid, int row, const std::string& reason) {
  throw FileError("Waypoint " + std::to_string(row) + " (" + Quoted(grid.Cell(wpcol::kName, row)) +
                  "): " + reason);
}

double CheckedMagnitude(const StringGrid& grid, int row, int col, int kind) {
  const std::string& cell = grid.Cell(col, row);
  const char* what = kind == kLatitude ? "latitude" : "longitude";
  double value = 0.0;
  // RefuseRow never returns, so the error cases do not fall through to kValid.
  switch (ReadCoordinateCell(cell, kind, value)) {
    case CoordinateCellState::kNotANumber:
      RefuseRow(grid, row, std::string("the ") + what + " " + Quoted(cell) + " is not a number");
    case CoordinateCellState::kOutOfRange:
      RefuseRow(grid, row, std::string("the ") + what + " " + Quoted(cell) + " is out of range");
    case CoordinateCellState::kValid:
      break;
  }
  return value;
}

// A whole number as a file holds it: an optional "-" and digits, at most
// six characters in all.
bool IsFileWholeNumber(const std::string& text) {
  // Six characters admit -99999 and 999999, the ends of the file altitude range.
  return !text.empty() && text[0] != '+' && text.size() <= 6 && WholeNumberCell(text).has_value();
}

}  // namespace

// Cells are checked in the order lat, lon, hemispheres, altitude, and the first bad cell throws.
// Hemisphere letters must match exactly, with no trimming and no lower case.
CheckedWaypoint CheckWaypointRow(const StringGrid& grid, int row) {
  CheckedWaypoint w;
  w.lat = CheckedMagnitude(grid, row, wpcol::kLat, kLatitude);
  w.lon = CheckedMagnitude(grid, row, wpcol::kLon, kLongitude);
  w.latHemisphere = grid.Cell(wpcol::kLatHemisphere, row);
  w.lonHemisphere = grid.Cell(wpcol::kLonHemisphere, row);
  if (w.latHemisphere != "N" && w.latHemisphere != "S")
    RefuseRow(grid, row, "the latitude's hemisphere " + Quoted(w.latHemisphere) + " is not N or S");
  if (w.lonHemisphere != "E" && w.lonHemisphere != "W")
    RefuseRow(grid, row,
              "the longitude's hemisphere " + Quoted(w.lonHemisphere) + " is not E or W");
  w.altitude = TrimBlanks(grid.Cell(wpcol::kAlt, row));
  if (!IsFileWholeNumber(w.altitude))
    RefuseRow(grid, row, "the altitude " + Quoted(w.altitude) + " is not a whole number of metres");
  return w;
}

std::string NumberText(std::string_view cell) {
  std::string out;
  for (char c : cell)
    if (static_cast<unsigned char>(c) > 32) out += c;
  return out;
}

std::string OnOneLine(std::string_view cell) {
  std::string out(cell);
  // A CR LF pair becomes two blanks.
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return out;
}

}  // namespace sky
