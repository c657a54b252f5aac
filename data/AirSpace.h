#pragma once
// The airspace model: airspaces with their vertical limits and polygon
// vertices, the list the AirSpaces tab works on and the selection that the
// writers consume.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// One vertex of an airspace polygon, degrees, north and east positive.
struct TSUAPoint {
  double Lat = 0;
  double Lon = 0;
  bool operator==(const TSUAPoint&) const = default;
};

// Reference of a limit: the values of TSUAAltitude::Ref.
inline constexpr std::uint8_t kRefUndefined = 0;
inline constexpr std::uint8_t kRefMsl = 1;
inline constexpr std::uint8_t kRefAgl = 2;
inline constexpr std::uint8_t kRefFlightLevel = 3;
// The names of the four references, in Ref order.
inline constexpr std::array<std::string_view, 4> SUAAltRefNames = {"Undef", "MSL", "AGL", "FL"};

// One vertical limit of an airspace.
struct TSUAAltitude {
  std::int32_t Alt = 0;  // metres
  std::int32_t FL = 0;   // flight level (hundreds of feet), 0 when the limit is no flight level
  // Height above ground in metres for a limit given relative to the ground;
  // -1 for a limit at the ground itself ("GND", "SFC"); else 0.
  std::int32_t AGL = 0;
  std::uint8_t Ref = kRefUndefined;
  bool operator==(const TSUAAltitude&) const = default;
  // All four fields 0: a limit that was never stated.
  bool IsEmpty() const { return Alt == 0 && FL == 0 && AGL == 0 && Ref == 0; }
};

// One airspace. A Radius greater than 0 makes it a circle around the centre;
// otherwise it is a polygon through its Points (whose last point repeats the
// first when it came from an OpenAir file) and its centre is the centre of
// its box. The grid and the KML export go by the points instead: an
// airspace without points is shown and drawn as a circle.
struct TAirSpace {
  std::int32_t ClassCode = 0;  // 1-based row of SUAClasses, 0 for none
  std::string Name;
  TSUAAltitude Lower;
  TSUAAltitude Upper;
  double CenterLat = 0;  // degrees
  double CenterLon = 0;  // degrees
  double Radius = 0;     // metres; 0 for a polygon
  // The bounding box, degrees.
  double MaxLon = 0;
  double MinLon = 0;
  double MaxLat = 0;
  double MinLat = 0;
  std::vector<TSUAPoint> Points;
  bool operator==(const TAirSpace&) const = default;
};

// The airspaces currently loaded, in the order read.
using AirSpaceList = std::vector<TAirSpace>;

// Indices into an AirSpaceList: entry i is the airspace shown in data row
// i + 1 of the airspace grid. What is saved, exported and uploaded.
using AirSpaceSelection = std::vector<std::uint16_t>;

// At most this many airspaces fit a selection (its entries and their
// indices are 16-bit) and at most this many points one airspace record.
inline constexpr std::size_t kMaxSelectionSize = 65535;
inline constexpr std::size_t kMaxAirspacePoints = 65535;

// The message of a save or upload with no airspace in the selection.
inline constexpr std::string_view kEmptySelectionMessage = "The selected air spaces list is empty.";
// The message of a selection beyond kMaxSelectionSize.
inline constexpr std::string_view kSelectionTooLargeMessage =
    "Air spaces count exceeds 65535. Please reduce the number of airspaces before saving them.";

// A bounding box, degrees, its four values in the model's order.
struct AirspaceBox {
  double MaxLon = 0;
  double MinLon = 0;
  double MaxLat = 0;
  double MinLat = 0;
  bool operator==(const AirspaceBox&) const = default;
};

// One point of a circle ring drawn for the KML export, degrees.
struct TKMLPoint {
  double Lat = 0;
  double Lon = 0;
};

}  // namespace sky
