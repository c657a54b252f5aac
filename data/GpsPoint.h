#pragma once
// One fix of a flight, made by the flight decoder.
#include <cstdint>
#include <string>
#include <vector>

#include "data/DateTime.h"

namespace sky {

struct TGPSPoint {
  std::int32_t Sats = 0;
  DateTime UTC;
  double Lat = 0;  // decimal degrees, north positive
  double Lon = 0;  // decimal degrees, east positive
  std::string IgcLat;  // DDMMmmmN
  std::string IgcLon;  // DDDMMmmmE
  std::int32_t AltBaro = 0;  // metres
  std::int32_t AltGPS = 0;   // metres
  double Vario = 0;          // m/s
  std::uint8_t AirSpeed = 0;  // km/h
  std::uint8_t GndSpeed = 0;  // km/h
  std::int16_t Track = 0;     // degrees
};

using TrackPointList = std::vector<TGPSPoint>;

// Where one flight lies in the instrument's flight memory ring.
struct TFlightListItem {
  std::uint8_t StartBlock = 0;
  std::uint16_t StartOffset = 0;
  std::uint8_t EndBlock = 0;
  std::uint16_t EndOffset = 0;  // offset of the flight's last byte
};

}  // namespace sky
