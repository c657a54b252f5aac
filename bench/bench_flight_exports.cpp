// Times the decoding of a full flight memory and the two signed/zipped
// exports of the decoded flight, and reports the process's peak memory.
// Targets: each step under 1 s, peak resident memory under 200 MB.
// bench_kmz_export measures the KMZ export on its own, beside gpsbabel.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/FlightMemory.h"
#include "data/MemoryStream.h"
#include "formats/IgcWriter.h"
#include "formats/KmzLogbook.h"
#include "tests/support/FlightFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds on the steady clock, so a change of the wall clock during a run cannot skew
// a step's time.
double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double PeakResidentMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is the peak over the whole process life, so one figure covers the flight image, the
  // decoded points and both exports together; 204800 kilobytes, for example, print as 200.0 MB.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  std::string tmpl = (fs::temp_directory_path() / "skybench-bench-XXXXXX").string();
  // mkdtemp fills in the XXXXXX of tmpl's own buffer, so tmpl then names the new folder; if it
  // fails the program exits with 1 before any step is timed.
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;

  sky::MemoryStream image(sky::test::FullRingFlightImage());
  std::printf("flight image: %zu bytes\n", image.Size());

  sky::TrackPointList points;
  int errors = 0;
  auto t0 = Clock::now();
  // The decode fills points and counts bad records in errors; both are printed but do not stop the
  // later steps.
  const sky::FlightStats stats = sky::DecodeFlightImage(image, points, errors);
  std::printf("DecodeFlightImage:          %8.1f ms  (%zu points, %d errors)\n", Milliseconds(t0),
              points.size(), errors);

  const sky::KmzTexts texts = sky::test::LogbookTexts(stats);
  const std::string kmz = (dir / "flight.kmz").string();
  t0 = Clock::now();
  sky::SaveKmzFlight(kmz, texts, stats.Duration, stats.PointCount, points);
  std::printf("SaveKmzFlight (build+zip):  %8.1f ms  (%.1f MB archive)\n", Milliseconds(t0),
              static_cast<double>(fs::file_size(kmz)) / 1e6);

  const sky::IgcHeader header{"Anna Rossi",         "Ozone", "D12", stats.Model, stats.SerialNumber,
                              stats.FirmwareVersion};
  const sky::IgcSigningKey key = sky::DefaultIgcSigningKey();
  t0 = Clock::now();
  // Builds and signs in memory only, so SaveIgcFlight's time below, which repeats this work, shows
  // what writing the file adds.
  const std::string igc = sky::BuildSignedIgc(points, header, key, sky::DateTime::NowLocal());
  std::printf("BuildSignedIgc:             %8.1f ms  (%.1f MB)\n", Milliseconds(t0),
              static_cast<double>(igc.size()) / 1e6);
  const std::string igcPath = (dir / "flight.igc").string();
  t0 = Clock::now();
  sky::SaveIgcFlight(igcPath, points, header, key);
  std::printf("SaveIgcFlight (build+sign+write): %8.1f ms\n", Milliseconds(t0));

  // Read last, so it reports the heaviest step of all the ones before it.
  std::printf("peak resident memory:       %8.1f MB\n", PeakResidentMegabytes());
  fs::remove_all(dir);
  return 0;
}
