#pragma once
// The waypoint editor's fields and the grid row behind them: what the editor
// shows for a row in each coordinate format and altitude unit, and the checks
// and conversions that turn what the pilot typed into the row's cells.
//
// A field the pilot left as it was shown keeps the row's cell exactly: the
// minutes shown to two decimals do not round the stored latitude, a radius
// below the spin box's minimum stays, a near distance of 1.7 m shown as 2
// stays 1.7, a kind the symbol choice does not offer ("Landing") stays.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/WaypointRow.h"

namespace sky {

// The coordinate formats of the "CoordFmt" setting; any other value is taken
// as kCoordDecimal.
inline constexpr int kCoordDecimal = 0;    // DD.DDDDD
inline constexpr int kCoordDegMin = 1;     // DD MM.MMM
inline constexpr int kCoordDegMinSec = 2;  // DD MM SS.SS

// The altitude units of the "Units" setting. With any other value the editor
// shows metres and leaves the row's altitude, radius and near distance as
// they were.
inline constexpr int kUnitsMetres = 0;
inline constexpr int kUnitsFeet = 1;

// The limits of what the instrument's record holds.
inline constexpr int kMinWaypointAltitude = -32768;
inline constexpr int kMaxWaypointAltitude = 32767;
inline constexpr int kMaxWaypointDistance = 65535;

// The editor's refusals, as its warning dialog shows them.
inline constexpr const char* kWaypointNameEmpty = "The waypoints name fields can not be empty.";
inline constexpr const char* kWaypointNotNumeric =
    "The waypoints altitude or coordinate fields can not be empty or non numeric.";
inline constexpr const char* kWaypointLettersInvalid = "The coordinate fields are not valid.";
inline constexpr const char* kWaypointSigned =
    "The coordinate fields can not carry a sign: the letters N, S, E and W give the hemisphere.";
inline constexpr const char* kWaypointMinutesOver60 =
    "The minutes and seconds fields can not be over 60.";
inline constexpr const char* kWaypointLatitudeOver90 = "The latitude can not be over 90 degrees.";
inline constexpr const char* kWaypointLongitudeOver180 =
    "The longitude can not be over 180 degrees.";
inline constexpr const char* kWaypointAltitudeRange =
    "The waypoints altitude must lie between -32768 and 32767 meters.";
inline constexpr const char* kWaypointDistanceRange =
    "The waypoints radius and near distance must lie between 0 and 65535 meters.";

// Metres from feet (x 0.3048) and feet from metres, rounded to the nearest
// whole number, a half to the even neighbour. Whole inputs are converted
// exactly (0.3048 = 381 / 1250), so 625 ft is 190 m, not 190.50000000000003.
double FeetToWholeMetres(double feet);
double MetresToWholeFeet(double metres);
// Rounds to the nearest whole number, a half to the even neighbour.
double RoundHalfEven(double value);

// The number fields of one axis in the current coordinate format, and its
// hemisphere letter.
struct CoordFields {
  std::string Deg;   // format 0: decimal degrees; formats 1 and 2: whole degrees
  std::string Min;   // format 1: decimal minutes; format 2: whole minutes
  std::string Sec;   // format 2: decimal seconds
  std::string Hemi;  // "N" or "S"; "E" or "W"

  bool operator==(const CoordFields&) const = default;
};

// What the editor's controls hold, as texts.
struct WaypointFields {
  std::string Name;
  CoordFields Lat;
  CoordFields Lon;
  std::string Alt;     // in the altitude unit
  std::string Kind;    // the symbol choice's text
  std::string Radius;  // whole number in the altitude unit
  std::string Near;    // whole number in the altitude unit
  std::string Comment;

  bool operator==(const WaypointFields&) const = default;
};

// The symbol choice's items: a blank, "A", "0" to "9".
const std::vector<std::string>& WaypointSymbols();

// What the editor shows for a row: the name, altitude, kind and comment as
// the cells hold them (the altitude in whole feet with kUnitsFeet); format 0
// shows the latitude and longitude cells, formats 1 and 2 split them into
// degrees and minutes (and seconds), a negative cell showing its sign on the
// degrees; the letters come from the hemisphere cells. Radius and near
// distance are whole numbers in the altitude unit, empty when the cell is no
// number (the editor then keeps what its spin boxes held).
WaypointFields WaypointFieldsFromRow(const WaypointRow& row, int coordFmt, int units);

// The radius and near distance a new waypoint starts with: 400 and 100 m, or
// 1312 and 328 ft; none for any other unit.
std::optional<std::pair<int, int>> DefaultRadiusNear(int units);

// The control a refusal points at.
enum class WaypointField {
  None,
  Name,
  LatDeg,
  LatMin,
  LatSec,
  LatHemi,
  LonDeg,
  LonMin,
  LonSec,
  LonHemi,
  Alt,
  Radius,
  Near,
};

// The row the editor was filled from, and its fields as the editor showed
// them (after its controls took them: cut to their length, clamped to their
// limits, the symbol chosen).
struct WaypointOrigin {
  WaypointRow Row;
  WaypointFields Shown;
};

struct WaypointEntry {
  bool Accepted = false;
  std::string Message;                        // the warning of a refusal
  WaypointField Field = WaypointField::None;  // where the refusal points
  WaypointRow Row;                            // the cells to write, when accepted
};

// Checks the fields and converts them into the cells of a row (without
// changing any grid). The checks, the first failing one giving the refusal:
// the name is not blank; the visible coordinate fields and the altitude are
// numbers, degrees (and the minutes of format 2) whole; the letters are
// exactly "N"/"S" and "E"/"W"; no coordinate field carries a sign; minutes
// and seconds are at most 60; the latitude is at most 90 and the longitude at
// most 180 degrees; the altitude in metres lies in -32768..32767 and the
// radius and near distance in 0..65535.
//
// The cells: the name upper-cased and blank-padded to 6 characters; the
// coordinates as unsigned "00.000000" degrees with their letters; the
// altitude, radius and near distance as whole metres (feet x 0.3048 with
// kUnitsFeet, halves to even); the comment; the symbol. Carriage returns and
// line feeds are dropped from every field. A field equal to origin's shown
// field keeps origin's cell exactly, a number with decimals too (the
// coordinate numbers of one axis count as one field).
WaypointEntry StoreWaypointFields(const WaypointFields& entered, int coordFmt, int units,
                                  const std::optional<WaypointOrigin>& origin = std::nullopt);

}  // namespace sky
