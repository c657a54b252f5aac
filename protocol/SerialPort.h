#pragma once
// The serial line to the instrument, as the commands and the device link use
// it. The real port is TermiosSerialPort; tests use a scripted port.
//
// Every operation resets the last error when it starts and sets it when it
// fails, so LastError() always tells about the most recent operation.
#include <cstddef>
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
// The wait for a reply was given up through OnWait (the user's abort);
// negated it is the commands' "cancelled by the user" (-100).
inline constexpr int kCancelled = 100;
}  // namespace serial_error

// The longest reply line a port takes; a longer one fails with kMaxBuffer.
// The reply to a read of a whole 4096-byte page has 8,204 characters; the
// flight list ("$PKXFFLL," count "," 28 hex digits per entry "*" checksum)
// fits up to 2,339 entries, well beyond the 1,300 or so of a flight memory
// filled with short flights.
inline constexpr std::size_t kMaxLineLength = 65536;

// How long one reply line may take in all, from the start of the receive to
// its CR LF, however the device paces its bytes. At 115200 baud a character
// takes 10 bits (start bit, 8 data bits, stop bit): 11,520 characters a
// second, so the longest line (65,536 characters and CR LF) takes 5.69 s on
// the wire. The bound allows the instrument the 3 s it may keep silent before
// its first byte, then that line at full rate and as much again for adapters
// that deliver in bursts and for pauses between the instrument's memory reads:
// 3 + 2 x 5.69 = 14.4 s, rounded up to 15 s. A device that trickles bytes
// without ending its line so cannot hold an exchange longer than this.
inline constexpr int kLineBoundMs = 15000;

// How often a waiting receive calls OnWait.
inline constexpr int kWaitSliceMs = 50;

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
  // One line up to CR LF, the terminator removed; "" and an error on
  // failure. The device may keep silent for at most silence_ms before the
  // first byte and between two bytes (kTimeout after a longer silence), and
  // the whole line must arrive within LineBound() (kTimeout as well).
  virtual std::string RecvLine(int silence_ms) = 0;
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

  // Called about every kWaitSliceMs while RecvLine waits for the device;
  // returning false gives the receive up at once with kCancelled. Empty: the
  // receive waits without interruption.
  std::function<bool()> OnWait;

  // The overall bound of a reply line; kLineBoundMs unless set otherwise.
  void SetLineBound(int ms) { line_bound_ms_ = ms; }
  int LineBound() const { return line_bound_ms_; }

 protected:
  void Notify(SerialStatus reason, const std::string& value) {
    if (OnStatus) OnStatus(reason, value);
  }
  // False when OnWait asks to give the wait up.
  bool KeepWaiting() { return !OnWait || OnWait(); }

 private:
  int line_bound_ms_ = kLineBoundMs;
};

}  // namespace sky
