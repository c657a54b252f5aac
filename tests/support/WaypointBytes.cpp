#include "tests/support/WaypointBytes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sky::test {

namespace {

void Put16(std::string& out, int value) {
  const auto v = static_cast<std::uint16_t>(value);
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutFloat(std::string& out, double radians) {
  const float f = static_cast<float>(radians);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

std::string Padded(const std::string& text, std::size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, ' ');
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace

std::string RecordBytes(const RecordFields& fields) {
  const double pi = 3.14159265358979323846;
  std::string out = Padded(fields.name, 6);
  PutFloat(out, fields.latDeg * pi / 180.0);
  PutFloat(out, fields.lonDeg * pi / 180.0);
  Put16(out, fields.alt);
  out += static_cast<char>(fields.kind);
  out += Padded(fields.comment, 16);
  Put16(out, fields.radius);
  Put16(out, fields.nearDist);
  Put16(out, 0);
  out += std::string("\x20\x0D\x00\x01\x0F", 5);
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
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<SimWaypoint> list;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(cell);
    if (f.size() != 11) throw std::runtime_error("waypoint description: bad line " + line);
    SimWaypoint w;
    w.list = f[0][0];
    w.page = std::stoi(f[1]);
    w.slot = std::stoi(f[2]);
    w.name = FromHex(f[3]);
    w.lat = std::stod(f[4]);
    w.lon = std::stod(f[5]);
    w.alt = std::stoi(f[6]);
    w.kind = std::stoi(f[7]);
    w.comment = FromHex(f[8]);
    w.radius = std::stoi(f[9]);
    w.nearDist = std::stoi(f[10]);
    list.push_back(w);
  }
  return list;
}

}  // namespace sky::test
