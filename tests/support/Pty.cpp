/*
 * Opens a pseudo-terminal pair in raw mode, keeps the master descriptor and exposes the slave's
 * path. It writes to the master and reads what the slave side sends, with waits bounded by poll.
 */
#include "tests/support/Pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace sky::test {

Pty::Pty() {
  // O_NOCTTY keeps the pair from becoming the test's controlling terminal; grantpt and unlockpt
  // must succeed before the slave can be opened.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
  slave_ = name;
  termios tio{};
  tcgetattr(master_, &tio);
  cfmakeraw(&tio);
  tcsetattr(master_, TCSANOW, &tio);
}

Pty::~Pty() { CloseMaster(); }

bool Pty::Write(const std::string& data) const {
  return ::write(master_, data.data(), data.size()) == static_cast<ssize_t>(data.size());
}

std::string Pty::ReadAvailable(int wait_ms) const {
  std::string got;
  pollfd p{master_, POLLIN, 0};
  while (::poll(&p, 1, wait_ms) > 0) {
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    // After the first data only 50 ms more are waited, so the call ends once the sender pauses. A
    // negative wait_ms makes the first wait unbounded.
    wait_ms = 50;
  }
  return got;
}

std::string Pty::ReadCount(std::size_t count, int wait_ms) const {
  using Clock = std::chrono::steady_clock;
  // One deadline bounds all reads by wait_ms. Each read asks only for what is still missing, so
  // later bytes stay for the next call.
  const auto deadline = Clock::now() + std::chrono::milliseconds(wait_ms);
  std::string got;
  while (got.size() < count) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void Pty::CloseMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace sky::test
