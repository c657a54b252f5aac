// The route point editor's fields and the route row behind them: the role a
// row's cells show, the cells a role writes, what the editor shows for a
// row, and the entry's cells (with the waypoint editor's refusals).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/RoutePointEntry.h"

namespace sky {
namespace {

RouteRow Row(const WaypointRow& point, const RouteRoleCells& role) { return {point, role}; }

// A point of a route saved by this program: six-decimal coordinates.
const WaypointRow kSaved = {"TP01  ", "46.000000", "N", "08.000000", "E",
                            "1200",   "first tp",  "A", "500",       "150"};
// A point read from a CompeGPS file: general-format coordinates, no radius
// nor near distance, the "Flag" symbol.
const WaypointRow kCompeGps = {"V03087", "45.789383", "N",    "11.553583", "E",
                               "-12",    "",          "Flag", "",          ""};

TEST(RoutePointEntry, RoleShownForTheCells) {
  struct Case {
    RouteRoleCells cells;
    RouteRoleChoice shown;
  };
  const RouteRoleChoice reset{};
  const Case cases[] = {
      {{"", "", "", "", ""}, reset},
      {{"", "7", "8", "9", "10"}, reset},  // a turnpoint's start cells are not shown
      {{"R", "", "", "", ""}, {kRouteTurnpoint, 1, 0, 0, 0, 0, 1, 5}},
      {{"E", "12", "30", "3", "10"}, {kRouteStart, 0, 0, 0, 12, 30, 3, 10}},
      {{"X", " 9", "5 ", "10", "60"}, {kRouteStart, 0, 1, 0, 9, 5, 10, 60}},
      // Empty or unreadable start cells show what the upload sends for them.
      {{"E", "", "", "", ""}, {kRouteStart, 0, 0, 0, 13, 0, 1, 15}},
      {{"X", "x", "1.5", "", "abc"}, {kRouteStart, 0, 1, 0, 13, 0, 1, 15}},
      // Beyond the spin boxes' limits: the nearest limit.
      {{"E", "30", "75", "20", "2"}, {kRouteStart, 0, 0, 0, 24, 59, 10, 5}},
      {{"E", "-1", "-5", "0", "255"}, {kRouteStart, 0, 0, 0, 0, 0, 1, 60}},
      {{"C", "12", "30", "3", "10"}, {kRouteGoal, 0, 0, 0, 0, 0, 1, 5}},
      {{"L", "", "", "", ""}, {kRouteGoal, 0, 0, 1, 0, 0, 1, 5}},
      // Codes the editor does not offer, and a lower-case letter.
      {{"Q", "", "", "", ""}, reset},
      {{" ", "", "", "", ""}, reset},
      {{"e", "12", "30", "3", "10"}, reset},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RouteRoleChoiceFromCells(c.cells), c.shown) << "\"" << c.cells.StartGoal << "\"";
}

TEST(RoutePointEntry, CellsWrittenForARole) {
  const RouteRoleCells start{"E", "12", "30", "3", "10"};
  struct Case {
    const char* what;
    RouteRoleChoice choice;
    RouteRoleCells before, after;
  };
  const Case cases[] = {
      // A normal turnpoint's code is the empty text, not a blank; a start
      // turned into a turnpoint or a goal keeps its start cells.
      {"normal turnpoint",
       {kRouteTurnpoint, 0, 1, 1, 9, 9, 9, 9},
       start,
       {"", "12", "30", "3", "10"}},
      {"reverse turnpoint", {kRouteTurnpoint, 1, 0, 0, 0, 0, 1, 5}, {}, {"R", "", "", "", ""}},
      {"start on enter", {kRouteStart, 1, 0, 1, 12, 30, 3, 10}, {}, start},
      {"start on exit", {kRouteStart, 0, 1, 0, 24, 0, 10, 60}, start, {"X", "24", "0", "10", "60"}},
      {"goal cylinder", {kRouteGoal, 1, 1, 0, 1, 2, 3, 4}, start, {"C", "12", "30", "3", "10"}},
      {"goal line",
       {kRouteGoal, 0, 0, 1, 0, 0, 1, 5},
       {"R", "x", "", "", ""},
       {"L", "x", "", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(RouteRoleCellsFor(c.choice, c.before), c.after) << c.what;
}

TEST(RoutePointEntry, FieldsShownForARow) {
  // A saved point: the waypoint editor's fields and its role.
  RoutePointFields f = RoutePointFieldsFromRow(Row(kSaved, {"X", "9", "5", "2", "20"}), 0, 0);
  EXPECT_EQ(f.Point, WaypointFieldsFromRow(kSaved, 0, 0));
  EXPECT_EQ(f.Point.Radius, "500");
  EXPECT_EQ(f.Point.Near, "150");
  EXPECT_EQ(f.Role, (RouteRoleChoice{kRouteStart, 0, 1, 0, 9, 5, 2, 20}));

  // A CompeGPS point without radius and near distance opens with 400 m and
  // 100 m, in feet with 1312 ft and 328 ft; any other unit leaves them out.
  struct Case {
    int units;
    const char *radius, *near;
  };
  for (const Case& c : {Case{0, "400", "100"}, Case{1, "1312", "328"}, Case{7, "", ""}}) {
    f = RoutePointFieldsFromRow(Row(kCompeGps, {}), 1, c.units);
    EXPECT_EQ(f.Point.Radius, c.radius) << c.units;
    EXPECT_EQ(f.Point.Near, c.near) << c.units;
    EXPECT_EQ(f.Point.Lat, (CoordFields{"45", "47.36", "", "N"})) << c.units;
    EXPECT_EQ(f.Role, RouteRoleChoice{}) << c.units;
  }
  // In feet a radius of 400 m shows 1312, a near distance of 100 m 328.
  f = RoutePointFieldsFromRow(Row({"A", "1", "N", "2", "E", "0", "", " ", "400", "100"}, {}), 0, 1);
  EXPECT_EQ(f.Point.Radius, "1312");
  EXPECT_EQ(f.Point.Near, "328");
}

TEST(RoutePointEntry, EntryLeftAsShownKeepsTheRow) {
  for (int units : {0, 1}) {
    for (int fmt : {0, 1, 2}) {
      for (const RouteRow& row : {Row(kSaved, {"E", "30", "75", "20", "2"}),
                                  Row(kSaved, {"L", "12", "", "", ""}), Row(kSaved, {})}) {
        const RoutePointFields shown = RoutePointFieldsFromRow(row, fmt, units);
        const RoutePointEntry e = StoreRoutePoint(shown, fmt, units, RoutePointOrigin{row, shown});
        ASSERT_TRUE(e.Accepted) << e.Message;
        EXPECT_EQ(e.Row, row) << fmt << " " << units << " " << row.Role.StartGoal;
      }
    }
  }
  // A CompeGPS point keeps its coordinates and symbol; the radius and near
  // distance it opened with are stored.
  const RouteRow compe = Row(kCompeGps, {});
  for (int units : {0, 1}) {
    const RoutePointFields shown = RoutePointFieldsFromRow(compe, 1, units);
    const RoutePointEntry e = StoreRoutePoint(shown, 1, units, RoutePointOrigin{compe, shown});
    ASSERT_TRUE(e.Accepted) << e.Message;
    RouteRow expected = compe;
    expected.Point.Radius = "400";
    expected.Point.Near = "100";
    EXPECT_EQ(e.Row, expected) << units;
  }
}

TEST(RoutePointEntry, ChangedRoleAndFields) {
  const RouteRow row = Row(kSaved, {"E", "12", "30", "3", "10"});
  const RoutePointFields shown = RoutePointFieldsFromRow(row, 0, 0);

  // A start made a goal line: the code changes, the start cells stay.
  RoutePointFields entered = shown;
  entered.Role.Type = kRouteGoal;
  entered.Role.GoalType = 1;
  RoutePointEntry e = StoreRoutePoint(entered, 0, 0, RoutePointOrigin{row, shown});
  ASSERT_TRUE(e.Accepted);
  EXPECT_EQ(e.Row.Role, (RouteRoleCells{"L", "12", "30", "3", "10"}));
  EXPECT_EQ(e.Row.Point, kSaved);

  // A new start time: every start cell is written.
  entered = shown;
  entered.Role.StartHour = 14;
  entered.Role.Gates = 1;
  e = StoreRoutePoint(entered, 0, 0, RoutePointOrigin{row, shown});
  ASSERT_TRUE(e.Accepted);
  EXPECT_EQ(e.Row.Role, (RouteRoleCells{"E", "14", "30", "1", "10"}));

  // Feet: a radius typed as 1640 ft is 500 m (1640 x 0.3048 = 499.872).
  const RoutePointFields feet = RoutePointFieldsFromRow(row, 0, 1);
  entered = feet;
  entered.Point.Radius = "1640";
  entered.Point.Alt = "1000";
  e = StoreRoutePoint(entered, 0, 1, RoutePointOrigin{row, feet});
  ASSERT_TRUE(e.Accepted);
  EXPECT_EQ(e.Row.Point.Radius, "500");
  EXPECT_EQ(e.Row.Point.Alt, "305");
  EXPECT_EQ(e.Row.Role, row.Role);

  // Without an origin (a new point): the role's code over empty cells.
  RoutePointFields fresh;
  fresh.Point = {"abc", {"45.5", "", "", "S"}, {"7.25", "", "", "W"}, "-5", " ", "400", "100", "c"};
  fresh.Role.Type = kRouteStart;
  fresh.Role.StartType = 1;
  e = StoreRoutePoint(fresh, 0, 0);
  ASSERT_TRUE(e.Accepted) << e.Message;
  EXPECT_EQ(e.Row.Point, (WaypointRow{"ABC   ", "45.500000", "S", "07.250000", "W", "-5", "c", " ",
                                      "400", "100"}));
  EXPECT_EQ(e.Row.Role, (RouteRoleCells{"X", "0", "0", "1", "5"}));
  fresh.Role = {};
  e = StoreRoutePoint(fresh, 0, 0);
  EXPECT_EQ(e.Row.Role, RouteRoleCells{});
}

TEST(RoutePointEntry, RefusalsOfTheWaypointEditor) {
  const RouteRow row = Row(kSaved, {"E", "12", "30", "3", "10"});
  const RoutePointFields shown = RoutePointFieldsFromRow(row, 0, 0);
  struct Case {
    const char* what;
    void (*change)(RoutePointFields&);
    const char* message;
    WaypointField field;
  };
  const Case cases[] = {
      {"blank name", [](RoutePointFields& f) { f.Point.Name = "  "; }, kWaypointNameEmpty,
       WaypointField::Name},
      {"altitude not a number", [](RoutePointFields& f) { f.Point.Alt = "12a"; },
       kWaypointNotNumeric, WaypointField::Alt},
      {"lower-case letter", [](RoutePointFields& f) { f.Point.Lat.Hemi = "n"; },
       kWaypointLettersInvalid, WaypointField::LatHemi},
      {"latitude over 90", [](RoutePointFields& f) { f.Point.Lat.Deg = "90.5"; },
       kWaypointLatitudeOver90, WaypointField::LatDeg},
      {"altitude beyond 16 bits", [](RoutePointFields& f) { f.Point.Alt = "32768"; },
       kWaypointAltitudeRange, WaypointField::Alt},
      {"radius beyond 65535 m", [](RoutePointFields& f) { f.Point.Radius = "65536"; },
       kWaypointDistanceRange, WaypointField::Radius},
      {"near distance beyond 65535 m", [](RoutePointFields& f) { f.Point.Near = "70000"; },
       kWaypointDistanceRange, WaypointField::Near},
  };
  for (const Case& c : cases) {
    RoutePointFields entered = shown;
    entered.Role.Type = kRouteGoal;  // a changed role does not save a refused entry
    c.change(entered);
    const RoutePointEntry e = StoreRoutePoint(entered, 0, 0, RoutePointOrigin{row, shown});
    EXPECT_FALSE(e.Accepted) << c.what;
    EXPECT_EQ(e.Message, c.message) << c.what;
    EXPECT_EQ(e.Field, c.field) << c.what;
  }
  // The largest distances the record holds are taken, in feet too
  // (215010 ft = 65535.048 m).
  RoutePointFields entered = shown;
  entered.Point.Radius = "65535";
  EXPECT_TRUE(StoreRoutePoint(entered, 0, 0, RoutePointOrigin{row, shown}).Accepted);
  entered = RoutePointFieldsFromRow(row, 0, 1);
  entered.Point.Radius = "215010";
  const RoutePointEntry e = StoreRoutePoint(entered, 0, 1);
  ASSERT_TRUE(e.Accepted) << e.Message;
  EXPECT_EQ(e.Row.Point.Radius, "65535");
}

}  // namespace
}  // namespace sky
