/*
 * Builds the instrument's two waypoint page images from the grid and reads them back into it.
 * RowRecords counts the rows to be stored, refuses an empty list or one over kMaxWaypoints, and
 * then converts each row through WaypointRowRecord, stopping at the first bad row.
 * WaypointListImages writes the first kRecordsPerPage records into the first stream and the rest
 * into the second, then rewinds both. The competition upload appends ID records after the grid's
 * rows, dropping grid rows named like them. DecodeWaypointPages refills a fresh grid from the two
 * streams.
 */
#include "data/WaypointPageImages.h"

#include <cmath>
#include <optional>

#include "data/CellNumbers.h"
#include "data/CompetitionIds.h"
#include "data/Coordinates.h"
#include "data/NumberFormat.h"
#include "data/ShownText.h"
#include "data/TextHelpers.h"
#include "data/WaypointGrid.h"

namespace sky {
namespace {

// An unsigned coordinate from 0 to 90 (a latitude) or 180.
std::optional<double> Coordinate(std::string_view cell, int kind) {
  double value = 0;
  // A non-number and an out-of-range value both give none; the caller's message covers both cases.
  if (ReadCoordinateCell(cell, kind, value) != CoordinateCellState::kValid) return std::nullopt;
  return value;
}

std::string RowProblem(const StringGrid& grid, int row, const std::string& what, int col,
                       const std::string& expected) {
  // Names the row index, the name without trailing blanks and the raw cell text, both passed
  // through Quoted.
  return "Waypoint " + std::to_string(row) + " " +
         Quoted(TrimTrailingBlanks(grid.Cell(wpcol::kName, row))) + ": the " + what + " " +
         Quoted(grid.Cell(col, row)) + " is not " + expected + ".";
}

std::string Decimal(long long value) { return std::to_string(value); }

// The records of the data rows whose names `skip` does not refuse, every row
// checked; fills `refusal` instead when the list cannot be stored.
std::vector<WaypointRecord> RowRecords(const StringGrid& grid, std::size_t extra,
                                       bool (*skip)(const std::string&), std::string& refusal) {
  std::vector<WaypointRecord> records;
  // Tested before skip is applied, so a grid whose only named rows carry ID names passes here and
  // can yield zero records.
  if (!HasWaypoints(grid)) {
    refusal = kEmptyWaypointListMessage;
    return records;
  }
  // extra counts the records the caller will append, so the limit includes them: 185 rows plus 2
  // IDs makes 187 and is refused.
  std::size_t kept = extra;
  for (int r = 1; r < grid.RowCount(); ++r)
    if (!skip(grid.Cell(wpcol::kName, r))) ++kept;
  if (kept > static_cast<std::size_t>(kMaxWaypoints)) {
    refusal = kWaypointsLimitMessage;
    return records;
  }
  for (int r = 1; r < grid.RowCount(); ++r) {
    // Skips exactly the rows the counting loop skipped, so kept equals the records built plus
    // extra.
    if (skip(grid.Cell(wpcol::kName, r))) continue;
    WaypointRecord record;
    refusal = WaypointRowRecord(grid, r, record);
    // The first bad row empties the result, with refusal holding that row's problem.
    if (!refusal.empty()) return {};
    records.push_back(std::move(record));
  }
  return records;
}

bool KeepEveryRow(const std::string&) { return false; }

bool IsIdRecordName(const std::string& name) {
  return name == kCompIdRecordName || name == kCivlIdRecordName;
}

}  // namespace

std::string WaypointRowRecord(const StringGrid& grid, int row, WaypointRecord& record) {
  // Reset first, so a refusal leaves the record default. The checks run latitude, longitude,
  // altitude, radius, then near; the first failure gives the message.
  record = WaypointRecord();
  const auto lat = Coordinate(grid.Cell(wpcol::kLat, row), kLatitude);
  if (!lat) return RowProblem(grid, row, "latitude", wpcol::kLat, "a number from 0 to 90");
  const auto lon = Coordinate(grid.Cell(wpcol::kLon, row), kLongitude);
  if (!lon) return RowProblem(grid, row, "longitude", wpcol::kLon, "a number from 0 to 180");
  const auto alt = WholeNumberCell(grid.Cell(wpcol::kAlt, row));
  if (!alt || *alt < -32768 || *alt > 32767)
    return RowProblem(grid, row, "altitude", wpcol::kAlt,
                      "a whole number of metres from -32768 to 32767");
  const auto radius = WholeNumberCell(grid.Cell(wpcol::kRadius, row));
  if (!radius || *radius < 0 || *radius > 65535)
    return RowProblem(grid, row, "radius", wpcol::kRadius,
                      "a whole number of metres from 0 to 65535");
  const auto near = WholeNumberCell(grid.Cell(wpcol::kNear, row));
  if (!near || *near < 0 || *near > 65535)
    return RowProblem(grid, row, "near distance", wpcol::kNear,
                      "a whole number of metres from 0 to 65535");

  record.Name = grid.Cell(wpcol::kName, row);
  // Any hemisphere text other than "S" (or "W" below), an empty cell included, gives a positive
  // value.
  record.Lat = grid.Cell(wpcol::kLatHemisphere, row) == "S" ? -*lat : *lat;
  record.Lon = grid.Cell(wpcol::kLonHemisphere, row) == "W" ? -*lon : *lon;
  // These casts are lossless, because the range checks above keep the altitude within int16_t and
  // the radius and near distance within uint16_t.
  record.Alt = static_cast<std::int16_t>(*alt);
  record.Kind = grid.Cell(wpcol::kKind, row);
  // The name and kind are taken as the cells hold them; only the comment is cut here, to
  // kWaypointCommentSize bytes.
  record.Comment = grid.Cell(wpcol::kComment, row).substr(0, kWaypointCommentSize);
  record.Radius = static_cast<std::uint16_t>(*radius);
  record.Near = static_cast<std::uint16_t>(*near);
  return {};
}

WaypointPageImages WaypointListImages(const std::vector<WaypointRecord>& records) {
  WaypointPageImages images;
  if (records.empty()) {
    images.Refusal = kEmptyWaypointListMessage;
    return images;
  }
  // There are two pages of kRecordsPerPage records each; record i goes to the first page while i <
  // kRecordsPerPage.
  if (records.size() > static_cast<std::size_t>(2 * kRecordsPerPage)) {
    images.Refusal = kWaypointsLimitMessage;
    return images;
  }
  for (std::size_t i = 0; i < records.size(); ++i)
    WriteWaypointRecord(records[i], i < kRecordsPerPage ? images.First : images.Second);
  // Rewound so that readers start at each page's first record.
  images.First.Rewind();
  images.Second.Rewind();
  return images;
}

WaypointPageImages UserUploadImages(const StringGrid& grid) {
  std::string refusal;
  // KeepEveryRow skips nothing, so every data row must convert.
  const auto records = RowRecords(grid, 0, KeepEveryRow, refusal);
  if (!refusal.empty()) {
    WaypointPageImages images;
    images.Refusal = refusal;
    return images;
  }
  return WaypointListImages(records);
}

WaypointPageImages CompetitionUploadImages(const StringGrid& grid, std::string_view competitionId,
                                           std::string_view civlId) {
  WaypointPageImages images;
  // Checked before the IDs, so an empty list is reported ahead of any ID problem.
  if (!HasWaypoints(grid)) {
    images.Refusal = kEmptyWaypointListMessage;
    return images;
  }
  images.Refusal = CompetitionIdsProblem(competitionId, civlId);
  if (!images.Refusal.empty()) return images;
  std::vector<WaypointRecord> ids;
  // An ID that pads to kNoCompetitionId adds no record.
  if (PadCompetitionId(competitionId) != kNoCompetitionId)
    ids.push_back(CompetitionIdRecord(kCompIdRecordName, competitionId));
  if (PadCompetitionId(civlId) != kNoCompetitionId)
    ids.push_back(CompetitionIdRecord(kCivlIdRecordName, civlId));

  // Grid rows named like an ID record are dropped, so the appended ID records are not doubled.
  auto records = RowRecords(grid, ids.size(), IsIdRecordName, images.Refusal);
  if (!images.Refusal.empty()) return images;
  records.insert(records.end(), ids.begin(), ids.end());
  return WaypointListImages(records);
}

void DecodeWaypointPages(StringGrid& grid, MemoryStream& first, MemoryStream& second) {
  GridUpdate update(grid);
  // ClearGrid followed by InitWaypointGrid leaves the title row and one empty row; records are
  // inserted before that empty row, which is removed at the end.
  ClearGrid(grid);
  InitWaypointGrid(grid);
  for (MemoryStream* stream : {&first, &second}) {
    for (int n = 0;
         n < kRecordsPerPage && stream->Position() + kWaypointRecordSize <= stream->Size(); ++n) {
      const WaypointRecord record = ReadWaypointRecord(*stream);
      if (IsEndOfListName(record.Name)) break;
      // The record fills a new row before the always-empty last row.
      const int row = grid.RowCount() - 1;
      grid.InsertRow(row);
      // The number column gets the row index, which counts from 1 after the title row.
      grid.SetCell(wpcol::kNumber, row, Decimal(row));
      grid.SetCell(wpcol::kName, row, record.Name);
      grid.SetCell(wpcol::kLat, row, FormatPattern("00.000000", std::fabs(record.Lat)));
      // A value of exactly 0 gets "S" (and "W" below), since only a positive value gives "N" or
      // "E".
      grid.SetCell(wpcol::kLatHemisphere, row, record.Lat > 0 ? "N" : "S");
      grid.SetCell(wpcol::kLon, row, FormatPattern("00.000000", std::fabs(record.Lon)));
      grid.SetCell(wpcol::kLonHemisphere, row, record.Lon > 0 ? "E" : "W");
      grid.SetCell(wpcol::kAlt, row, Decimal(record.Alt));
      grid.SetCell(wpcol::kComment, row, record.Comment);
      grid.SetCell(wpcol::kKind, row, record.Kind);
      grid.SetCell(wpcol::kRadius, row, Decimal(record.Radius));
      grid.SetCell(wpcol::kNear, row, Decimal(record.Near));
    }
  }
  // Removes InitWaypointGrid's empty row: a decoded list keeps no trailing empty row, and with no
  // records only the title row remains.
  grid.RemoveRow(grid.RowCount() - 1);
}

}  // namespace sky
