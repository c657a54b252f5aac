/*
 * Runs the Python simulator as a child process working in one folder. The constructor waits for
 * the device link the child creates, and the accessors read the files it writes there. TempDir
 * makes a uniquely named folder and removes it with its contents. Running reaps the child without
 * blocking. Stop asks the child to end with SIGTERM and kills it if it lingers, and the destructor
 * calls Stop.
 */
#include "tests/support/VyrSim.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

extern char** environ;

namespace sky::test {

namespace fs = std::filesystem;

namespace {

// A missing file gives an empty string, which FlashPage treats as a page that was never written.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

const char* ReadingName(FlightLengthReading reading) {
  return reading == FlightLengthReading::ByteCount ? "byte count" : "end position";
}

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp. mkdtemp rewrites the XXXXXX in place, so it needs
  // a writable, NUL-terminated copy.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/skybench-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(path_, ignored);
}

VyrSim::VyrSim(const std::string& folder, VyrSimOptions options) : folder_(folder) {
  fs::create_directories(folder_ + "/dev");
  fs::create_directories(folder_ + "/state");
  device_ = folder_ + "/dev/" + options.linkName;
  std::error_code ignored;
  // An earlier record is removed so ReceivedSentences sees only this run.
  fs::remove(folder_ + "/received.txt", ignored);

  std::vector<std::string> args = {"/usr/bin/python3",
                                   SKYBENCH_VYRSIM,
                                   "--link",
                                   device_,
                                   "--record",
                                   folder_ + "/received.txt",
                                   "--state",
                                   folder_ + "/state",
                                   "--flights-json",
                                   FlightsJsonPath(),
                                   "--model",
                                   options.model,
                                   "--firmware",
                                   options.firmware,
                                   "--serial",
                                   options.serial,
                                   "--pilot",
                                   options.pilot,
                                   "--erase-on",
                                   options.eraseOn,
                                   "--past-end",
                                   options.pastEnd,
                                   "--exit-with-parent",
                                   "--verbose"};
  args.push_back("--flight-length");
  args.push_back(options.flightLength == FlightLengthReading::ByteCount ? "count" : "end");
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  std::vector<char*> argv;
  // The pointers stay valid because args is not changed again before the spawn.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const std::string logPath = folder_ + "/vyrsim.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdin reads /dev/null, and stdout goes to the log. The dup2 after the open sends
  // stderr into the same log.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno. pid_ is set to -1 so that
  // nothing later waits on it.
  if (rc != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start the simulator: " + std::string(strerror(rc)));
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The link appearing means the simulator is ready. The loop polls every 10 ms for up to 10 s and
  // gives up early when the child has exited. Stop is called before throwing because a constructor
  // that throws never reaches the destructor.
  while (!fs::is_symlink(fs::symlink_status(device_, ignored))) {
    if (!Running() || std::chrono::steady_clock::now() > deadline) {
      Stop();
      throw std::runtime_error("the simulator did not start: " + ReadAll(logPath));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

VyrSim::~VyrSim() { Stop(); }

std::string VyrSim::DevicePath() const { return device_; }

std::string VyrSim::DeviceFolder() const { return folder_ + "/dev"; }

std::vector<std::string> VyrSim::ReceivedSentences() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadAll(folder_ + "/received.txt"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string VyrSim::ConfigImage() const { return ReadAll(folder_ + "/state/config.bin"); }

std::string VyrSim::FlashPage(int page) const {
  char name[32];
  std::snprintf(name, sizeof name, "/state/page-%03d.bin", page);
  std::string data = ReadAll(folder_ + name);
  // A missing page reads as 4096 bytes of 0xFF. Example: page 7 is read from "page-007.bin".
  return data.empty() ? std::string(4096, '\xFF') : data;
}

std::string VyrSim::FlightsJsonPath() const { return folder_ + "/flights.json"; }

std::vector<SimFlight> VyrSim::Flights() const { return ReadSimFlights(FlightsJsonPath()); }

bool VyrSim::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // WNOHANG reaps an exited child without blocking, and ECHILD means it is already gone. pid_
  // becomes -1 in both cases so no later call signals or waits on a reused id.
  const pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_ || (done < 0 && errno == ECHILD)) {
    pid_ = -1;
    return false;
  }
  return true;
}

void VyrSim::Stop() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // The loop polls every 5 ms for up to 5 s after SIGTERM. After that the child is killed and
  // waited for with a blocking waitpid.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace sky::test
