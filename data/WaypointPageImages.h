#pragma once
// A waypoint list as the instrument keeps it: two flash page images of at
// most 93 records each, records 1 to 93 on the first page and 94 to 186 on
// the second. Building the images from the waypoint grid checks every row
// first, so a list that cannot be stored is refused before any connection;
// decoding two downloaded pages replaces the grid's rows.
#include <string>
#include <string_view>
#include <vector>

#include "data/MemoryStream.h"
#include "data/StringGrid.h"
#include "data/WaypointGrid.h"
#include "data/WaypointRecord.h"

namespace sky {

// The two page images of one upload, or why the list cannot be uploaded.
struct WaypointPageImages {
  MemoryStream First;   // records 1 to 93
  MemoryStream Second;  // records 94 to 186; empty for a list of up to 93
  std::string Refusal;  // empty when the images can be uploaded, else the warning to show
  bool Ok() const { return Refusal.empty(); }
};

// The record of one data row of the waypoint grid: the name, the latitude
// (negated when its letter is exactly "S") and longitude (negated for
// exactly "W") of unsigned numbers up to 90 and 180, the altitude as a whole
// number from -32768 to 32767, the kind text, the comment's first 16
// characters, radius and near distance as whole numbers from 0 to 65535, and
// the route fields of a waypoint list. Returns the empty text when the row
// can be stored, else a warning naming the row and the cell.
std::string WaypointRowRecord(const StringGrid& grid, int row, WaypointRecord& record);

// Records 1 to 93 into the first image, the rest into the second. More than
// 186 records are refused with kWaypointsLimitMessage, none with
// kEmptyWaypointListMessage.
WaypointPageImages WaypointListImages(const std::vector<WaypointRecord>& records);

// The user upload: every data row of the grid, in grid order.
WaypointPageImages UserUploadImages(const StringGrid& grid);

// The competition upload: the data rows except those named exactly "COMPID"
// or "CIVLID" (ID records brought in by a download), then the record of the
// competition ID and that of the CIVL ID, each only when it is not
// "000000". The ID records follow the waypoints in list order, so neither
// page holds more than 93 records. IDs must be 1 to 6 decimal digits
// (refused with the ID dialog's message otherwise).
WaypointPageImages CompetitionUploadImages(const StringGrid& grid, std::string_view competitionId,
                                           std::string_view civlId);

// Replaces the grid's rows, inside one update bracket, with the records of
// the two pages read from their positions: up to 93 whole records from each,
// a stream ending at a record whose name begins with three 0xFF bytes. Each
// row shows the name and comment as stored, the unsigned coordinates with
// "00.000000" and the letters "N" (above 0, else "S") and "E" (above 0, else
// "W"), the altitude, kind text, radius and near distance. Without any
// record the grid keeps only its title row.
void DecodeWaypointPages(StringGrid& grid, MemoryStream& first, MemoryStream& second);

}  // namespace sky
