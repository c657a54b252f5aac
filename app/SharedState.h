#pragma once
// The main window's shared state: what the tabs read and write between
// handlers. The instrument identity, the chosen port, the transfer byte count
// and direction and the idle flag live in the DeviceLink instead.
#include <array>
#include <cstdint>
#include <string>

#include "app/DataFolders.h"
#include "data/AirSpace.h"
#include "data/DateTime.h"
#include "data/GpsPoint.h"
#include "data/MemoryStream.h"

namespace sky::app {

// The kinds of data that can be unsaved, in the order of SavedFlags.
enum class DataKind : int {
  Waypoints = 0,
  Route,
  Audio,
  Flight,
  Map,
  AirSpaces,
  Configuration,
  Help,
};
inline constexpr int kDataKindCount = 8;

// The main window's tabs, in tab order.
enum class TabIndex : int {
  Flights = 0,
  Waypoints,
  Routes,
  Configuration,
  Audio,
  Helps,
  Maps,
  AirSpaces,
};
inline constexpr int kTabCount = 8;

// Bounds of the map window in degrees, north and east positive.
struct MapBoundsDeg {
  double NorthLat = 0;
  double SouthLat = 0;
  double EastLon = 0;
  double WestLon = 0;
};

struct SharedState {
  // HTTP download in progress: announced length (0 = not announced), bytes read.
  std::int32_t HttpContentLength = 0;
  std::int32_t HttpReceived = 0;

  std::string WaypointFileName;

  // The current flight.
  bool FromInstrument = false;
  DateTime FlightStart;
  float FlightDuration = 0;           // seconds
  std::int32_t FlightPointCount = 0;  // decoded points less one
  DateTime FlightListEpoch;           // 1980-01-06 00:00:00 once the window is shown

  MapBoundsDeg MapBounds;
  bool MapLoading = false;
  bool MapCreating = false;

  // Settings (section "Application" of the settings file).
  std::int16_t Units = 0;       // altitude: 0 metres, 1 feet
  std::int16_t SpeedUnits = 0;  // 0 km/h, 1 miles
  std::int16_t CoordFmt = 0;    // 0 DD.DDDDD, 1 DD MM.MMM, 2 DD MM SS.SS
  std::string MapURL;
  std::string KestrixPath;  // empty = default data folder location

  // The data folder tree and the local versions file (set by SetupFolders).
  DataFolders Folders;

  // Competition waypoint upload identifiers.
  std::string CompetitionId;
  std::string CivlId;

  // True = nothing unsaved of that kind; indexed by DataKind.
  std::array<bool, kDataKindCount> SavedFlags{true, true, true, true, true, true, true, true};
  bool& Saved(DataKind kind) { return SavedFlags[static_cast<int>(kind)]; }
  bool Saved(DataKind kind) const { return SavedFlags[static_cast<int>(kind)]; }

  // Slots chosen in the slot dialogs; -1 when the dialog was cancelled.
  std::int16_t RouteSlot = -1;
  std::int16_t AudioSlot = -1;
  std::int16_t HelpSlot = -1;

  // Memory images and the decoded flight.
  MemoryStream ConfigImage;
  MemoryStream FlightImage;
  MemoryStream HelpImage;
  TrackPointList TrackPoints;

  // The airspaces loaded, and the indices of those the airspace grid shows
  // (rebuilt from the grid before every save, export and upload).
  sky::AirSpaceList AirSpaceList;
  sky::AirSpaceSelection AirSpaceSelection;
};

}  // namespace sky::app
