// The flights the instrument simulator put into its flight memory, read from the JSON file it
// writes (--flights-json), so tests can compare what the program decodes with what was stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sky::test {

struct SimPoint {
  uint32_t time = 0;  // seconds since 1980-01-06 00:00:00
  int kind = 0, sats = 0, baro = 0, airspeed = 0;
  double vario = 0;               // m/s
  bool hasPosition = false;       // false for 10-byte records: the fields below are then 0
  double lat = 0, lon = 0;        // degrees, from the stored float32 radians
  double latRad = 0, lonRad = 0;  // the stored float32 values, widened
  int gpsAlt = 0, groundspeed = 0, track = 0;
};

struct SimFlight {
  std::string name;
  int startBlock = 0, startOffset = 0, endBlock = 0, endOffset = 0;  // as in the flight list
  std::vector<int> blocks;          // the blocks a flight read visits, in order
  int imageSize = 0;                // bytes a flight read returns (filler bytes included)
  int fillerBytes = 0;              // filler bytes 0xFF inside those
  int records = 0, recordSize = 0;  // record size 23 or 10
  uint32_t firstTime = 0, lastTime = 0;
  int minBaro = 0, maxBaro = 0;
  std::string listEntry;  // the 14-byte flight list entry as upper-case hex
  // The flight's bytes as stored in the ring, from its first to its last byte,
  // block after block (filler bytes included): imageSize bytes.
  std::string image;
  std::vector<int> nanRecords;  // 1-based records whose stored latitude is NaN
  std::vector<SimPoint> points;
};

// Throws std::runtime_error when the file is missing or not the simulator's JSON.
std::vector<SimFlight> ReadSimFlights(const std::string& jsonPath);

}  // namespace sky::test
