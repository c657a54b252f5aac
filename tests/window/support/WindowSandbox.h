#pragma once
// A sandbox per window test: a temporary HOME, configuration folder and
// private runtime folder, serial discovery pointed at the sandbox (or at the
// instrument simulator), scripted dialogs and the main window.
#include <QApplication>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/AppSettings.h"
#include "app/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "tests/support/VyrSim.h"

namespace sky::test {

class WindowSandbox {
 public:
  WindowSandbox();
  ~WindowSandbox();
  WindowSandbox(const WindowSandbox&) = delete;
  WindowSandbox& operator=(const WindowSandbox&) = delete;

  const std::string& Root() const { return dir_.Path(); }
  std::string Home() const { return Root() + "/home"; }
  std::string ConfigHome() const { return Root() + "/config"; }
  std::string SettingsPath() const {
    return ConfigHome() + "/" + sky::app::ExecutableName() + ".cfg";
  }
  // Writes a settings file before the window is created.
  void WriteSettings(const std::string& text) const;

  // Starts the simulator and points serial discovery at its device only.
  VyrSim& StartSimulator(VyrSimOptions options = {});
  VyrSim& Simulator() { return *sim_; }

  // Creates the main window (and shows it, running its first-show steps).
  app::TSMain& CreateWindow(bool show = true);
  app::TSMain& Window() { return *window_; }
  ScriptedDialogs& Dialogs() { return dialogs_; }

  std::string LogText() const;
  int CurrentTab() const;

 private:
  void SetEnv(const char* name, const std::string& value);

  TempDir dir_;
  std::map<std::string, std::optional<std::string>> savedEnv_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<VyrSim> sim_;
  std::unique_ptr<app::TSMain> window_;
};

// Process set-up before the QApplication exists: offscreen platform, a
// private runtime folder and a temporary HOME, so no test reaches the real one;
// no HTTP proxy.
void PrepareWindowTestProcess();

// After the QApplication has made the user's locale current: false (with the
// reason on standard error) when LC_ALL names a locale the C library does not
// run under, so a run meant for a decimal-comma locale cannot quietly pass
// under "C" on a system that lacks that locale.
bool RequestedLocaleInForce();

}  // namespace sky::test

// main() of a window test program.
#define SKYBENCH_WINDOW_TEST_MAIN(TestClass)            \
  int main(int argc, char** argv) {                     \
    sky::test::PrepareWindowTestProcess();              \
    QApplication app(argc, argv);                       \
    if (!sky::test::RequestedLocaleInForce()) return 1; \
    app.setAttribute(Qt::AA_Use96Dpi, true);            \
    TestClass test;                                     \
    QTEST_SET_MAIN_SOURCE_PATH                          \
    return QTest::qExec(&test, argc, argv);             \
  }
