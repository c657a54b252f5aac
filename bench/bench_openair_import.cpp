// Times importing a national OpenAir file of about 1.4 MB (the shared German
// file, 461 KB and 678 airspaces, three times over) and filling its grid,
// then saving the result as the own airspace file and as KML.
// Target: the import under 30 ms; the grid filled well within the 0.5 s in
// which the window must show it.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "formats/AirspaceGrid.h"
#include "formats/AirspaceImage.h"
#include "formats/AirspaceKml.h"
#include "formats/OpenAirReader.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time on the steady clock, in fractional milliseconds.
double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// The peak resident set over the whole process, so it covers every run of both files, not only the
// current use.
double PeakResidentMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Answers every question with no, counts warnings and drops errors, so ReadOpenAirAirspaces can
// run without a window.
class QuietPrompter : public sky::Prompter {
 public:
  bool AskYesNo(const std::string&) override { return false; }
  void Warn(const std::string&) override { ++warnings; }
  void Error(const std::string&) override {}
  int warnings = 0;
};

struct Figures {
  double best, median;
};

// Runs the step `runs` times and sorts the times. Best is the fastest run, and the median is the
// element at size / 2: 20 runs give the 11th fastest. At least one run is needed, and main
// guarantees it.
template <typename F>
Figures Time(int runs, F&& step) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    step();
    times.push_back(Milliseconds(t0));
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

void Print(const char* what, const Figures& f) {
  std::printf("%-44s best %7.2f ms   median %7.2f ms\n", what, f.best, f.median);
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument sets the run count. atoi gives 0 for text that is not a number, and max
  // lifts that to 1; without an argument there are 20 runs.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string german = sky::ReadWholeFile(std::string(SKYBENCH_TESTDATA_DIR) +
                                                "/openair/2026_03_Airspace_Germany_OA1.txt");
  // The tripled text holds each airspace three times, names included, which makes 2034 airspaces.
  const std::string national = german + german + german;

  for (const std::string* file : {&german, &national}) {
    // This parse is not timed; it checks that the import works, reports the counts, and supplies
    // the airspaces that fill the grid below.
    const sky::OpenAirResult result = sky::ParseOpenAir(*file);
    if (!result.ok) {
      std::printf("import failed: %s\n", result.message.c_str());
      return 1;
    }
    std::size_t points = 0;
    for (const sky::TAirSpace& a : result.airspaces) points += a.Points.size();
    std::printf("\nOpenAir file: %zu bytes, %zu airspaces, %zu points (%d runs)\n", file->size(),
                result.airspaces.size(), points, runs);

    Print("ParseOpenAir", Time(runs, [&] { sky::ParseOpenAir(*file); }));
    // The same grid is filled on each run and is then reused by the full read below.
    sky::StringGrid grid;
    Print("FillAirspaceGrid + RenumberGridRows", Time(runs, [&] {
            sky::FillAirspaceGrid(grid, result.airspaces);
            sky::RenumberGridRows(grid);
          }));
    // The list and grid are shared by all runs; the state left by the last run is what the
    // selection and the exports below work from.
    sky::AirSpaceList list;
    QuietPrompter prompter;
    Print("ReadOpenAirAirspaces (parse, grid, verify)",
          Time(runs, [&] { sky::ReadOpenAirAirspaces(*file, list, grid, prompter); }));

    // Built once, so the encode, decode and KML timings all use the same selection.
    const sky::AirSpaceSelection selection = sky::BuildAirspaceSelection(grid, list);
    // Each run overwrites these sizes; the printed values come from the last run.
    std::size_t imageSize = 0, kmlSize = 0;
    Print("EncodeAirspaceImage (all airspaces)",
          Time(runs, [&] { imageSize = sky::EncodeAirspaceImage(list, selection).size(); }));
    Print("DecodeAirspaceImage",
          Time(runs, [&] { sky::DecodeAirspaceImage(sky::EncodeAirspaceImage(list, selection)); }));
    Print("BuildAirspaceKml (all airspaces)",
          Time(runs, [&] { kmlSize = sky::BuildAirspaceKml(list, selection).size(); }));
    std::printf("image %zu bytes, KML %zu bytes\n", imageSize, kmlSize);
  }
  // Printed once, after both files.
  std::printf("\npeak resident memory: %.1f MB\n", PeakResidentMegabytes());
  return 0;
}
