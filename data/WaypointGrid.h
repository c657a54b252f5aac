#pragma once
// The layout of the waypoint list grid: the fixed number column, then name,
// unsigned latitude and its hemisphere letter, unsigned longitude and its
// letter, altitude (whole metres), comment, kind text, radius and near
// distance. An empty list is the title row plus one empty data row.
#include "data/StringGrid.h"

namespace sky {

namespace wpcol {
constexpr int kNumber = 0;
constexpr int kName = 1;
constexpr int kLat = 2;
constexpr int kLatHemisphere = 3;
constexpr int kLon = 4;
constexpr int kLonHemisphere = 5;
constexpr int kAlt = 6;
constexpr int kComment = 7;
constexpr int kKind = 8;
constexpr int kRadius = 9;
constexpr int kNear = 10;
constexpr int kCount = 11;
}  // namespace wpcol

// The instrument's two pages hold at most this many waypoints.
constexpr int kMaxWaypoints = 186;

// What the program shows for a list that would hold more than kMaxWaypoints
// waypoints, and for a list without any waypoint.
inline constexpr const char* kWaypointsLimitMessage = "Waypoints limit reached. 186 Allowed.";
inline constexpr const char* kEmptyWaypointListMessage = "The selected waypoints list is empty.";

// Sets the grid up as an empty waypoint list: the eleven columns with their
// titles, RowCount 2 (titles and one empty data row).
void InitWaypointGrid(StringGrid& grid);

// Removes every row and column of the grid.
void ClearGrid(StringGrid& grid);

// True when the list holds at least one waypoint: more than one data row, or
// one data row with a name.
bool HasWaypoints(const StringGrid& grid);

}  // namespace sky
