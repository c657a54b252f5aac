#pragma once
// The layout of the route grid: one row per route point, in route order. The
// columns 1 to 10 are those of the waypoint grid (name, unsigned latitude
// and its letter, unsigned longitude and its letter, altitude, comment,
// symbol text, radius, near distance); the route adds the start/goal code
// and, for a start, its hour, minute, number of gates and minutes between
// gates. The route's name is no cell: it travels beside the grid.
//
// An initialised empty route is the title row and one empty data row; a
// cleared grid has no rows and no columns (InitRouteGrid sets it up again).
#include <string>
#include <string_view>

#include "data/StringGrid.h"
#include "data/WaypointGrid.h"

namespace sky {

namespace rtcol {
constexpr int kNumber = 0;
constexpr int kName = 1;
constexpr int kLat = 2;
constexpr int kLatHemisphere = 3;
constexpr int kLon = 4;
constexpr int kLonHemisphere = 5;
constexpr int kAlt = 6;
constexpr int kComment = 7;
constexpr int kSymbol = 8;
constexpr int kRadius = 9;
constexpr int kNear = 10;
constexpr int kStartGoal = 11;  // "", "R", "E", "X", "C" or "L"
constexpr int kStartHour = 12;
constexpr int kStartMinute = 13;
constexpr int kGates = 14;
constexpr int kGateInterval = 15;
constexpr int kCount = 16;
}  // namespace rtcol

static_assert(rtcol::kName == wpcol::kName && rtcol::kLat == wpcol::kLat &&
                  rtcol::kLatHemisphere == wpcol::kLatHemisphere && rtcol::kLon == wpcol::kLon &&
                  rtcol::kLonHemisphere == wpcol::kLonHemisphere && rtcol::kAlt == wpcol::kAlt &&
                  rtcol::kComment == wpcol::kComment && rtcol::kSymbol == wpcol::kKind &&
                  rtcol::kRadius == wpcol::kRadius && rtcol::kNear == wpcol::kNear,
              "a route row begins with the cells of a waypoint row");

// What a route point without radius or near distance (a point read from a
// CompeGPS file) is drawn and uploaded with, in metres.
inline constexpr int kDefaultRouteRadius = 400;
inline constexpr int kDefaultRouteNear = 100;

// The program's own texts.
inline constexpr std::string_view kRouteListEmpty = "The selected route list is empty.";

// Sets the grid up as an empty route: the sixteen columns with their titles,
// the title row and one empty data row.
void InitRouteGrid(StringGrid& grid);

// Removes every row and every column.
void ClearRouteGrid(StringGrid& grid);

// True when the route holds a point worth keeping: a data row with a name.
bool HasRoutePoints(const StringGrid& grid);

// A refusal naming a route point: Route point <row> "<name>": the <what>
// "<cell>" is not <expected>.
std::string RoutePointProblem(const StringGrid& grid, int row, std::string_view what, int col,
                              std::string_view expected);

// Signed degrees, north and east positive.
struct RoutePosition {
  double Lat = 0;
  double Lon = 0;
};

// The position of a data row: the unsigned numbers of columns 2 (0 to 90) and
// 4 (0 to 180), negated when column 3 holds "S" and column 5 "W"; the letters
// must be "N" or "S" and "E" or "W". Returns the empty text, or the problem
// (RoutePointProblem) without changing `position`.
std::string RoutePointPosition(const StringGrid& grid, int row, RoutePosition& position);

// The sum of the great-circle distances between consecutive data rows, in
// kilometres; 0 for a grid of two rows or fewer. Throws ConversionError with
// the problem of the first row whose position cannot be read.
double RouteLengthKm(const StringGrid& grid);

}  // namespace sky
