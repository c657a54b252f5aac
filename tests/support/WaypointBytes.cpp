/*
 * Builds the instrument's 44-byte waypoint record byte by byte and reads the simulator's
 * tab-separated description files back into structs. RecordBytes lays out its fields low byte
 * first. RoutePointBytes reuses it and swaps the last five bytes for route fields.
 * ReadSimWaypoints and ReadSimRoutes share two helpers: ReadTabLines splits each line at tabs, and
 * FromHex turns the hex-coded name and comment fields back into the stored bytes.
 */
#include "tests/support/WaypointBytes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/NumberText.h"

namespace sky::test {

namespace {

// Low byte first; a negative value wraps through uint16, so -1 gives FF FF.
void Put16(std::string& out, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// Narrowed to float32 first, so the record holds the single-precision value; its four bytes go out
// least significant first, like Put16.
void PutFloat(std::string& out, double radians) {
  const float f = static_cast<float>(radians);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// Cuts at size or fills with blanks: "ABC" at 6 gives "ABC   ".
std::string Padded(const std::string& text, std::size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, ' ');
  return out;
}

// Two hex digits per byte; a trailing odd digit is dropped, and a pair that is not hex makes
// std::stoi throw.
std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The tab-separated fields of every line of a file.
std::vector<std::vector<std::string>> ReadTabLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> lines;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    lines.push_back(f);
  }
  return lines;
}

}  // namespace

std::string RecordBytes(const RecordFields& fields) {
  const double pi = 3.14159265358979323846;
  // Sizes: name 6, two floats 8, altitude 2, kind 1, comment 16, radius, near and reserved 6,
  // route fields 5, in all 44.
  std::string out = Padded(fields.name, 6);
  PutFloat(out, fields.latDeg * pi / 180.0);
  PutFloat(out, fields.lonDeg * pi / 180.0);
  Put16(out, fields.alt);
  out += static_cast<char>(fields.kind);
  out += Padded(fields.comment, 16);
  Put16(out, fields.radius);
  Put16(out, fields.nearDist);
  Put16(out, 0);
  // These are the RouteFields defaults: blank, 13, 0, 1, 15. The explicit length keeps the zero
  // byte, which would end a plain literal.
  out += std::string("\x20\x0D\x00\x01\x0F", 5);
  return out;
}

std::string RoutePointBytes(const RecordFields& fields, const RouteFields& route) {
  std::string out = RecordBytes(fields);
  // Drops the five route bytes RecordBytes appended; each new value is cut to one byte by the char
  // cast.
  out.resize(out.size() - 5);
  for (int value :
       {route.pointType, route.startHour, route.startMinute, route.gates, route.gateInterval})
    out += static_cast<char>(value);
  return out;
}

std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

std::vector<SimWaypoint> ReadSimWaypoints(const std::string& path) {
  std::vector<SimWaypoint> list;
  for (const std::vector<std::string>& f : ReadTabLines(path)) {
    // Each line has eleven fields: list letter, page, slot, name hex, latitude, longitude,
    // altitude, kind, comment hex, radius, near distance.
    if (f.size() != 11) throw std::runtime_error("waypoint description: bad line in " + path);
    SimWaypoint w;
    w.list = f[0][0];
    w.page = std::stoi(f[1]);
    w.slot = std::stoi(f[2]);
    w.name = FromHex(f[3]);
    w.lat = sky::test::ParseDouble(f[4]);
    w.lon = sky::test::ParseDouble(f[5]);
    w.alt = std::stoi(f[6]);
    w.kind = std::stoi(f[7]);
    w.comment = FromHex(f[8]);
    w.radius = std::stoi(f[9]);
    w.nearDist = std::stoi(f[10]);
    list.push_back(w);
  }
  return list;
}

std::vector<SimRoute> ReadSimRoutes(const std::string& path) {
  std::vector<SimRoute> routes;
  for (const std::vector<std::string>& f : ReadTabLines(path)) {
    // An R line opens a route with slot, page, count and name hex. Every P line after it must
    // repeat that route's slot, so a point before any route, or under another slot, throws.
    if (f.size() == 5 && f[0] == "R") {
      routes.push_back({std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3]), FromHex(f[4]), {}});
      continue;
    }
    if (f.size() != 16 || f[0] != "P" || routes.empty() || std::stoi(f[1]) != routes.back().slot)
      throw std::runtime_error("route description: bad line in " + path);
    SimRoutePoint p;
    p.name = FromHex(f[3]);
    p.lat = sky::test::ParseDouble(f[4]);
    p.lon = sky::test::ParseDouble(f[5]);
    p.alt = std::stoi(f[6]);
    p.kind = std::stoi(f[7]);
    p.comment = FromHex(f[8]);
    p.radius = std::stoi(f[9]);
    p.nearDist = std::stoi(f[10]);
    p.pointType = std::stoi(f[11]);
    p.startHour = std::stoi(f[12]);
    p.startMinute = std::stoi(f[13]);
    p.gates = std::stoi(f[14]);
    p.gateInterval = std::stoi(f[15]);
    routes.back().points.push_back(p);
  }
  return routes;
}

}  // namespace sky::test
