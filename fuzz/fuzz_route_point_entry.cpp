// The route point editor's conversions on arbitrary rows, typed texts and
// role choices: a row from any file is shown, some fields and the role are
// changed, and the entry is stored. Input: a byte for the coordinate format,
// one for the unit, eight bytes of role choices (type, turnpoint, start and
// goal options, hour, minute, gates, interval; 255 leaves one as shown), then
// texts separated by NUL: fifteen row cells, then up to fourteen fields ("="
// leaves a field as shown).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/RoutePointEntry.h"
#include "data/TextHelpers.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string*> FieldList(sky::WaypointFields& f) {
  return {&f.Name,    &f.Lat.Deg,  &f.Lat.Min, &f.Lat.Sec, &f.Lat.Hemi, &f.Lon.Deg, &f.Lon.Min,
          &f.Lon.Sec, &f.Lon.Hemi, &f.Alt,     &f.Kind,    &f.Radius,   &f.Near,    &f.Comment};
}

std::vector<int*> ChoiceList(sky::RouteRoleChoice& c) {
  return {&c.Type,      &c.TurnpointType, &c.StartType, &c.GoalType,
          &c.StartHour, &c.StartMinute,   &c.Gates,     &c.GateInterval};
}

// The role a shown row gives always lies within the editor's choices.
void CheckChoice(const sky::RouteRoleChoice& c) {
  Check(c.Type >= sky::kRouteTurnpoint && c.Type <= sky::kRouteGoal);
  Check(c.TurnpointType == 0 || c.TurnpointType == 1);
  Check(c.StartType == 0 || c.StartType == 1);
  Check(c.GoalType == 0 || c.GoalType == 1);
  Check(c.StartHour >= 0 && c.StartHour <= sky::kMaxStartHour);
  Check(c.StartMinute >= 0 && c.StartMinute <= sky::kMaxStartMinute);
  Check(c.Gates >= sky::kMinStartGates && c.Gates <= sky::kMaxStartGates);
  Check(c.GateInterval >= sky::kMinGateInterval && c.GateInterval <= sky::kMaxGateInterval);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  const int fmt = data[0] % 4;
  const int units = data[1] % 3;
  std::vector<std::string> texts(1);
  for (std::size_t i = 10; i < size; ++i) {
    if (data[i] == 0)
      texts.emplace_back();
    else
      texts.back() += static_cast<char>(data[i]);
  }
  texts.resize(29);
  const sky::RouteRow row{{texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6],
                           texts[7], texts[8], texts[9]},
                          {texts[10], texts[11], texts[12], texts[13], texts[14]}};

  const sky::RoutePointFields shown = sky::RoutePointFieldsFromRow(row, fmt, units);
  CheckChoice(shown.Role);
  sky::RoutePointFields entered = shown;
  const std::vector<std::string*> fields = FieldList(entered.Point);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (texts[15 + i] != "=") *fields[i] = texts[15 + i];
  const std::vector<int*> choices = ChoiceList(entered.Role);
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (data[2 + i] != 255) *choices[i] = data[2 + i];

  const sky::RoutePointOrigin origin{row, shown};
  const sky::RoutePointEntry e = sky::StoreRoutePoint(entered, fmt, units, origin);
  Check(e.Accepted == e.Message.empty());
  if (!e.Accepted) return 0;
  // The waypoint cells are the waypoint editor's.
  const sky::WaypointEntry point = sky::StoreWaypointFields(
      entered.Point, fmt, units, sky::WaypointOrigin{row.Point, shown.Point});
  Check(point.Accepted && point.Row == e.Row.Point);
  // The role: the row's own when left as shown, else the choice's code.
  if (entered.Role == shown.Role) {
    Check(e.Row.Role == row.Role);
  } else {
    Check(e.Row.Role == sky::RouteRoleCellsFor(entered.Role, row.Role));
    const std::string& code = e.Row.Role.StartGoal;
    Check(code.empty() || code == "R" || code == "E" || code == "X" || code == "C" || code == "L");
  }
  if (units == sky::kUnitsMetres || units == sky::kUnitsFeet) {
    // An accepted row shown and stored again unchanged comes back the same.
    const sky::RoutePointFields again = sky::RoutePointFieldsFromRow(e.Row, fmt, units);
    CheckChoice(again.Role);
    const sky::RoutePointEntry twice =
        sky::StoreRoutePoint(again, fmt, units, sky::RoutePointOrigin{e.Row, again});
    Check(twice.Accepted);
    Check(twice.Row == e.Row);
  }
  return 0;
}
