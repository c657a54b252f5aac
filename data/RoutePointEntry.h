#pragma once
// The route point editor's fields and the route row behind them: the
// waypoint fields (WaypointEntry.h) and the point's role in the task - a
// turnpoint (normal or reverse), a start (on entering or on exiting the
// cylinder, with its start time, number of gates and minutes between gates)
// or a goal (cylinder or line) - and how they become the row's cells.
//
// As in the waypoint editor, whatever the pilot left as it was shown keeps
// the row's cells exactly; a role left as shown keeps columns 11 to 15.
#include <optional>
#include <string>

#include "data/RouteRow.h"
#include "data/WaypointEntry.h"

namespace sky {

// The point types of the editor's "Type" choice, in item order.
inline constexpr int kRouteTurnpoint = 0;
inline constexpr int kRouteStart = 1;
inline constexpr int kRouteGoal = 2;

// The limits of the start spin boxes.
inline constexpr int kMaxStartHour = 24;
inline constexpr int kMaxStartMinute = 59;
inline constexpr int kMinStartGates = 1;
inline constexpr int kMaxStartGates = 10;
inline constexpr int kMinGateInterval = 5;
inline constexpr int kMaxGateInterval = 60;

// What the role choices of the editor hold; the defaults are those of a
// reset editor.
struct RouteRoleChoice {
  int Type = kRouteTurnpoint;
  int TurnpointType = 0;  // 0 "Normal", 1 "Reverse"
  int StartType = 0;      // 0 "On Enter", 1 "On Exit"
  int GoalType = 0;       // 0 "Cylinder", 1 "Line"
  int StartHour = 0;
  int StartMinute = 0;
  int Gates = 1;
  int GateInterval = 5;

  bool operator==(const RouteRoleChoice&) const = default;
};

// What the editor shows for role cells: "" a normal turnpoint, "R" a reverse
// one; "E" and "X" a start on entering and on exiting with the hour, minute,
// gates and interval of columns 12 to 15 (whole numbers, brought within the
// spin boxes' limits; an empty or unreadable cell shows what the upload
// sends for it: 13, 0, 1 and 15); "C" and "L" a goal cylinder and a goal
// line. Any other code shows a reset editor.
RouteRoleChoice RouteRoleChoiceFromCells(const RouteRoleCells& cells);

// The role cells that a choice writes over `before`: the code of column 11
// ("", "R", "E", "X", "C" or "L"); for a start also the hour, minute, gates
// and interval as decimal numbers; columns 12 to 15 of any other point are
// left as they were.
RouteRoleCells RouteRoleCellsFor(const RouteRoleChoice& choice, const RouteRoleCells& before);

// Everything the editor holds.
struct RoutePointFields {
  WaypointFields Point;
  RouteRoleChoice Role;

  bool operator==(const RoutePointFields&) const = default;
};

// What the editor shows for a route row: the waypoint fields as the
// waypoint editor shows them, a radius and near distance that are no number
// (a point read from a CompeGPS file has none) as the default 400 m and
// 100 m (1312 ft and 328 ft; left empty for any other unit), and the role.
RoutePointFields RoutePointFieldsFromRow(const RouteRow& row, int coordFmt, int units);

// The row the editor was filled from, and its fields as the editor showed
// them (after its controls took them).
struct RoutePointOrigin {
  RouteRow Row;
  RoutePointFields Shown;
};

struct RoutePointEntry {
  bool Accepted = false;
  std::string Message;                        // the warning of a refusal
  WaypointField Field = WaypointField::None;  // where the refusal points
  RouteRow Row;                               // the cells to write, when accepted
};

// Checks and converts the waypoint fields as StoreWaypointFields does (the
// same refusals), then the role: left as shown, the origin's role cells;
// else RouteRoleCellsFor over the origin's cells (over empty cells without
// an origin).
RoutePointEntry StoreRoutePoint(const RoutePointFields& entered, int coordFmt, int units,
                                const std::optional<RoutePointOrigin>& origin = std::nullopt);

}  // namespace sky
