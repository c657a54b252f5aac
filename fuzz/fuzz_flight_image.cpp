// The flight decoder on arbitrary bytes: a flight file or a downloaded image.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/FlightMemory.h"
#include "formats/CsvFlight.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::MemoryStream image(std::string(reinterpret_cast<const char*>(data), size));
  sky::TrackPointList points;
  int errors = 0;
  const sky::FlightStats stats = sky::DecodeFlightImage(image, points, errors);
  // Every point comes from at least 5 bytes of records.
  if (points.size() * 5 > size) __builtin_trap();
  if (stats.Empty != (points.size() < 2)) __builtin_trap();
  if (stats.Pilot.size() != 6 || stats.Model.size() != 13) __builtin_trap();
  for (const auto& p : points)
    if (p.IgcLat.size() < 8 || p.IgcLon.size() < 9) __builtin_trap();
  if (points.size() < 64) (void)sky::CsvFlightText(points);
  return 0;
}
