/*
 * Translates between a route row's role cells and the editor's role choices, and builds the row
 * that an edited route point writes. RoutePointFieldsFromRow fills the editor from a row through
 * RouteRoleChoiceFromCells. StoreRoutePoint goes back: it passes the waypoint half through
 * StoreWaypointFields, and only when that accepts does it write the role with RouteRoleCellsFor,
 * unless the role equals what was shown.
 */
#include "data/RoutePointEntry.h"

#include <algorithm>

#include "data/CellNumbers.h"

namespace sky {

namespace {

// What the upload sends for an empty start cell.
constexpr int kUploadStartHour = 13;
constexpr int kUploadStartMinute = 0;
constexpr int kUploadGates = 1;
constexpr int kUploadGateInterval = 15;

// Reads a whole-number cell and clamps it into min..max; when WholeNumberCell yields nothing the
// fallback is used, clamped too. Clamping happens in long long before the cast, so a huge value
// cannot overflow int: "75" with 5..60 gives 60, and "abc" for the hour gives 13.
int CellOr(const std::string& cell, int fallback, int min, int max) {
  const std::optional<long long> v = WholeNumberCell(cell);
  if (!v) return std::clamp(fallback, min, max);
  return static_cast<int>(std::clamp<long long>(*v, min, max));
}

}  // namespace

RouteRoleChoice RouteRoleChoiceFromCells(const RouteRoleCells& cells) {
  RouteRoleChoice c;
  const std::string& code = cells.StartGoal;
  // "R" only marks the turnpoint as reverse; Type stays the turnpoint. Any code not listed, ""
  // included, leaves every field at its reset default.
  if (code == "R") {
    c.TurnpointType = 1;
  } else if (code == "E" || code == "X") {
    c.Type = kRouteStart;
    c.StartType = code == "E" ? 0 : 1;
    c.StartHour = CellOr(cells.StartHour, kUploadStartHour, 0, kMaxStartHour);
    c.StartMinute = CellOr(cells.StartMinute, kUploadStartMinute, 0, kMaxStartMinute);
    c.Gates = CellOr(cells.Gates, kUploadGates, kMinStartGates, kMaxStartGates);
    c.GateInterval =
        CellOr(cells.GateInterval, kUploadGateInterval, kMinGateInterval, kMaxGateInterval);
  } else if (code == "C" || code == "L") {
    c.Type = kRouteGoal;
    c.GoalType = code == "C" ? 0 : 1;
  }
  return c;
}

RouteRoleCells RouteRoleCellsFor(const RouteRoleChoice& choice, const RouteRoleCells& before) {
  // Starting from the old cells is what keeps columns 12 to 15 of a goal or turnpoint as they
  // were.
  RouteRoleCells cells = before;
  switch (choice.Type) {
    case kRouteStart:
      cells.StartGoal = choice.StartType == 0 ? "E" : "X";
      cells.StartHour = std::to_string(choice.StartHour);
      cells.StartMinute = std::to_string(choice.StartMinute);
      cells.Gates = std::to_string(choice.Gates);
      cells.GateInterval = std::to_string(choice.GateInterval);
      break;
    case kRouteGoal:
      cells.StartGoal = choice.GoalType == 0 ? "C" : "L";
      break;
    // Covers the turnpoint and also any Type value outside the three known ones.
    default:
      cells.StartGoal = choice.TurnpointType == 0 ? "" : "R";
      break;
  }
  return cells;
}

RoutePointFields RoutePointFieldsFromRow(const RouteRow& row, int coordFmt, int units) {
  RoutePointFields f;
  f.Point = WaypointFieldsFromRow(row.Point, coordFmt, units);
  // Only empty radius and near fields are filled, and only for units where DefaultRadiusNear gives
  // a pair (radius first, near second).
  if (const auto defaults = DefaultRadiusNear(units)) {
    if (f.Point.Radius.empty()) f.Point.Radius = std::to_string(defaults->first);
    if (f.Point.Near.empty()) f.Point.Near = std::to_string(defaults->second);
  }
  f.Role = RouteRoleChoiceFromCells(row.Role);
  return f;
}

RoutePointEntry StoreRoutePoint(const RoutePointFields& entered, int coordFmt, int units,
                                const std::optional<RoutePointOrigin>& origin) {
  std::optional<WaypointOrigin> point;
  // The origin's waypoint half goes along so that waypoint fields left as shown keep their exact
  // cells.
  if (origin) point = WaypointOrigin{origin->Row.Point, origin->Shown.Point};
  const WaypointEntry stored = StoreWaypointFields(entered.Point, coordFmt, units, point);
  RoutePointEntry e;
  e.Message = stored.Message;
  e.Field = stored.Field;
  // On a refusal Row stays default-built; only Message and Field carry information.
  if (!stored.Accepted) return e;
  e.Row.Point = stored.Row;
  const RouteRoleCells before = origin ? origin->Row.Role : RouteRoleCells{};
  // The choice is compared with the shown choice, not rebuilt from the cells, so an untouched role
  // keeps odd cells verbatim: an hour cell "007" stays "007" instead of being rewritten as "7".
  e.Row.Role = origin && entered.Role == origin->Shown.Role
                   ? before
                   : RouteRoleCellsFor(entered.Role, before);
  e.Accepted = true;
  return e;
}

}  // namespace sky
