// The instrument's 44-byte waypoint record built byte by byte, independently of the program's
// encoder, and the description of the simulator's demo waypoint lists (--waypoints-list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sky::test {

struct RecordFields {
  std::string name;  // cut or blank-padded to 6
  double latDeg = 0, lonDeg = 0;
  int alt = 0;
  int kind = 32;
  std::string comment;  // cut or blank-padded to 16
  int radius = 0, nearDist = 0;
};

// Little-endian bytes: name, float32 radians (degrees x pi / 180), int16 altitude, kind byte,
// comment, radius, near, reserved 0, then the waypoint-list route fields 32, 13, 0, 1, 15.
std::string RecordBytes(const RecordFields& fields);

// The route fields of a record: point type letter, start hour, start minute, gates, gate
// interval; the defaults are those every waypoint list carries.
struct RouteFields {
  int pointType = ' ', startHour = 13, startMinute = 0, gates = 1, gateInterval = 15;
};

// RecordBytes with these route fields in its last five bytes.
std::string RoutePointBytes(const RecordFields& fields, const RouteFields& route);

// Upper-case hex text of bytes.
std::string HexOf(const std::string& bytes);

struct SimWaypoint {
  char list = 'U';  // 'C' or 'U'
  int page = 0, slot = 0;
  std::string name;         // the 6 stored bytes
  double lat = 0, lon = 0;  // degrees of the stored float32 radians
  int alt = 0, kind = 0;
  std::string comment;  // the 16 stored bytes
  int radius = 0, nearDist = 0;
};

// The simulator's description file; throws std::runtime_error when it cannot be read.
std::vector<SimWaypoint> ReadSimWaypoints(const std::string& path);

struct SimRoutePoint {
  std::string name;         // the 6 stored bytes
  double lat = 0, lon = 0;  // degrees of the stored float32 radians
  int alt = 0, kind = 0;
  std::string comment;  // the 16 stored bytes
  int radius = 0, nearDist = 0;
  int pointType = 0, startHour = 0, startMinute = 0, gates = 0, gateInterval = 0;
};

struct SimRoute {
  int slot = 0, page = 0, count = 0;  // count: the header's point count
  std::string name;                   // the 16 stored bytes
  std::vector<SimRoutePoint> points;
};

// The simulator's description of its demo routes (--routes-list); throws std::runtime_error
// when it cannot be read.
std::vector<SimRoute> ReadSimRoutes(const std::string& path);

}  // namespace sky::test
