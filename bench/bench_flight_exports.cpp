// Times the decoding of a full flight memory and the two signed/zipped
// exports of the decoded flight, and reports the process's peak memory.
// Targets: each step under 1 s, peak resident memory under 200 MB.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/Endian.h"
#include "data/FileIO.h"
#include "data/FlightMemory.h"
#include "data/MemoryStream.h"
#include "data/NumberFormat.h"
#include "formats/IgcWriter.h"
#include "formats/KmzLogbook.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlocks = 256;
constexpr int kRecordsPerBlock = 178;  // 23-byte records, then 2 filler bytes

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double PeakResidentMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The whole flight ring as one flight of kind-0 records, one per second,
// circling and climbing, followed by the 40-byte trailer.
std::string FullRingImage() {
  sky::MemoryStream s;
  const std::uint32_t start = 1'120'000'000;  // 2015 in GPS seconds
  int n = 0;
  for (int block = 0; block < kBlocks; ++block) {
    for (int r = 0; r < kRecordsPerBlock; ++r, ++n) {
      const double t = n;
      s.WriteByte(0x06);  // kind 0, 9 satellites
      sky::WriteU32LE(s, start + static_cast<std::uint32_t>(n));
      sky::WriteF32LE(s, static_cast<float>((45.9 + 0.01 * std::sin(t / 60)) * M_PI / 180));
      sky::WriteF32LE(s,
                      static_cast<float>((7.3 + 0.01 * std::cos(t / 60) + t * 1e-5) * M_PI / 180));
      sky::WriteU16BE(s, static_cast<std::uint16_t>(1500 + n % 2000));
      sky::WriteU16BE(s, static_cast<std::uint16_t>(
                             static_cast<std::int16_t>(std::lround(30 * std::sin(t / 20)))));
      s.WriteByte(static_cast<std::uint8_t>(30 + n % 20));
      s.WriteByte(static_cast<std::uint8_t>(20 + n % 40));
      sky::WriteU16BE(s, static_cast<std::uint16_t>(n % 360));
      sky::WriteU16BE(s, static_cast<std::uint16_t>(1480 + n % 2000));
    }
    s.WriteByte(0xFF);
    s.WriteByte(0xFF);
  }
  s.Write(sky::MakeFlightTrailer("Ozone", "D12", "Vyr", "2.05", "00123", "Anna"));
  return s.Bytes();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "skybench-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;

  sky::MemoryStream image(FullRingImage());
  std::printf("flight image: %zu bytes\n", image.Size());

  sky::TrackPointList points;
  int errors = 0;
  auto t0 = Clock::now();
  const sky::FlightStats stats = sky::DecodeFlightImage(image, points, errors);
  std::printf("DecodeFlightImage:          %8.1f ms  (%zu points, %d errors)\n", Milliseconds(t0),
              points.size(), errors);

  const sky::KmzTexts texts = {
      "Model: " + stats.Model,
      "Version: " + stats.FirmwareVersion,
      "Start: " + stats.Start.Format("yyyy-mm-dd hh:nn:ss"),
      "Stop: " + stats.End.Format("yyyy-mm-dd hh:nn:ss"),
      "Duration: " + sky::FormatTimeOfDay(stats.End - stats.Start),
      "Max baro: " + std::to_string(stats.MaxBaro),
      "Min baro: " + std::to_string(stats.MinBaro),
      "Max GPS: " + std::to_string(stats.MaxGps),
      "Min GPS: " + std::to_string(stats.MinGps),
      "Max IAS: " + std::to_string(stats.MaxAirSpeed),
      "AVG Air speed: " + sky::FormatPattern("#.00", stats.AirSpeedSum / stats.PointCount),
      "Max speed: " + std::to_string(stats.MaxGndSpeed),
      "AVG Gnd speed: " + sky::FormatPattern("#.00", stats.GndSpeedSum / stats.PointCount),
      "Max vario: " + sky::FormatPattern("00.00", stats.MaxVario),
      "Min vario: " + sky::FormatPattern("00.00", stats.MinVario)};

  std::size_t kmlSize = 0;
  {
    t0 = Clock::now();
    const std::string kml = sky::BuildFlightKml(texts, stats.Duration, stats.PointCount, points);
    kmlSize = kml.size();
    std::printf("BuildFlightKml:             %8.1f ms  (%.1f MB of KML)\n", Milliseconds(t0),
                static_cast<double>(kmlSize) / 1e6);
  }
  const std::string kmz = (dir / "flight.kmz").string();
  t0 = Clock::now();
  sky::SaveKmzFlight(kmz, texts, stats.Duration, stats.PointCount, points);
  std::printf("SaveKmzFlight (build+zip):  %8.1f ms  (%.1f MB archive)\n", Milliseconds(t0),
              static_cast<double>(fs::file_size(kmz)) / 1e6);

  const sky::IgcHeader header{"Anna Rossi",         "Ozone", "D12", stats.Model, stats.SerialNumber,
                              stats.FirmwareVersion};
  const sky::IgcSigningKey key = sky::DefaultIgcSigningKey();
  t0 = Clock::now();
  const std::string igc = sky::BuildSignedIgc(points, header, key, sky::DateTime::NowLocal());
  std::printf("BuildSignedIgc:             %8.1f ms  (%.1f MB)\n", Milliseconds(t0),
              static_cast<double>(igc.size()) / 1e6);
  const std::string igcPath = (dir / "flight.igc").string();
  t0 = Clock::now();
  sky::SaveIgcFlight(igcPath, points, header, key);
  std::printf("SaveIgcFlight (build+sign+write): %8.1f ms\n", Milliseconds(t0));

  std::printf("peak resident memory:       %8.1f MB\n", PeakResidentMegabytes());
  fs::remove_all(dir);
  return 0;
}
