#pragma once
// The serial line to the instrument, as the commands and the device link use
// it. The real port is TermiosSerialPort; tests use a scripted port.
//
// Every operation resets the last error when it starts and sets it when it
// fails, so LastError() always tells about the most recent operation.
#include <functional>
#include <string>

namespace sky {

// Error numbers of the port (LastError()).
namespace serial_error {
inline constexpr int kAlreadyOpen = 9991;
inline constexpr int kInUse = 9992;
inline constexpr int kWrongParameter = 9993;
inline constexpr int kNotOpen = 9994;
inline constexpr int kNoDeviceAnswer = 9995;
inline constexpr int kMaxBuffer = 9996;
inline constexpr int kTimeout = 9997;
inline constexpr int kNotRead = 9998;
inline constexpr int kFrame = 9999;
inline constexpr int kOverrun = 10000;
inline constexpr int kReceiveOverflow = 10001;
inline constexpr int kParity = 10002;
inline constexpr int kTransmitFull = 10003;
}  // namespace serial_error

enum class SerialStatus { Connect, ReadCount, WriteCount };

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Opens the device at 115200 baud, 8 data bits, no parity, one stop bit,
  // raw, without flow control and without a lock file. A port that is already
  // open is closed first. Sets LastError() (and LastSystemError()) on failure.
  virtual void Connect(const std::string& device) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // How long a send or a flush may wait for the line before failing.
  virtual void SetDeadlockTimeout(int ms) = 0;
  virtual void SendString(const std::string& data) = 0;
  // One line up to CR LF, the terminator removed, all of it within timeout_ms;
  // "" and an error on failure.
  virtual std::string RecvLine(int timeout_ms) = 0;
  // Discards pending input and output.
  virtual void Purge() = 0;
  // Waits until the output has been sent.
  virtual void Flush() = 0;
  // 0 = no error, else one of serial_error's numbers.
  virtual int LastError() const = 0;
  virtual void ResetLastError() = 0;
  // The system's errno behind the last failure (EACCES when the user may not
  // open the device), 0 when there is none.
  virtual int LastSystemError() const = 0;

  // Status events: Connect when the port opens (value: the device), ReadCount
  // and WriteCount with the number of bytes just moved (value: decimal text).
  std::function<void(SerialStatus, const std::string& value)> OnStatus;

 protected:
  void Notify(SerialStatus reason, const std::string& value) {
    if (OnStatus) OnStatus(reason, value);
  }
};

}  // namespace sky
