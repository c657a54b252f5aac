/*
 * Builds test fixtures. One is a device image that fills every ring block with generated records
 * and ends in a trailer. Others are the logbook lines expected for given flight statistics, and a
 * short track of extreme values with the texts paired with it. Each fixture comes from formulas
 * and literals alone, so every call returns the same result.
 */
#include "tests/support/FlightFixtures.h"

#include <cmath>
#include <cstdint>

#include "data/DateTime.h"
#include "data/Endian.h"
#include "data/MemoryStream.h"
#include "data/NumberFormat.h"

namespace sky::test {

// n counts records across all blocks, so timestamps rise one second per record with no restart at
// a block edge. Each block is closed by two 0xFF bytes.
std::string FullRingFlightImage() {
  MemoryStream s;
  const std::uint32_t start = 1'120'000'000;  // 2015 in GPS seconds
  int n = 0;
  for (int block = 0; block < kRingBlocks; ++block) {
    for (int r = 0; r < kRingRecordsPerBlock; ++r, ++n) {
      const double t = n;
      s.WriteByte(0x06);  // kind 0, 9 satellites
      WriteU32LE(s, start + static_cast<std::uint32_t>(n));
      // Latitude and longitude are written in radians: about 45.9 and 7.3 degrees swinging by
      // 0.01, with longitude also drifting 1e-5 degree per record.
      WriteF32LE(s, static_cast<float>((45.9 + 0.01 * std::sin(t / 60)) * M_PI / 180));
      WriteF32LE(s, static_cast<float>((7.3 + 0.01 * std::cos(t / 60) + t * 1e-5) * M_PI / 180));
      WriteU16BE(s, static_cast<std::uint16_t>(1500 + n % 2000));
      // The rounded 30·sin(t/20) lies in -30..30 and is stored as its two's-complement 16 bits,
      // e.g. -30 as 0xFFE2.
      WriteU16BE(s, static_cast<std::uint16_t>(
                        static_cast<std::int16_t>(std::lround(30 * std::sin(t / 20)))));
      s.WriteByte(static_cast<std::uint8_t>(30 + n % 20));
      s.WriteByte(static_cast<std::uint8_t>(20 + n % 40));
      WriteU16BE(s, static_cast<std::uint16_t>(n % 360));
      WriteU16BE(s, static_cast<std::uint16_t>(1480 + n % 2000));
    }
    s.WriteByte(0xFF);
    s.WriteByte(0xFF);
  }
  s.Write(MakeFlightTrailer("Ozone", "D12", "Vyr", "2.05", "00123", "Anna"));
  return s.Bytes();
}

// Each average is a running sum divided by PointCount, e.g. AirSpeedSum 192 over 5 points gives
// 38.4 before the "#.00" pattern.
KmzTexts LogbookTexts(const FlightStats& stats) {
  // A flight of fewer than two points has no averages to show.
  const double points = stats.PointCount > 0 ? stats.PointCount : 1;
  return {"Model: " + stats.Model,
          "Version: " + stats.FirmwareVersion,
          "Start: " + stats.Start.Format("yyyy-mm-dd hh:nn:ss"),
          "Stop: " + stats.End.Format("yyyy-mm-dd hh:nn:ss"),
          "Duration: " + FormatTimeOfDay(stats.End - stats.Start),
          "Max baro: " + std::to_string(stats.MaxBaro),
          "Min baro: " + std::to_string(stats.MinBaro),
          "Max GPS: " + std::to_string(stats.MaxGps),
          "Min GPS: " + std::to_string(stats.MinGps),
          "Max IAS: " + std::to_string(stats.MaxAirSpeed),
          "AVG Air speed: " + FormatPattern("#.00", stats.AirSpeedSum / points),
          "Max speed: " + std::to_string(stats.MaxGndSpeed),
          "AVG Gnd speed: " + FormatPattern("#.00", stats.GndSpeedSum / points),
          "Max vario: " + FormatPattern("00.00", stats.MaxVario),
          "Min vario: " + FormatPattern("00.00", stats.MinVario)};
}

TrackPointList AwkwardTrack() {
  struct Fix {
    int second;
    double lat, lon;
    int baro, gps;
    double vario;
    int air, gnd, track;
  };
  // The flight crosses midnight between the third and the fourth fix.
  const Fix fixes[] = {{0, -33.8688, 151.2093, -12, -7, -0.3, 12, 0, -90},
                       {1, 1e-9, -2.5e-7, 0, 3, 1e-12, 30, 255, 359},
                       {2, -89.99999999999, 179.123456789012345, 4810, 4808, 12.7, 5, 77, 0},
                       {3, 45.123456789, -0.000123, 250, 260, -4.5, 99, 3, 180},
                       {4, 46.5, 7.25, 251, 261, 0, 1, 3, 181},
                       {8, 46.50001, 7.25002, 400, 380, 2.2, 50, 40, 45}};
  TrackPointList points;
  for (const Fix& f : fixes) {
    TGPSPoint p;
    p.Sats = 9;
    // The base time is three seconds before midnight, so the last fix, at second 8, lands five
    // seconds after it, following a four-second gap from second 4.
    p.UTC = DateTime::FromParts(2016, 2, 28, 23, 59, 57) + f.second;
    p.Lat = f.lat;
    p.Lon = f.lon;
    p.AltBaro = f.baro;
    p.AltGPS = f.gps;
    p.Vario = f.vario;
    // The casts keep the given values because every speed lies in 0..255 and every track fits
    // int16; 255 reaches the top of the byte.
    p.AirSpeed = static_cast<std::uint8_t>(f.air);
    p.GndSpeed = static_cast<std::uint8_t>(f.gnd);
    p.Track = static_cast<std::int16_t>(f.track);
    points.push_back(p);
  }
  return points;
}

KmzTexts AwkwardTexts() {
  // Duration 00:00:08 is the span from the first fix to the last across midnight. The Version line
  // is built with an explicit length of 13 so that its three trailing NULs survive.
  return {"Model: Vyr]]><x>\x01\xFF",
          std::string("Version: 2\0\0\0", 13),
          "Start: 2016-02-28 23:59:57",
          "Stop: 2016-02-29 00:00:05",
          "Duration: 00:00:08",
          "Max baro: <script>&\"'</script>]]>",
          "Min baro: -12",
          "Max GPS: 4808",
          "Min GPS: -7",
          "Max IAS: 99",
          "AVG Air speed: 38.40",
          "Max speed: 255",
          "AVG Gnd speed: 75.60",
          "Max vario: 12.70",
          "Min vario: \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xED\xA0\x80 \xEF\xBF\xBF \xC3"};
}

}  // namespace sky::test
