// The termios port on a bare pseudo-terminal whose other end the test drives.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/TermiosSerialPort.h"
#include "tests/support/NumberText.h"
#include "tests/support/Pty.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;

using test::Pty;

// Waits for things that are expected to happen at once get this long: the
// machines running the tests are shared and noisy.
constexpr int kGenerousMs = 10000;

long ElapsedMs(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Waits until the terminal's input queue holds at least `bytes` bytes.
bool WaitForInput(const std::string& device, int bytes) {
  const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kGenerousMs);
  int queued = 0;
  while (::ioctl(fd, FIONREAD, &queued) == 0 && queued < bytes && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ::close(fd);
  return queued >= bytes;
}

// Writes `count` pieces of `piece` to the pty, `gap` apart, until told to stop.
class Trickle {
 public:
  Trickle(const Pty& pty, std::string piece, std::chrono::milliseconds gap, int count,
          std::string tail = {})
      : thread_([this, &pty, piece, gap, count, tail] {
          for (int i = 0; i < count && !stop_; ++i) {
            pty.Write(piece);
            std::this_thread::sleep_for(gap);
          }
          if (!stop_ && !tail.empty()) pty.Write(tail);
        }) {}
  ~Trickle() {
    stop_ = true;
    thread_.join();
  }
  Trickle(const Trickle&) = delete;
  Trickle& operator=(const Trickle&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(TermiosSerialPort, OpensRawAt115200WithoutFlowControl) {
  Pty pty;
  TermiosSerialPort port;
  std::vector<std::string> connects;
  port.OnStatus = [&](SerialStatus reason, const std::string& value) {
    if (reason == SerialStatus::Connect) connects.push_back(value);
  };
  port.Connect(pty.Slave());
  ASSERT_TRUE(port.IsOpen());
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_EQ(connects, std::vector<std::string>{pty.Slave()});

  const int fd = ::open(pty.Slave().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios tio{};
  ASSERT_EQ(tcgetattr(fd, &tio), 0);
  ::close(fd);
  EXPECT_EQ(cfgetospeed(&tio), B115200);
  EXPECT_EQ(cfgetispeed(&tio), B115200);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
  EXPECT_NE(tio.c_cflag & CREAD, 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST(TermiosSerialPort, SendsAndReceivesLinesWithByteCounts) {
  Pty pty;
  TermiosSerialPort port;
  long written = 0, read = 0;
  port.OnStatus = [&](SerialStatus reason, const std::string& value) {
    if (reason == SerialStatus::WriteCount) written += test::ParseInteger(value);
    if (reason == SerialStatus::ReadCount) read += test::ParseInteger(value);
  };
  port.Connect(pty.Slave());
  port.SendString("$PKXFVID*5E\r\n");
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_EQ(pty.ReadCount(13, kGenerousMs), "$PKXFVID*5E\r\n");  // CR LF untouched
  EXPECT_EQ(written, 13);

  ASSERT_TRUE(pty.Write("first\r\nsec"));
  EXPECT_EQ(port.RecvLine(kGenerousMs), "first");
  ASSERT_TRUE(pty.Write("ond\r\n\r\nlone\nLF\r\n"));
  EXPECT_EQ(port.RecvLine(kGenerousMs), "second");
  EXPECT_EQ(port.RecvLine(kGenerousMs), "");
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_EQ(port.RecvLine(kGenerousMs), "lone\nLF");  // only CR LF ends a line
  EXPECT_EQ(read, 26);
}

TEST(TermiosSerialPort, ReceiveTimeOutAndPurge) {
  Pty pty;
  TermiosSerialPort port;
  port.Connect(pty.Slave());
  ASSERT_TRUE(pty.Write("partial"));
  auto start = Clock::now();
  EXPECT_EQ(port.RecvLine(300), "");
  EXPECT_EQ(port.LastError(), serial_error::kTimeout);
  EXPECT_GE(ElapsedMs(start), 290);
  EXPECT_LT(ElapsedMs(start), kGenerousMs);  // the silence ended it, not the line bound

  ASSERT_TRUE(pty.Write("stale\r\n"));
  ASSERT_TRUE(WaitForInput(pty.Slave(), 7));
  port.Purge();
  EXPECT_EQ(port.LastError(), 0);
  ASSERT_TRUE(pty.Write("fresh\r\n"));
  EXPECT_EQ(port.RecvLine(kGenerousMs), "fresh");
  port.Flush();
  EXPECT_EQ(port.LastError(), 0);
}

TEST(TermiosSerialPort, LineWithShortPausesOutlastsTheSilence) {
  // 50 pieces 50 ms apart: the line takes 2.5 s, beyond the 1.5 s of
  // silence allowed, but no pause comes near it.
  Pty pty;
  TermiosSerialPort port;
  port.Connect(pty.Slave());
  const auto start = Clock::now();
  std::string line;
  {
    Trickle trickle(pty, "AB", std::chrono::milliseconds(50), 50, "\r\n");
    line = port.RecvLine(1500);
  }
  std::string expected;
  for (int i = 0; i < 50; ++i) expected += "AB";
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_EQ(line, expected);
  EXPECT_GE(ElapsedMs(start), 1500);
}

TEST(TermiosSerialPort, TricklingDeviceEndsAtTheLineBound) {
  // A byte every 100 ms and never a line end: each pause is well inside the
  // silence allowed, so only the line bound ends the receive.
  Pty pty;
  TermiosSerialPort port;
  port.SetLineBound(1500);
  port.Connect(pty.Slave());
  const auto start = Clock::now();
  long elapsed = 0;
  {
    Trickle trickle(pty, "A", std::chrono::milliseconds(100), 600);
    EXPECT_EQ(port.RecvLine(1000), "");
    elapsed = ElapsedMs(start);
  }
  EXPECT_EQ(port.LastError(), serial_error::kTimeout);
  EXPECT_GE(elapsed, 1490);
  EXPECT_LT(elapsed, kGenerousMs);  // the trickle itself would last a minute
}

TEST(TermiosSerialPort, DefaultBoundTakesTheLongestLineAtTheLineRate) {
  // 65,536 characters and CR LF, paced at 115200 baud (11,520 characters a
  // second, 5.7 s): more than the 3 s silence, within the default bound.
  Pty pty;
  TermiosSerialPort port;
  port.Connect(pty.Slave());
  std::string sent(65536, '0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = "0123456789ABCDEF"[i % 16];
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    const std::string data = sent + "\r\n";
    const auto begin = Clock::now();
    for (std::size_t done = 0; done < data.size() && !stop; done += 64) {
      pty.Write(data.substr(done, 64));
      std::this_thread::sleep_until(begin +
                                    std::chrono::microseconds((done + 64) * 1000000 / 11520));
    }
  });
  const auto start = Clock::now();
  const std::string line = port.RecvLine(3000);
  const long elapsed = ElapsedMs(start);
  stop = true;
  writer.join();
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_EQ(line.size(), sent.size());
  EXPECT_TRUE(line == sent);
  EXPECT_GE(elapsed, 5000);  // it really came at the line rate
}

TEST(TermiosSerialPort, WaitingHookIsAskedInSlicesAndMayGiveUp) {
  struct Case {
    const char* what;
    bool trickle;  // bytes keep coming faster than the slices
  } const cases[] = {{"silent device", false}, {"trickling device", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty;
    TermiosSerialPort port;
    port.Connect(pty.Slave());
    int calls = 0;
    port.OnWait = [&] { return ++calls < 3; };
    std::string line;
    {
      std::optional<Trickle> trickle;
      if (c.trickle) trickle.emplace(pty, "A", std::chrono::milliseconds(10), 6000);
      line = port.RecvLine(60000);
    }
    EXPECT_EQ(line, "");
    EXPECT_EQ(port.LastError(), serial_error::kCancelled);
    EXPECT_EQ(calls, 3);
  }
}

TEST(TermiosSerialPort, OverlongLineIsRefused) {
  Pty pty;
  TermiosSerialPort port;
  port.Connect(pty.Slave());
  // Just over the limit, so that the port reads everything and the writer never blocks.
  const std::string chunk(8192, 'A');
  std::thread writer([&] {
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(pty.Write(chunk));
    ASSERT_TRUE(pty.Write(std::string(1024, 'A')));
  });
  EXPECT_EQ(port.RecvLine(kGenerousMs), "");
  EXPECT_EQ(port.LastError(), serial_error::kMaxBuffer);
  writer.join();
}

TEST(TermiosSerialPort, VanishedDeviceFailsAtOnce) {
  Pty pty;
  TermiosSerialPort port;
  port.Connect(pty.Slave());
  ASSERT_TRUE(port.IsOpen());
  pty.CloseMaster();
  const auto start = Clock::now();
  EXPECT_EQ(port.RecvLine(60000), "");
  EXPECT_EQ(port.LastError(), serial_error::kNoDeviceAnswer);
  EXPECT_LT(ElapsedMs(start), kGenerousMs);  // neither the silence nor the line bound ended it
  port.SendString("$");
  EXPECT_EQ(port.LastError(), serial_error::kNoDeviceAnswer);
  port.Close();
  EXPECT_FALSE(port.IsOpen());
}

TEST(TermiosSerialPort, OpenFailuresAndClosedPort) {
  test::TempDir dir;
  const std::string plain = dir.Path() + "/ttyPlain";
  std::ofstream(plain) << "not a terminal";
  const std::string dead = dir.Path() + "/ttyDead";
  ASSERT_EQ(::symlink((dir.Path() + "/nothing").c_str(), dead.c_str()), 0);

  struct Case {
    std::string device;
    int error;
  } const cases[] = {
      {plain, serial_error::kWrongParameter},
      {dead, serial_error::kNotOpen},
      {dir.Path(), serial_error::kNotOpen},  // a folder
  };
  for (const auto& c : cases) {
    TermiosSerialPort port;
    port.Connect(c.device);
    EXPECT_FALSE(port.IsOpen()) << c.device;
    EXPECT_EQ(port.LastError(), c.error) << c.device;
    EXPECT_NE(port.LastSystemError(), 0) << c.device;
  }
  {
    std::ifstream in(plain);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "not a terminal");  // nothing was written into the file
  }

  TermiosSerialPort port;
  port.SendString("x");
  EXPECT_EQ(port.LastError(), serial_error::kNotOpen);
  EXPECT_EQ(port.RecvLine(10), "");
  EXPECT_EQ(port.LastError(), serial_error::kNotOpen);
  port.Purge();
  EXPECT_EQ(port.LastError(), serial_error::kNotOpen);
  port.Flush();
  EXPECT_EQ(port.LastError(), serial_error::kNotOpen);
  port.ResetLastError();
  EXPECT_EQ(port.LastError(), 0);
}

}  // namespace
}  // namespace sky
