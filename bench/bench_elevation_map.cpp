// Times an elevation map of four SRTM tiles (the real tile N44W072 under the
// four names of a window from 44.4 to 45.6 N and 71.7 to 70.6 W): the grid
// cut from the tiles and saved as a map file, beside GDAL's gdal_translate of
// the same window from a virtual mosaic of the same tiles to a raw raster.
// Target: no slower than gdal_translate.
//
//   bench_elevation_map [runs]            (5 runs of each by default)
//   bench_elevation_map --once DIR FILE   (one map from the tiles in DIR)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/FileIO.h"
#include "formats/ElevationPalette.h"
#include "formats/HgtMosaic.h"
#include "formats/MapFile.h"
#include "formats/TerrainImage.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const sky::MapBounds kBounds = {45.6, 44.4, -70.6, -71.7};  // north, south, east, west
const char* const kTiles[] = {"N45W072.hgt", "N45W071.hgt", "N44W072.hgt", "N44W071.hgt"};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double StatusMegabytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  return -1;
}

bool ResetPeakResident() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

struct Figures {
  std::vector<double> seconds;
  double peakMegabytes = -1;
  bool Empty() const { return seconds.empty(); }
  double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

void Print(const char* what, const Figures& f) {
  if (f.Empty()) return;
  std::printf("%-44s best %7.4f s  median %7.4f s", what, f.Best(), f.Median());
  if (f.peakMegabytes >= 0) std::printf("  peak resident %6.1f MB", f.peakMegabytes);
  std::printf("\n");
}

// Runs a program (no shell, output discarded) and waits for it: its time and
// its resident peak. False when it could not be run or failed.
bool RunProgram(const std::vector<std::string>& args, double& seconds, double& peakMegabytes) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto t0 = Clock::now();
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return false;
  seconds = Seconds(t0);
  peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Figures RunTimes(const std::vector<std::string>& args, int runs) {
  Figures f;
  for (int run = 0; run < runs; ++run) {
    double seconds = 0, peak = 0;
    if (!RunProgram(args, seconds, peak)) return {};
    f.seconds.push_back(seconds);
    f.peakMegabytes = std::max(f.peakMegabytes, peak);
  }
  return f;
}

// One map, as the Maps tab makes it: the grid from the tiles, saved.
int Once(const std::string& dir, const std::string& file) {
  sky::HgtMosaic mosaic;
  sky::TSIArray grid;
  std::vector<std::string> missing;
  std::int32_t lowest = 0, highest = 0;
  if (mosaic.BuildTerrainFromHgt(dir, kBounds, grid, missing, lowest, highest) !=
      sky::TerrainResult::Built)
    return 1;
  sky::SaveMapFile(kBounds, file, grid);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--once") == 0) return Once(argv[2], argv[3]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string tmpl = (fs::temp_directory_path() / "skybench-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const std::string raster = (dir / "RasterMaps").string() + "/";
  fs::create_directories(raster);
  for (const char* name : kTiles)
    fs::copy_file(SKYBENCH_TESTDATA_DIR "/hgt/N44W072.hgt", raster + name);
  const std::string kxm = (dir / "map.kxm").string();
  const sky::MapWindow window = sky::CutMapWindow(kBounds);
  std::printf("window N %.1f S %.1f E %.1f W %.1f: 4 tiles, grid of %zu x %zu samples\n",
              kBounds[sky::kNorth], kBounds[sky::kSouth], kBounds[sky::kEast], kBounds[sky::kWest],
              window.Rows(), window.Columns());

  // Whole processes first, while this one is small: ours and GDAL's.
  const Figures oursProcess = RunTimes({argv[0], "--once", raster, kxm}, runs);
  Figures gdal;
  std::string gdalSize;
  const std::string vrt = (dir / "mosaic.vrt").string(), raw = (dir / "gdal.raw").string();
  {
    std::vector<std::string> build = {"gdalbuildvrt", "-q", vrt};
    for (const char* name : kTiles) build.push_back(raster + name);
    double seconds = 0, peak = 0;
    if (RunProgram(build, seconds, peak)) {
      gdal = RunTimes({"gdal_translate", "-q", "-of", "ENVI", "-projwin", "-71.7", "45.6", "-70.6",
                       "44.4", vrt, raw},
                      runs);
      if (!gdal.Empty())
        gdalSize = std::to_string(fs::file_size(raw) / 2) + " samples (" +
                   std::to_string(fs::file_size(raw)) + " bytes)";
    }
  }

  // In this process: a mosaic made afresh for each map (every tile read), a
  // mosaic that keeps its tiles (a bound moved), and the picture.
  Figures cold, warm, paint;
  bool peakKnown = true;
  sky::TSIArray grid;
  std::vector<std::string> missing;
  std::int32_t lowest = 0, highest = 0;
  for (int run = 0; run < runs; ++run) {
    peakKnown = ResetPeakResident() && peakKnown;
    const auto t0 = Clock::now();
    sky::HgtMosaic mosaic;
    mosaic.BuildTerrainFromHgt(raster, kBounds, grid, missing, lowest, highest);
    sky::SaveMapFile(kBounds, kxm, grid);
    cold.seconds.push_back(Seconds(t0));
    cold.peakMegabytes = std::max(cold.peakMegabytes, StatusMegabytes("VmHWM"));
  }
  sky::HgtMosaic kept;
  kept.BuildTerrainFromHgt(raster, kBounds, grid, missing, lowest, highest);
  for (int run = 0; run < runs; ++run) {
    const auto t0 = Clock::now();
    kept.BuildTerrainFromHgt(raster, kBounds, grid, missing, lowest, highest);
    sky::SaveMapFile(kBounds, kxm, grid);
    warm.seconds.push_back(Seconds(t0));
  }
  sky::ElevationPalette palette;
  std::size_t pixels = 0;
  for (int run = 0; run < runs; ++run) {
    const auto t0 = Clock::now();
    pixels = sky::RenderTerrain(lowest, highest, grid, palette).Pixels.size();
    paint.seconds.push_back(Seconds(t0));
  }
  std::printf("map file %zu bytes, elevations %d .. %d m, picture %zu bytes\n",
              static_cast<std::size_t>(fs::file_size(kxm)), lowest, highest, pixels);

  Print("SkyBench, a process (read 4 tiles + save)", oursProcess);
  if (gdal.Empty()) {
    std::printf("gdal_translate could not run (is gdal-bin installed?)\n");
  } else {
    Print("gdal_translate of a 4-tile VRT to ENVI", gdal);
    std::printf("  GDAL's window: %s\n", gdalSize.c_str());
    std::printf("SkyBench / gdal_translate: best %.2f, median %.2f (target at most 1.00)\n",
                oursProcess.Best() / gdal.Best(), oursProcess.Median() / gdal.Median());
  }
  if (!peakKnown) std::printf("(the high-water mark cannot be reset here)\n");
  Print("in process: tiles read + save", cold);
  Print("in process: tiles kept (a bound moved) + save", warm);
  Print("in process: palette + picture", paint);
  fs::remove_all(dir);
  return 0;
}
