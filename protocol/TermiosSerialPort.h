#pragma once
// The serial port on a POSIX terminal device (USB serial adapter, or the
// simulator's pseudo-terminal), driven through termios and poll.
#include <chrono>
#include <string>

#include "protocol/SerialPort.h"

namespace sky {

class TermiosSerialPort : public SerialPort {
 public:
  TermiosSerialPort() = default;
  ~TermiosSerialPort() override;
  TermiosSerialPort(const TermiosSerialPort&) = delete;
  TermiosSerialPort& operator=(const TermiosSerialPort&) = delete;

  void Connect(const std::string& device) override;
  void Close() override;
  bool IsOpen() const override { return fd_ >= 0; }
  void SetDeadlockTimeout(int ms) override { deadlock_ms_ = ms; }
  void SendString(const std::string& data) override;
  std::string RecvLine(int silence_ms) override;
  void Purge() override;
  void Flush() override;
  int LastError() const override { return error_; }
  void ResetLastError() override {
    error_ = 0;
    system_error_ = 0;
  }
  int LastSystemError() const override { return system_error_; }

 private:
  void Fail(int error, int system_error);
  // Appends what arrives before the deadline to pending_; false on error,
  // on the deadline (kTimeout) and when OnWait gives the wait up (kCancelled).
  bool ReadSome(std::chrono::steady_clock::time_point deadline);

  int fd_ = -1;
  int deadlock_ms_ = 10000;
  int error_ = 0;
  int system_error_ = 0;
  std::string pending_;  // bytes received after the last line returned
};

}  // namespace sky
