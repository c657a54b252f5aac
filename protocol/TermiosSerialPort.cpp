#include "protocol/TermiosSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The errors of a device that went away (adapter unplugged, simulator gone).
bool DeviceGone(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE; }

}  // namespace

TermiosSerialPort::~TermiosSerialPort() { Close(); }

void TermiosSerialPort::Fail(int error, int system_error) {
  error_ = error;
  system_error_ = system_error;
}

void TermiosSerialPort::Connect(const std::string& device) {
  ResetLastError();
  if (IsOpen()) Close();
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    Fail(err == EBUSY ? serial_error::kInUse : serial_error::kNotOpen, err);
    return;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {  // not a terminal at all
    const int err = errno;
    ::close(fd);
    Fail(serial_error::kWrongParameter, err);
    return;
  }
  ::cfmakeraw(&tio);
  ::cfsetispeed(&tio, B115200);
  ::cfsetospeed(&tio, B115200);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    const int err = errno;
    ::close(fd);
    Fail(serial_error::kWrongParameter, err);
    return;
  }
  fd_ = fd;
  pending_.clear();
  Notify(SerialStatus::Connect, device);
}

void TermiosSerialPort::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

void TermiosSerialPort::SendString(const std::string& data) {
  ResetLastError();
  if (!IsOpen()) return Fail(serial_error::kNotOpen, 0);
  const auto deadline = Clock::now() + std::chrono::milliseconds(deadlock_ms_);
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      Notify(SerialStatus::WriteCount, std::to_string(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      const int err = errno;
      return Fail(DeviceGone(err) ? serial_error::kNoDeviceAnswer : serial_error::kTransmitFull,
                  err);
    }
    // The output buffer is full: wait for room, at most until the deadlock time-out.
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return Fail(serial_error::kTransmitFull, 0);
    pollfd p{fd_, POLLOUT, 0};
    const int r = ::poll(&p, 1, left);
    if (r < 0 && errno != EINTR) return Fail(serial_error::kTransmitFull, errno);
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
      return Fail(serial_error::kNoDeviceAnswer, EIO);
  }
}

bool TermiosSerialPort::ReadSome(std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // With a waiting hook, the wait goes in slices and the hook is asked
    // after each slice that brought nothing.
    int wait = MillisecondsLeft(deadline);
    if (OnWait && wait > kWaitSliceMs) wait = kWaitSliceMs;
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      Fail(serial_error::kNotRead, errno);
      return false;
    }
    if (r == 0) {
      if (MillisecondsLeft(deadline) == 0) {
        Fail(serial_error::kTimeout, 0);
        return false;
      }
      if (!KeepWaiting()) {
        Fail(serial_error::kCancelled, 0);
        return false;
      }
      continue;
    }
    if (p.revents & POLLNVAL) {
      Fail(serial_error::kNotOpen, EBADF);
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      pending_.append(buffer, static_cast<std::size_t>(n));
      Notify(SerialStatus::ReadCount, std::to_string(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (p.revents & (POLLHUP | POLLERR)) {
        Fail(serial_error::kNoDeviceAnswer, EIO);
        return false;
      }
      continue;
    }
    // End of file or a read error: the device is gone.
    Fail(serial_error::kNoDeviceAnswer, n < 0 ? errno : EIO);
    return false;
  }
}

std::string TermiosSerialPort::RecvLine(int silence_ms) {
  ResetLastError();
  if (!IsOpen()) {
    Fail(serial_error::kNotOpen, 0);
    return {};
  }
  // Each byte may come up to silence_ms after the one before (the first one
  // after the start), and the whole line must come within the line bound: a
  // long reply at the line rate arrives, a device that trickles bytes without
  // ever ending the line cannot hold the exchange.
  const auto silence = std::chrono::milliseconds(silence_ms);
  const auto bound = Clock::now() + std::chrono::milliseconds(LineBound());
  auto quiet_until = Clock::now() + silence;
  auto next_wait_call = Clock::now() + std::chrono::milliseconds(kWaitSliceMs);
  std::size_t searched = 0;
  for (;;) {
    const std::size_t end = pending_.find("\r\n", searched);
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 2);
      return line;
    }
    if (pending_.size() > kMaxLineLength) {
      pending_.clear();
      Fail(serial_error::kMaxBuffer, 0);
      return {};
    }
    searched = pending_.empty() ? 0 : pending_.size() - 1;
    if (Clock::now() >= bound) {  // bytes keep coming, the line never ends
      pending_.clear();
      Fail(serial_error::kTimeout, 0);
      return {};
    }
    // Bytes that come often keep the slices of ReadSome from running out:
    // the hook is still asked at its interval.
    if (Clock::now() >= next_wait_call) {
      next_wait_call = Clock::now() + std::chrono::milliseconds(kWaitSliceMs);
      if (!KeepWaiting()) {
        pending_.clear();
        Fail(serial_error::kCancelled, 0);
        return {};
      }
    }
    if (!ReadSome(std::min(quiet_until, bound))) {
      pending_.clear();  // a part line is of no use to the next exchange
      return {};
    }
    quiet_until = Clock::now() + silence;
  }
}

void TermiosSerialPort::Purge() {
  ResetLastError();
  if (!IsOpen()) return Fail(serial_error::kNotOpen, 0);
  pending_.clear();
  if (::tcflush(fd_, TCIOFLUSH) != 0 && DeviceGone(errno))
    Fail(serial_error::kNoDeviceAnswer, errno);
}

void TermiosSerialPort::Flush() {
  ResetLastError();
  if (!IsOpen()) return Fail(serial_error::kNotOpen, 0);
  const auto deadline = Clock::now() + std::chrono::milliseconds(deadlock_ms_);
  for (;;) {
    int queued = 0;
    if (::ioctl(fd_, TIOCOUTQ, &queued) != 0) {
      // A device that cannot tell its queue has nothing we could wait for.
      if (DeviceGone(errno)) Fail(serial_error::kNoDeviceAnswer, errno);
      return;
    }
    if (queued <= 0) return;
    if (MillisecondsLeft(deadline) == 0) return Fail(serial_error::kTransmitFull, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace sky
