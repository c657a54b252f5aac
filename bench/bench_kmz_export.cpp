// Times the KMZ logbook export of a full flight memory (256 blocks, 45,568
// points) and measures the resident memory it needs, beside gpsbabel's
// conversion of the same flight's IGC file to KML.
// Targets: peak resident memory of the export under 64 MB; its time at most
// 0.7 of gpsbabel's.
//
//   bench_kmz_export [runs]     (5 runs of each by default)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/DateTime.h"
#include "data/FlightMemory.h"
#include "data/MemoryStream.h"
#include "formats/IgcWriter.h"
#include "formats/KmzLogbook.h"
#include "tests/support/FlightFixtures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS"); -1 when absent.
double StatusMegabytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  return -1;
}

// Lowers the process's resident high-water mark to what is resident now, so
// that VmHWM then shows the peak of what follows alone.
bool ResetPeakResident() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

struct Figures {
  std::vector<double> seconds;
  double peakMegabytes = -1;  // the largest of the runs
  double Best() const { return *std::min_element(seconds.begin(), seconds.end()); }
  double Median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    return s[s.size() / 2];
  }
};

// Runs a program (no shell) and waits for it: its time in seconds and its
// resident peak in megabytes. Returns false when it could not be run or failed.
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

// A process forked before the benchmark holds anything, which runs gpsbabel
// when asked. A child's resident peak counts the memory of the process that
// started it, so gpsbabel is started from this small one rather than from the
// benchmark with its decoded flight.
class Launcher {
 public:
  Launcher() {
    int request[2], answer[2];
    if (::pipe(request) != 0 || ::pipe(answer) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(request[1]);
      ::close(answer[0]);
      Serve(request[0], answer[1]);
      ::_exit(0);
    }
    ::close(request[0]);
    ::close(answer[1]);
    request_ = request[1];
    answer_ = answer[0];
  }
  ~Launcher() {
    ::close(request_);
    ::close(answer_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // Runs gpsbabel `runs` times from the IGC file to a KML file.
  Figures Gpsbabel(const std::string& igc, const std::string& kml, int runs) {
    Figures f;
    const std::string message = igc + '\n' + kml + '\n' + std::to_string(runs) + '\n';
    if (pid_ <= 0 ||
        ::write(request_, message.data(), message.size()) != static_cast<ssize_t>(message.size()))
      return f;
    for (int run = 0; run < runs; ++run) {
      double figures[2];
      if (::read(answer_, figures, sizeof figures) != static_cast<ssize_t>(sizeof figures) ||
          figures[0] < 0)
        return {};
      f.seconds.push_back(figures[0]);
      f.peakMegabytes = std::max(f.peakMegabytes, figures[1]);
    }
    return f;
  }

 private:
  static void Serve(int in, int out) {
    std::string text;
    char c;
    for (int lines = 0; lines < 3 && ::read(in, &c, 1) == 1;) {
      text += c;
      if (c == '\n') ++lines;
    }
    const std::size_t a = text.find('\n'), b = text.find('\n', a + 1);
    if (b == std::string::npos) return;
    const std::string igc = text.substr(0, a), kml = text.substr(a + 1, b - a - 1);
    for (int run = 0, runs = std::atoi(text.c_str() + b + 1); run < runs; ++run) {
      double figures[2] = {-1, -1};
      if (!RunProgram({"gpsbabel", "-i", "igc", "-f", igc, "-o", "kml", "-F", kml}, figures[0],
                      figures[1]))
        figures[0] = -1;
      if (::write(out, figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) return;
      if (figures[0] < 0) return;
    }
  }

  pid_t pid_ = -1;
  int request_ = -1, answer_ = -1;
};

void Print(const char* what, const Figures& f) {
  std::printf("%-34s best %6.3f s  median %6.3f s  peak resident %6.1f MB\n", what, f.Best(),
              f.Median(), f.peakMegabytes);
}

}  // namespace

int main(int argc, char** argv) {
  Launcher launcher;  // first, while the process is small
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::string tmpl = (fs::temp_directory_path() / "skybench-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;

  sky::TrackPointList points;
  sky::FlightStats stats;
  {
    sky::MemoryStream image(sky::test::FullRingFlightImage());
    int errors = 0;
    stats = sky::DecodeFlightImage(image, points, errors);
  }
  const sky::KmzTexts texts = sky::test::LogbookTexts(stats);
  const std::string igc = (dir / "flight.igc").string();
  sky::SaveIgcFlight(
      igc, points,
      {"Anna Rossi", "Ozone", "D12", stats.Model, stats.SerialNumber, stats.FirmwareVersion},
      sky::DefaultIgcSigningKey());
  std::printf("full flight memory: %zu points, IGC file %.1f MB\n", points.size(),
              static_cast<double>(fs::file_size(igc)) / 1e6);

  // The export, each run in the same process; the resident peak of each run
  // is measured from what was resident just before it.
  Figures kmz;
  const std::string kmzPath = (dir / "flight.kmz").string();
  const double before = StatusMegabytes("VmRSS");
  bool peakKnown = true;
  for (int run = 0; run < runs; ++run) {
    peakKnown = ResetPeakResident() && peakKnown;
    const auto t0 = Clock::now();
    sky::SaveKmzFlight(kmzPath, texts, stats.Duration, stats.PointCount, points);
    kmz.seconds.push_back(Seconds(t0));
    kmz.peakMegabytes = std::max(kmz.peakMegabytes, StatusMegabytes("VmHWM"));
  }
  std::printf("resident before the export: %.1f MB (the decoded track and the program)\n", before);
  if (!peakKnown) {
    std::printf("(the high-water mark cannot be reset here: the peak shown is the process's)\n");
  }
  Print("SaveKmzFlight (KML + deflate)", kmz);
  std::printf("  archive %.1f MB\n", static_cast<double>(fs::file_size(kmzPath)) / 1e6);

  const std::string kml = (dir / "gpsbabel.kml").string();
  const Figures babel = launcher.Gpsbabel(igc, kml, runs);
  if (babel.seconds.empty())
    std::printf("gpsbabel could not convert the IGC file (is it installed?)\n");
  if (!babel.seconds.empty()) {
    Print("gpsbabel -i igc -o kml", babel);
    std::printf("  KML %.1f MB\n", static_cast<double>(fs::file_size(kml)) / 1e6);
    std::printf("export / gpsbabel: best %.2f, median %.2f (target at most 0.70)\n",
                kmz.Best() / babel.Best(), kmz.Median() / babel.Median());
  }
  std::printf("export peak resident memory: %.1f MB (target under 64 MB)\n", kmz.peakMegabytes);
  fs::remove_all(dir);
  return 0;
}
