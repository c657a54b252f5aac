/*
 * Converts between the route grid and the byte image of one route flash page. BuildRouteImage
 * checks the point count, then turns each data row into a WaypointRecord through RouteRowRecord
 * and writes the header and records, clearing the stream at the first refusal. DecodeRoutePage
 * does the reverse: it rebuilds the grid as the empty route and inserts one row per stored record
 * before the trailing empty row, which it then removes.
 */
#include "data/RouteImage.h"

#include <optional>

#include "data/CellNumbers.h"
#include "data/RouteGrid.h"
#include "data/TextHelpers.h"
#include "data/WaypointRecordRow.h"

namespace sky {
namespace {

// A number cell of a route row: its default when the cell is empty, else a
// whole number from 0 to max; none when the cell holds anything else.
std::optional<long long> CellOrDefault(const StringGrid& grid, int row, int col, long long fallback,
                                       long long max) {
  const std::string& cell = grid.Cell(col, row);
  // A cell of blanks only counts as empty and takes the default; anything else must pass
  // WholeNumberCellIn's range.
  if (TrimBlanks(cell).empty()) return fallback;
  return WholeNumberCellIn(cell, 0, max);
}

bool IsSentPointType(const std::string& cell) {
  // Only these four exact texts are stored; "R", "C", an empty cell and any other text go as a
  // blank.
  return cell == " " || cell == "E" || cell == "X" || cell == "L";
}

// The cells of a decoded record in its row.
void FillRow(StringGrid& grid, int row, const WaypointRecord& record) {
  SetRecordCells(grid, row, record);
  // Hour, minute, gates and interval belong only to a start; a goal line gets its letter alone.
  if (record.PointType == 'E' || record.PointType == 'X') {
    grid.SetCell(rtcol::kStartGoal, row, std::string(1, static_cast<char>(record.PointType)));
    grid.SetCell(rtcol::kStartHour, row, std::to_string(record.StartHour));
    grid.SetCell(rtcol::kStartMinute, row, std::to_string(record.StartMinute));
    grid.SetCell(rtcol::kGates, row, std::to_string(record.Gates));
    grid.SetCell(rtcol::kGateInterval, row, std::to_string(record.GateInterval));
  } else if (record.PointType == 'L') {
    grid.SetCell(rtcol::kStartGoal, row, "L");
  }
}

}  // namespace

void WriteRouteHeader(std::uint8_t pointCount, std::string_view name, MemoryStream& stream) {
  stream.WriteByte(pointCount);
  std::string fixed(name.substr(0, kRouteNameSize));
  // Cuts the name to 16 characters and pads it with blanks, so the header is always 17 bytes.
  fixed.resize(kRouteNameSize, ' ');
  stream.Write(fixed);
}

RouteHeader ReadRouteHeader(MemoryStream& stream) {
  RouteHeader header;
  if (stream.AtEnd()) return header;
  header.PointCount = stream.ReadByte();
  header.Name.resize(kRouteNameSize);
  // Shrinks the name to the bytes actually read, so a page that ends early gives a shorter name.
  header.Name.resize(stream.Read(header.Name.data(), kRouteNameSize));
  // A name made only of 0xFF bytes, an erased one, becomes empty; an empty read also stays empty.
  if (header.Name.find_first_not_of('\xFF') == std::string::npos) header.Name.clear();
  return header;
}

std::string RouteRowRecord(const StringGrid& grid, int row, WaypointRecord& record) {
  // The record is reset first, so the start fields' defaults are those of a fresh WaypointRecord.
  record = WaypointRecord();
  RoutePosition position;
  std::string problem = RoutePointPosition(grid, row, position);
  if (!problem.empty()) return problem;
  const auto alt = WholeNumberCellIn(grid.Cell(rtcol::kAlt, row), -32768, 32767);
  if (!alt)
    return RoutePointProblem(grid, row, "altitude", rtcol::kAlt,
                             "a whole number of metres from -32768 to 32767");
  const auto radius = CellOrDefault(grid, row, rtcol::kRadius, kDefaultRouteRadius, 65535);
  if (!radius)
    return RoutePointProblem(grid, row, "radius", rtcol::kRadius,
                             "a whole number of metres from 0 to 65535");
  const auto near = CellOrDefault(grid, row, rtcol::kNear, kDefaultRouteNear, 65535);
  if (!near)
    return RoutePointProblem(grid, row, "near distance", rtcol::kNear,
                             "a whole number of metres from 0 to 65535");
  struct StartField {
    int col;
    const char* what;
    std::uint8_t WaypointRecord::*field;
  };
  static const StartField kStartFields[] = {
      {rtcol::kStartHour, "start hour", &WaypointRecord::StartHour},
      {rtcol::kStartMinute, "start minute", &WaypointRecord::StartMinute},
      {rtcol::kGates, "number of gates", &WaypointRecord::Gates},
      {rtcol::kGateInterval, "gate interval", &WaypointRecord::GateInterval},
  };
  for (const StartField& f : kStartFields) {
    // The member pointer reads the reset record's value as the default and writes the checked
    // value back, one entry per start cell.
    const auto value = CellOrDefault(grid, row, f.col, record.*f.field, 255);
    if (!value) return RoutePointProblem(grid, row, f.what, f.col, "a whole number from 0 to 255");
    record.*f.field = static_cast<std::uint8_t>(*value);
  }

  record.Name = grid.Cell(rtcol::kName, row);
  record.Lat = position.Lat;
  record.Lon = position.Lon;
  record.Alt = static_cast<std::int16_t>(*alt);
  record.Kind = grid.Cell(rtcol::kSymbol, row);
  record.Comment = grid.Cell(rtcol::kComment, row).substr(0, kWaypointCommentSize);
  record.Radius = static_cast<std::uint16_t>(*radius);
  record.Near = static_cast<std::uint16_t>(*near);
  const std::string& type = grid.Cell(rtcol::kStartGoal, row);
  record.PointType = static_cast<std::uint8_t>(IsSentPointType(type) ? type[0] : ' ');
  return {};
}

RouteImage BuildRouteImage(const StringGrid& grid, std::string_view routeName) {
  RouteImage image;
  if (!HasRoutePoints(grid)) {
    image.Refusal = kRouteListEmpty;
    return image;
  }
  // Every row after the titles counts, named or not; the cast below is exact because at most 92
  // points get past the limit check.
  const int points = grid.RowCount() - 1;
  if (points > kMaxRoutePoints) {
    image.Refusal = kRoutePointsLimitMessage;
    return image;
  }
  WriteRouteHeader(static_cast<std::uint8_t>(points), routeName, image.Image);
  for (int r = 1; r <= points; ++r) {
    WaypointRecord record;
    image.Refusal = RouteRowRecord(grid, r, record);
    if (!image.Ok()) {
      // A refused route leaves no partial image.
      image.Image.Clear();
      return image;
    }
    WriteWaypointRecord(record, image.Image);
  }
  image.Image.Rewind();
  return image;
}

std::string DecodeRoutePage(MemoryStream& page, StringGrid& grid) {
  GridUpdate update(grid);
  ClearRouteGrid(grid);
  InitRouteGrid(grid);
  std::string name = ReadRouteHeader(page).Name;
  int points = 0;
  // Stops after 92 points or when fewer than one record's bytes remain, so only whole records are
  // read.
  while (points < kMaxRoutePoints && page.Position() + kWaypointRecordSize <= page.Size()) {
    const WaypointRecord record = ReadWaypointRecord(page);
    if (IsEndOfListName(record.Name)) break;
    // The record fills a new row before the always-empty last row.
    const int row = grid.RowCount() - 1;
    grid.InsertRow(row);
    FillRow(grid, row, record);
    ++points;
  }
  if (points == 0) return {};
  // With two records the rows are the titles, two points and the empty row, and removing the last
  // leaves three. With no record nothing is removed and the name is dropped, leaving the empty
  // route.
  grid.RemoveRow(grid.RowCount() - 1);
  return name;
}

}  // namespace sky
