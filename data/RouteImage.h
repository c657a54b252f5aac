#pragma once
// A route slot as the instrument keeps it: one 4096-byte flash page holding
//   0   PointCount  uint8, the number of points written
//   1   RouteName   16 characters, blank-padded; sixteen 0xFF bytes (an
//                   erased page) mean no name
//   17  the points, one 44-byte waypoint record each (WaypointRecord.h)
//       with the route fields filled, in route order
// A page holds 92 points (17 + 92 x 44 = 4065 bytes). The route ends at the
// first record whose name begins with three 0xFF bytes, or where the page's
// bytes end; the point count is written but not relied on when reading.
//
// Building the image from the route grid checks every row first, so a route
// that cannot be stored is refused before any connection; decoding a
// downloaded page replaces the grid's rows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/MemoryStream.h"
#include "data/StringGrid.h"
#include "data/WaypointRecord.h"

namespace sky {

inline constexpr std::size_t kRouteNameSize = 16;
inline constexpr std::size_t kRouteHeaderSize = 1 + kRouteNameSize;
inline constexpr int kMaxRoutePoints = 92;
inline constexpr std::string_view kRoutePointsLimitMessage =
    "Route points limit reached. 92 Allowed.";

// The header's 17 bytes at the stream's position: the point count, then the
// name's first 16 characters padded with blanks to 16.
void WriteRouteHeader(std::uint8_t pointCount, std::string_view name, MemoryStream& stream);

struct RouteHeader {
  std::uint8_t PointCount = 0;
  std::string Name;  // as stored (trailing blanks kept); empty for an erased name
};

// Reads the header at the stream's position. A stream that ends early gives
// what it holds: no byte, a point count of 0; fewer than 16 name bytes, the
// bytes present (empty when they are all 0xFF).
RouteHeader ReadRouteHeader(MemoryStream& stream);

// The record of one data row of the route grid: the name, the position
// (RoutePointPosition), the altitude as a whole number from -32768 to 32767,
// the symbol text, the comment's first 16 characters; radius and near
// distance as whole numbers from 0 to 65535, or 400 and 100 when their cells
// are empty; the point type: the start/goal cell when it is exactly a blank,
// "E", "X" or "L", else a blank (so "R" and "C" go as a blank); start hour,
// start minute, gates and gate interval as whole numbers from 0 to 255, or
// 13, 0, 1 and 15 when their cells are empty. Returns the empty text when the
// row can be stored, else a warning naming the row and the cell.
std::string RouteRowRecord(const StringGrid& grid, int row, WaypointRecord& record);

// The image of one upload, or why the route cannot be uploaded.
struct RouteImage {
  MemoryStream Image;   // header and records, rewound
  std::string Refusal;  // empty when the image can be uploaded, else the warning to show
  bool Ok() const { return Refusal.empty(); }
};

// The header (point count = data rows, the route name) and one record per
// data row. A route without a named point is refused with kRouteListEmpty,
// one of more than 92 points with kRoutePointsLimitMessage, a row that cannot
// be stored with its RouteRowRecord warning.
RouteImage BuildRouteImage(const StringGrid& grid, std::string_view routeName);

// Replaces the grid's rows, inside one update bracket, with the route of a
// page read from the stream's position: the header, then up to 92 whole
// records, ending at a record whose name begins with three 0xFF bytes. Each
// row shows the name and comment as stored, the unsigned coordinates with
// "00.000000" and the letters "N" (above 0, else "S") and "E" (above 0, else
// "W"), the altitude, symbol text, radius and near distance; a start ("E" or
// "X") its letter, hour, minute, gates and interval; a goal line "L" alone;
// every other point type empty start/goal cells. Without any point the grid
// is the empty route and the name is empty. Returns the route's name.
std::string DecodeRoutePage(MemoryStream& page, StringGrid& grid);

}  // namespace sky
