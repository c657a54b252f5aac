// The termios port on a bare pseudo-terminal whose other end the test drives.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/TermiosSerialPort.h"
#include "tests/support/Pty.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using Clock = std::chrono::steady_clock;

using test::Pty;

long ElapsedMs(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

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
    if (reason == SerialStatus::WriteCount) written += std::stol(value);
    if (reason == SerialStatus::ReadCount) read += std::stol(value);
  };
  port.Connect(pty.Slave());
  port.SendString("$PKXFVID*5E\r\n");
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_EQ(pty.ReadAvailable(1000), "$PKXFVID*5E\r\n");  // CR LF untouched
  EXPECT_EQ(written, 13);

  ASSERT_TRUE(pty.Write("first\r\nsec"));
  EXPECT_EQ(port.RecvLine(1000), "first");
  ASSERT_TRUE(pty.Write("ond\r\n\r\nlone\nLF\r\n"));
  EXPECT_EQ(port.RecvLine(1000), "second");
  EXPECT_EQ(port.RecvLine(1000), "");
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_EQ(port.RecvLine(1000), "lone\nLF");  // only CR LF ends a line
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
  EXPECT_LT(ElapsedMs(start), 2000);

  ASSERT_TRUE(pty.Write("stale\r\n"));
  ::usleep(50000);
  port.Purge();
  EXPECT_EQ(port.LastError(), 0);
  ASSERT_TRUE(pty.Write("fresh\r\n"));
  EXPECT_EQ(port.RecvLine(1000), "fresh");
  port.Flush();
  EXPECT_EQ(port.LastError(), 0);
}

TEST(TermiosSerialPort, TricklingDeviceStillTimesOut) {
  // A device that sends a byte now and then but never ends the line: the
  // time-out covers the whole line, not the gap between two bytes.
  Pty pty;
  TermiosSerialPort port;
  port.Connect(pty.Slave());
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    for (int i = 0; i < 60 && !stop; ++i) {
      pty.Write("A");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const auto start = Clock::now();
  EXPECT_EQ(port.RecvLine(400), "");
  const long elapsed = ElapsedMs(start);
  stop = true;
  trickle.join();
  EXPECT_EQ(port.LastError(), serial_error::kTimeout);
  EXPECT_GE(elapsed, 390);
  EXPECT_LT(elapsed, 1500);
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
  EXPECT_EQ(port.RecvLine(2000), "");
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
  EXPECT_EQ(port.RecvLine(3000), "");
  EXPECT_EQ(port.LastError(), serial_error::kNoDeviceAnswer);
  EXPECT_LT(ElapsedMs(start), 1000);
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
