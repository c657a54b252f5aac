// Times the AirSpaces tab showing a national OpenAir file of about 1.4 MB
// (the shared German file three times over, 2034 airspaces): from the click
// on "Load from file" (the file dialog answered at once) until the grid view
// has painted the new rows, offscreen, in the real main window.
// Target: the grid shown in under 0.5 s.
//   bench_airspaces_tab [runs]
#include <stdlib.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AirSpacesTab.h"
#include "app/DialogService.h"
#include "app/MainWindow.h"
#include "data/FileIO.h"
#include "formats/OpenAirReader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Answers the open dialog with the file and the OpenAir filter; counts the
// warnings a user would have had to click away.
class BenchDialogs : public sky::app::DialogService {
 public:
  std::string File;
  int Warnings = 0;
  bool AskYesNo(const std::string&) override { return true; }
  void Warn(const std::string&) override { ++Warnings; }
  void Error(const std::string&) override { ++Warnings; }
  bool OpenFile(sky::app::FileDialogRequest& request) override {
    request.FileName = File;
    request.FilterIndex = 2;
    return true;
  }
  bool SaveFile(sky::app::FileDialogRequest&) override { return false; }
  int Exec(QDialog&) override { return QDialog::Rejected; }
};

// Notes when the watched widget paints.
class PaintWatch : public QObject {
 public:
  bool painted = false;
  Clock::time_point at;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !painted) {
      painted = true;
      at = Clock::now();
    }
    return QObject::eventFilter(watched, event);
  }
};

struct Figures {
  double best, median;
};

Figures Summary(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// A private home, settings folder and runtime folder, no serial device.
std::string PrepareProcess() {
  char pattern[] = "/tmp/skybench-bench-XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr) return {};
  const std::string root = dir;
  const std::string run = root + "/run";
  ::mkdir(run.c_str(), 0700);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("HOME", root.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  ::setenv("SKYBENCH_SERIAL_PORTS", (root + "/no-device-*").c_str(), 1);
  return root;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string root = PrepareProcess();
  if (root.empty()) {
    std::printf("cannot make a temporary folder\n");
    return 1;
  }
  QApplication app(argc, argv);

  const std::string german = sky::ReadWholeFile(std::string(SKYBENCH_TESTDATA_DIR) +
                                                "/openair/2026_03_Airspace_Germany_OA1.txt");
  const std::string national = german + german + german;
  const std::string file = root + "/national.txt";
  sky::WriteFileAtomic(file, national);
  const sky::OpenAirResult parsed = sky::ParseOpenAir(national);
  if (!parsed.ok) {
    std::printf("import failed: %s\n", parsed.message.c_str());
    return 1;
  }

  BenchDialogs dialogs;
  dialogs.File = file;
  sky::app::TSMain window(&dialogs);
  window.show();
  window.ShowTab(sky::app::TabIndex::AirSpaces);
  QCoreApplication::processEvents();
  sky::app::AirSpacesTab& tab = *window.AirSpaces();
  QTableView* view = tab.GridView();
  PaintWatch watch;
  view->viewport()->installEventFilter(&watch);

  std::vector<double> toGrid, toPaint;
  int rows = 0;
  for (int i = 0; i < runs; ++i) {
    // An empty tab first, so that every run shows the whole list anew.
    window.State().Saved(sky::app::DataKind::AirSpaces) = true;
    tab.pnasclearClick();
    QCoreApplication::processEvents();
    dialogs.Warnings = 0;
    watch.painted = false;

    const auto t0 = Clock::now();
    tab.pnasloadClick();
    const auto loaded = Clock::now();
    // The window's event loop runs on: the view lays out and paints.
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted && guard.elapsed() < 10000) QCoreApplication::processEvents();
    if (!watch.painted) {
      std::printf("the grid view never painted\n");
      return 1;
    }
    toGrid.push_back(Milliseconds(t0, loaded));
    toPaint.push_back(Milliseconds(t0, watch.at));
    rows = view->model()->rowCount();
  }

  std::printf("OpenAir file: %zu bytes, %zu airspaces; grid rows shown: %d (%d runs)\n",
              national.size(), parsed.airspaces.size(), rows, runs);
  std::printf("warnings during a load: %d\n", dialogs.Warnings);
  const Figures grid = Summary(toGrid), paint = Summary(toPaint);
  std::printf("%-46s best %7.2f ms   median %7.2f ms\n", "click to grid filled and sized",
              grid.best, grid.median);
  std::printf("%-46s best %7.2f ms   median %7.2f ms   (target < 500 ms)\n",
              "click to grid painted", paint.best, paint.median);
  return 0;
}
