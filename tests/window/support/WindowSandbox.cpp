/*
 * Keeps window tests away from the user's own environment, at two levels. Before the QApplication
 * exists, the process-wide set-up points HOME, the configuration folder, the runtime folder and
 * serial discovery into one temporary folder that lasts for the whole run. Each WindowSandbox then
 * sets the same variables to its own folders, remembers their earlier values and puts them back
 * when it is destroyed. Serial discovery matches no device at first; after StartSimulator it
 * matches only the simulator's devices.
 */
#include "support/WindowSandbox.h"

#include <sys/stat.h>

#include <QPlainTextEdit>
#include <QTabWidget>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/FileIO.h"

namespace sky::test {

namespace {

std::optional<std::string> GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::nullopt : std::optional<std::string>(v);
}

}  // namespace

void PrepareWindowTestProcess() {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Static, so the folder outlives every sandbox and every test.
  static TempDir processDir;  // removed when the program ends
  const std::string run = processDir.Path() + "/run";
  ::mkdir(run.c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
  ::setenv("HOME", processDir.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (processDir.Path() + "/config").c_str(), 1);
  ::setenv("SKYBENCH_SERIAL_PORTS", (processDir.Path() + "/no-device-*").c_str(), 1);
  // HTTP goes straight to the tests' own server on 127.0.0.1, never through a proxy.
  for (const char* proxy :
       {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
    ::unsetenv(proxy);
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
}

bool RequestedLocaleInForce() {
  const char* wanted = std::getenv("LC_ALL");
  if (wanted == nullptr || *wanted == '\0') return true;
  const char* current = std::setlocale(LC_ALL, nullptr);
  // setlocale with nullptr only reads the current locale. An unset or empty LC_ALL asks for no
  // locale and passes.
  if (current != nullptr && std::strcmp(current, wanted) == 0) return true;
  std::fprintf(stderr,
               "LC_ALL=%s, but the C library runs under the locale \"%s\": is that locale "
               "installed (tools/install-deps.sh generates it)?\n",
               wanted, current != nullptr ? current : "");
  return false;
}

WindowSandbox::WindowSandbox() {
  std::filesystem::create_directories(Home());
  const std::string run = Root() + "/run";
  ::mkdir(run.c_str(), 0700);
  SetEnv("HOME", Home());
  SetEnv("XDG_CONFIG_HOME", ConfigHome());
  SetEnv("XDG_RUNTIME_DIR", run);
  // No serial device until the simulator starts.
  SetEnv("SKYBENCH_SERIAL_PORTS", Root() + "/dev/tty*");
}

WindowSandbox::~WindowSandbox() {
  // The window is destroyed before the simulator stops, and the environment is restored last.
  window_.reset();
  if (sim_) sim_->Stop();
  sim_.reset();
  for (const auto& [name, value] : savedEnv_) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
}

void WindowSandbox::SetEnv(const char* name, const std::string& value) {
  // Only the first value is saved, so after a second SetEnv of the same name (StartSimulator's
  // serial pattern) the value from before the sandbox is still what comes back. A variable that
  // was unset is unset again.
  if (!savedEnv_.count(name)) savedEnv_[name] = GetEnv(name);
  ::setenv(name, value.c_str(), 1);
}

void WindowSandbox::WriteSettings(const std::string& text) const {
  std::filesystem::create_directories(ConfigHome());
  WriteFileAtomic(SettingsPath(), text);
}

VyrSim& WindowSandbox::StartSimulator(VyrSimOptions options) {
  sim_ = std::make_unique<VyrSim>(Root() + "/sim", std::move(options));
  SetEnv("SKYBENCH_SERIAL_PORTS", sim_->DeviceFolder() + "/*");
  return *sim_;
}

app::TSMain& WindowSandbox::CreateWindow(bool show) {
  window_ = std::make_unique<app::TSMain>(&dialogs_);
  if (show) {
    window_->show();
    // processEvents runs the events queued by show, such as the first-show steps, before the test
    // goes on.
    QCoreApplication::processEvents();
  }
  return *window_;
}

std::string WindowSandbox::LogText() const {
  // Gives an empty string when the window has no "Memo1" log.
  auto* memo = window_->findChild<QPlainTextEdit*>("Memo1");
  return memo == nullptr ? std::string() : memo->toPlainText().toStdString();
}

int WindowSandbox::CurrentTab() const {
  return window_->findChild<QTabWidget*>("MainPageControl")->currentIndex();
}

}  // namespace sky::test
