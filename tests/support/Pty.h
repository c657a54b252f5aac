#pragma once
// A raw pseudo-terminal whose master side the test holds: the slave's name is
// a serial device that answers only what the test writes (or nothing).
#include <cstddef>
#include <string>

namespace sky::test {

class Pty {
 public:
  Pty();  // throws std::runtime_error when no pseudo-terminal can be made
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  const std::string& Slave() const { return slave_; }
  // Writes all of data to the master side; false when it could not.
  bool Write(const std::string& data) const;
  // What arrives within wait_ms (then within 50 ms of the last bytes).
  std::string ReadAvailable(int wait_ms) const;
  // Reads until `count` bytes have arrived or wait_ms has passed; what came.
  std::string ReadCount(std::size_t count, int wait_ms) const;
  // Closes the master: the device vanishes for whoever holds the slave.
  void CloseMaster();

 private:
  int master_ = -1;
  std::string slave_;
};

}  // namespace sky::test
