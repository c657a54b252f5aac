// The instrument simulator itself, driven through plain POSIX termios calls written here (no
// protocol code of the program), so that a fault in the simulator cannot hide behind the same
// fault in the program.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "data/AsciiCase.h"
#include "tests/support/VyrSim.h"

namespace sky::test {
namespace {

using Clock = std::chrono::steady_clock;

// How long an answer that should come at once may take: the machines running
// the tests are shared and noisy. Waits for something that must NOT come are
// short and explicit.
constexpr int kGenerousMs = 10000;

// XORs every byte of the body (the text between '$' and '*') and renders the result as two
// uppercase hex digits. For example, "AB" is 0x41 ^ 0x42 = 0x03, which gives "03", and an empty
// body gives "00".
std::string XorChecksum(const std::string& body) {
  unsigned value = 0;
  for (unsigned char c : body) value ^= c;
  char text[3];
  // The value stays below 256, so the three-character buffer always holds both digits and the
  // terminator. The %02X format makes the result uppercase, so a lowercase checksum never equals
  // it.
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// Renders each byte as two uppercase digits, high nibble first, so "\x01\xAB" becomes "01AB". This
// is the form the simulator uses for memory in field 1 of its replies.
std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// Turns hex text back into bytes, two digits at a time. A trailing odd digit is dropped, and empty
// text gives empty bytes.
std::string FromHexText(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Splits the part between the leading '$' and the last '*' at every comma and keeps empty fields.
// A body that ends with a comma therefore yields a final empty field, so "PKXFFLL,0," gives
// {"PKXFFLL", "0", ""}.
std::vector<std::string> Fields(const std::string& line) {
  // "$BODY*HH" -> fields of BODY
  const auto star = line.rfind('*');
  const std::string body = line.substr(1, star == std::string::npos ? std::string::npos : star - 1);
  std::vector<std::string> fields;
  std::string::size_type from = 0;
  for (;;) {
    const auto comma = body.find(',', from);
    // On the last field the comma is npos, so the length wraps to a huge value and substr takes
    // the rest of the body.
    fields.push_back(body.substr(from, comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return fields;
}

// Requires a leading '$', a '*', and an exact uppercase match over the text between them. Because
// of the && short-circuit, the substr calls only run once a '*' has been found.
bool ChecksumRight(const std::string& line) {
  const auto star = line.rfind('*');
  return line.size() > 1 && line[0] == '$' && star != std::string::npos &&
         line.substr(star + 1) == XorChecksum(line.substr(1, star - 1));
}

// A serial port opened the way a careful program opens one: O_NOCTTY, raw, 115200 8N1.
class RawPort {
 public:
  // Opens without O_NONBLOCK, so writes block and reads wait on poll. cfmakeraw turns off echo and
  // line editing so CR LF pass through untouched. The final tcflush discards whatever the
  // simulator queued while no one had the port open.
  explicit RawPort(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path);
    termios settings{};
    tcgetattr(fd_, &settings);
    cfmakeraw(&settings);
    cfsetispeed(&settings, B115200);
    cfsetospeed(&settings, B115200);
    tcsetattr(fd_, TCSANOW, &settings);
    tcflush(fd_, TCIOFLUSH);
  }
  ~RawPort() { close(fd_); }
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  // The ASSERT in this void helper ends only this call on a short write, not the calling test.
  void SendRaw(const std::string& text) {
    ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // Frames the body as an NMEA-style sentence: "PKXFVID" goes out as "$PKXFVID*5E\r\n".
  void Send(const std::string& body) { SendRaw("$" + body + "*" + XorChecksum(body) + "\r\n"); }

  // One reply line without CR LF; nothing after the time-out or when the port is gone.
  std::optional<std::string> ReadLine(int timeoutMs = kGenerousMs) {
    // One deadline covers the whole call, however many partial reads it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Lines already buffered are returned before any poll, so replies that arrived together are
      // handed out one per call, in order.
      const auto end = pending_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 2);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      // A poll time-out or error loops back, so only the deadline check above ends the wait.
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      // Once poll has reported the descriptor ready, a read of zero bytes or an error is taken to
      // mean the other end is gone.
      if (n <= 0) {
        hungUp_ = true;
        return std::nullopt;
      }
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }

  // Any line left over in the buffer from an earlier reply is returned ahead of the answer to this
  // body. Each test therefore reads every reply before sending the next sentence.
  std::optional<std::string> Exchange(const std::string& body, int timeoutMs = kGenerousMs) {
    Send(body);
    return ReadLine(timeoutMs);
  }

  // Reads raw bytes until `count` have come or timeoutMs has passed.
  std::string ReadBytes(std::size_t count, int timeoutMs = kGenerousMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pending_.size() < count) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) break;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<size_t>(n));
    }
    std::string got = pending_.substr(0, count);
    pending_.erase(0, got.size());
    return got;
  }

  bool HungUp() const { return hungUp_; }

 private:
  int fd_ = -1;
  // Shared by ReadLine and ReadBytes, so bytes one of them reads past its need are seen by the
  // next call of either.
  std::string pending_;
  // Set only by ReadLine, once the other end has gone away.
  bool hungUp_ = false;
};

// Field 1 of a verified reply.
std::string Field1(const std::optional<std::string>& reply) {
  // The angle-bracket markers make a missing reply or a missing field fail the comparison with a
  // readable value. A refused request shows as an empty field 1.
  if (!reply) return "<no reply>";
  EXPECT_TRUE(ChecksumRight(*reply)) << *reply;
  const auto fields = Fields(*reply);
  return fields.size() > 1 ? fields[1] : "<no field 1>";
}

// The model is padded with spaces to 13 characters and sits at 0-based positions 8 to 20 of field
// 1. The recorded sentence keeps its checksum but not its CR LF.
TEST(VyrSim, IdentifiesWithTheModelAtCharacters9To21) {
  TempDir dir;
  VyrSimOptions options;
  options.model = "VYR LE";
  options.firmware = "1.30";
  options.serial = "40917";
  options.pilot = "ANNA";
  VyrSim sim(dir.Path(), options);
  RawPort port(sim.DevicePath());
  const auto reply = port.Exchange("PKXFVID");
  ASSERT_TRUE(reply);
  EXPECT_TRUE(ChecksumRight(*reply)) << *reply;
  const auto fields = Fields(*reply);
  ASSERT_EQ(fields.size(), 5u) << *reply;
  EXPECT_EQ(fields[0], "PKXFVID");
  ASSERT_GE(fields[1].size(), 21u);
  EXPECT_EQ(fields[1].substr(8, 13), "VYR LE       ");
  EXPECT_EQ(fields[2], "1.30");
  EXPECT_EQ(fields[3], "40917");
  EXPECT_EQ(fields[4], "ANNA");
  EXPECT_EQ(sim.ReceivedSentences(), std::vector<std::string>{"$PKXFVID*5E"});
}

// Page 230 reads back all FF, shown as 8192 'F' digits for 4096 bytes. Offset 4095 with length 1
// is accepted, but length 2 crosses the page end and is refused. Pages 200 and 400 are refused
// while 201 and 230 are read. Region 0 holds 510 bytes, so 500 + 11 is refused. In region 2 the
// last field reads as an end position: "0,8" gives 8 bytes and "8,8" gives none. A leading zero, a
// missing field and region 3 are all refused.
TEST(VyrSim, ReadsMemoryAndRefusesRangesOutsideIt) {
  TempDir dir;
  VyrSim sim(dir.Path());
  RawPort port(sim.DevicePath());
  struct Case {
    std::string body, field1;
  } cases[] = {
      {"PKXFRMM,1,230,0,4096", std::string(8192, 'F')},
      {"PKXFRMM,1,201,4095,1", "FF"},
      {"PKXFRMM,0,0,242,12", ToHex("GLIDERABC123")},
      {"PKXFRMM,0,0,32,6", ToHex("PILOT1")},
      {"PKXFRMM,2,0,0,8", "FFFFFFFFFFFFFFFF"},  // no flights: the ring is erased
      {"PKXFRMM,1,400,0,16", ""},
      {"PKXFRMM,1,200,0,16", ""},
      {"PKXFRMM,1,201,4095,2", ""},
      {"PKXFRMM,0,0,500,11", ""},
      {"PKXFRMM,0,1,0,1", ""},
      {"PKXFRMM,2,256,0,1", ""},
      {"PKXFRMM,2,0,8,8", ""},  // a flight read ends where it starts
      {"PKXFRMM,2,0,4000,4097", ""},
      {"PKXFRMM,3,0,0,1", ""},
      {"PKXFRMM,1,0230,0,1", ""},  // leading zero
      {"PKXFRMM,1,230,0", ""},
  };
  // Every case runs over one port and one simulator, in table order, so an earlier case's reply
  // must not leave extra lines behind.
  for (const auto& c : cases) EXPECT_EQ(Field1(port.Exchange(c.body)), c.field1) << c.body;
  EXPECT_EQ(sim.ConfigImage().size(), 510u);
}

TEST(VyrSim, WritesFlashPagesAndConfiguration) {
  TempDir dir;
  VyrSim sim(dir.Path());
  RawPort port(sim.DevicePath());
  EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,0,3,ABCDEF")), "OK");
  // This write starts away from offset 0, so under the default reading it leaves the rest of the
  // page as it was.
  EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,110,2,0102")), "OK");  // no erase
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,0,4")), "ABCDEFFF");
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,110,3")), "0102FF");
  std::string page = sim.FlashPage(230);
  ASSERT_EQ(page.size(), 4096u);
  EXPECT_EQ(page.substr(0, 3), "\xAB\xCD\xEF");
  EXPECT_EQ(page.substr(110, 2), "\x01\x02");

  // a write at offset 0 erases the page first
  EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,0,1,FF")), "OK");
  // A one-byte write at offset 0 returns the whole page to FF, including the bytes written at
  // offset 110.
  EXPECT_EQ(sim.FlashPage(230), std::string(4096, '\xFF'));
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,110,2")), "FFFF");

  // The configuration starts with "GLIDER" at 242 and "ABC123" at 248 (see the read test), so a
  // six-byte write at 242 replaces only the first word.
  EXPECT_EQ(Field1(port.Exchange("PKXFWMM,0,0,242,6," + ToHex("ASK21 "))), "OK");
  EXPECT_EQ(sim.ConfigImage().substr(242, 12), "ASK21 ABC123");

  // refused writes change nothing
  const std::string before = sim.ConfigImage();
  // Refused in turn: three bytes declared but two given, lowercase hex digits, 509 + 2 past the
  // 510-byte configuration, a write to the flight ring, page 400, and a zero length.
  for (const std::string body :
       {"PKXFWMM,0,0,242,3,4142", "PKXFWMM,0,0,242,2,4a4b", "PKXFWMM,0,0,509,2,4142",
        "PKXFWMM,2,0,0,1,00", "PKXFWMM,1,400,0,1,00", "PKXFWMM,0,0,242,0,"}) {
    EXPECT_EQ(Field1(port.Exchange(body)), "ERR") << body;
  }
  EXPECT_EQ(sim.ConfigImage(), before);
}

TEST(VyrSim, PreloadsConfigurationAndPages) {
  TempDir dir;
  // Each byte is i * 7 truncated to a char, so the values wrap modulo 256 and include zeros.
  // operator<< writes all 510 bytes of the string, zeros included.
  std::string config(510, '\0');
  for (size_t i = 0; i < config.size(); ++i) config[i] = static_cast<char>(i * 7);
  std::ofstream(dir.Path() + "/config.bin", std::ios::binary) << config;
  // A page file shorter than a page fills only its start, so byte 5 of page 214 still reads FF.
  std::ofstream(dir.Path() + "/page.bin", std::ios::binary) << "ROUTE";
  VyrSimOptions options;
  options.extraArgs = {"--config", dir.Path() + "/config.bin", "--page",
                       "214=" + dir.Path() + "/page.bin"};
  // The simulator gets its own subfolder, apart from the preload files written into dir.
  VyrSim sim(dir.Path() + "/sim", options);
  RawPort port(sim.DevicePath());
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,0,0,0,510")), ToHex(config));
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,214,0,6")), ToHex("ROUTE\xFF"));
  EXPECT_EQ(sim.ConfigImage(), config);
  EXPECT_EQ(sim.FlashPage(214).substr(0, 6), "ROUTE\xFF");
}

// Every reading runs the same five writes. Under offset0, the second write at offset 0 erases the
// page first, so byte 2 returns to FF. Under erase-write and never, that write only replaces bytes
// 0 and 1, leaving EF at byte 2. The final one-byte FF write at offset 0 erases the page under
// both offset0 and erase-write, but only replaces byte 0 under never.
TEST(VyrSim, FlashWriteReadingsOfErasing) {
  struct Case {
    std::string eraseOn;
    std::string afterWrite;  // page 230's first 4 bytes after a 2-byte write at offset 0
    std::string afterErase;  // and after the one-byte erase write
  } const cases[] = {
      {"offset0", ToHex("\x12\x34\xFF\xFF"), "FFFFFFFF"},
      {"erase-write", ToHex("\x12\x34\xEF\xFF"), "FFFFFFFF"},
      {"never", ToHex("\x12\x34\xEF\xFF"), ToHex("\xFF\x34\xEF\xFF")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eraseOn);
    TempDir dir;
    VyrSimOptions options;
    options.eraseOn = c.eraseOn;
    VyrSim sim(dir.Path(), options);
    RawPort port(sim.DevicePath());
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,0,3,ABCDEF")), "OK");
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,100,1,01")), "OK");
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,0,2,1234")), "OK");
    EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,0,4")), c.afterWrite);
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,0,1,FF")), "OK");
    EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,0,4")), c.afterErase);
    EXPECT_EQ(sim.FlashPage(230).substr(0, 4), FromHexText(c.afterErase));
    // Byte 100, written away from offset 0, survives the last write only when nothing erases.
    EXPECT_EQ(sim.FlashPage(230)[100], c.eraseOn == "never" ? '\x01' : '\xFF');
  }
}

// A four-byte write at 4094 runs two bytes past page 230. Under refuse nothing is written and the
// reply is ERR. Under clip the two bytes that fit are kept. Under spill the other two land at the
// start of page 231.
TEST(VyrSim, FlashWriteReadingsPastThePageEnd) {
  struct Case {
    std::string pastEnd, reply, end230, start231;
  } const cases[] = {
      {"refuse", "ERR", "FFFF", "FFFF"},
      {"clip", "OK", "0102", "FFFF"},
      {"spill", "OK", "0102", "0304"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pastEnd);
    TempDir dir;
    VyrSimOptions options;
    options.pastEnd = c.pastEnd;
    VyrSim sim(dir.Path(), options);
    RawPort port(sim.DevicePath());
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,4094,4,01020304")), c.reply);
    EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,4094,2")), c.end230);
    EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,231,0,2")), c.start231);
    EXPECT_EQ(ToHex(sim.FlashPage(231).substr(0, 2)), c.start231);
    // A write beginning outside the page, or spilling beyond the last page, is always refused.
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,230,4096,1,01")), "ERR");
    // Page 399 at 4095 with two bytes is accepted only under clip. Spill cannot carry the second
    // byte past page 399, and refuse rejects any overrun.
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,1,399,4095,2,0102")),
              c.pastEnd == "clip" ? "OK" : "ERR");
    EXPECT_EQ(Field1(port.Exchange("PKXFWMM,0,0,509,2,0102")), "ERR");  // configuration: never
  }
}

TEST(VyrSim, DemoWaypointListsFillTheirPages) {
  TempDir dir;
  VyrSimOptions options;
  // The simulator writes a description of its demo lists into wp.tsv, one line per waypoint. Lines
  // beginning with 'C' are counted as competition waypoints, all others as user waypoints.
  options.extraArgs = {"--waypoints", "demo", "--waypoints-list", dir.Path() + "/wp.tsv"};
  VyrSim sim(dir.Path() + "/sim", options);
  std::ifstream in(dir.Path() + "/wp.tsv");
  int competition = 0, user = 0;
  for (std::string line; std::getline(in, line);) (line[0] == 'C' ? competition : user)++;
  EXPECT_EQ(competition, 42);
  EXPECT_EQ(user, 96);
  RawPort port(sim.DevicePath());
  // Page 228: record 41 is CIVLID, then the erased rest; page 229 erased.
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,228,1804,6")), ToHex("CIVLID"));
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,228,1848,3")), "FFFFFF");
  EXPECT_EQ(sim.FlashPage(229), std::string(4096, '\xFF'));
  // Page 230 is full and ends with 00 11 22 33; page 231 holds three records.
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,4092,4")), "00112233");
  EXPECT_NE(Field1(port.Exchange("PKXFRMM,1,231,88,3")), "FFFFFF");
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,231,132,3")), "FFFFFF");
}

// A sentence with a wrong checksum gets no reply at all, yet it is still recorded, just as it was
// received.
TEST(VyrSim, IgnoresBadChecksumsAndRecordsEverything) {
  TempDir dir;
  VyrSim sim(dir.Path());
  RawPort port(sim.DevicePath());
  port.SendRaw("$PKXFVID*00\r\n");
  EXPECT_FALSE(port.ReadLine(300));
  EXPECT_EQ(Field1(port.Exchange("PKXFRST")), "OK");
  // The simulator answers an unknown sentence with its name as field 1.
  EXPECT_EQ(Field1(port.Exchange("PKXFXYZ")), "PKXFXYZ");  // unknown: PKXFERR,<name>
  EXPECT_EQ(sim.ReceivedSentences(),
            (std::vector<std::string>{"$PKXFVID*00", "$PKXFRST*50",
                                      "$PKXFXYZ*" + XorChecksum("PKXFXYZ")}));
}

// Waits until the terminal's input queue holds at least `bytes` bytes.
bool WaitForQueuedInput(const std::string& device, int bytes) {
  const int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kGenerousMs);
  int queued = 0;
  while (ioctl(fd, FIONREAD, &queued) == 0 && queued < bytes && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  close(fd);
  return queued >= bytes;
}

TEST(VyrSim, SurvivesThePortBeingClosedAndOpenedAgain) {
  TempDir dir;
  VyrSim sim(dir.Path());
  // Each RawPort closes the link when it goes out of scope, so the simulator sees three separate
  // sessions.
  for (int i = 0; i < 3; ++i) {
    RawPort port(sim.DevicePath());
    EXPECT_EQ(Field1(port.Exchange("PKXFRST")), "OK") << "open " << i;
  }
  {
    RawPort port(sim.DevicePath());
    port.Send("PKXFRMM,1,230,0,16");  // closed before the reply is read
  }
  // The reply ("$PKXFRMM," 32 digits "*" checksum CR LF) has reached the
  // closed port; the next open discards it.
  ASSERT_TRUE(WaitForQueuedInput(sim.DevicePath(), 9 + 32 + 5));
  RawPort port(sim.DevicePath());
  // If the flush in the RawPort constructor had not discarded the stale reply, this Exchange would
  // return the page-230 line instead.
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,0,0,248,6")), ToHex("ABC123"));
  EXPECT_TRUE(sim.Running());
}

TEST(VyrSim, StopRemovesTheDeviceLink) {
  TempDir dir;
  VyrSim sim(dir.Path());
  ASSERT_TRUE(std::filesystem::is_symlink(sim.DevicePath()));
  sim.Stop();
  EXPECT_FALSE(sim.Running());
  // symlink_status does not follow the link, so even a dangling link would still count as existing
  // here.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.DevicePath())));
}

// Each fault option, applied to the second sentence of three identify requests.
TEST(VyrSim, InjectsFaultsOnTheChosenSentence) {
  // Aggregate initialisation fills the fields in declaration order. Cases that omit `recorded`
  // keep 3.
  struct Case {
    std::vector<std::string> args;
    bool secondAnswered, thirdAnswered, secondChecksumRight;
    std::string secondField1;
    size_t recorded = 3;  // a stalled instrument reads nothing while it stalls
  } cases[] = {
      {{"--bad-checksum-on", "2"}, true, true, false, ""},
      {{"--nonhex-on", "2"}, true, true, true, "ZZ"},
      {{"--silent-from", "2"}, false, false, false, ""},
      {{"--lowercase-checksum-on", "2"}, true, true, false, ""},
      {{"--stall-on", "2", "--stall-seconds", "30"}, false, false, false, "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempDir dir;
    VyrSimOptions options;
    options.extraArgs = c.args;
    VyrSim sim(dir.Path(), options);
    RawPort port(sim.DevicePath());
    const auto first = port.Exchange("PKXFVID");
    ASSERT_TRUE(first);
    EXPECT_TRUE(ChecksumRight(*first));
    // A reply that must not come is waited for briefly, one that must come generously.
    const auto second = port.Exchange("PKXFVID", c.secondAnswered ? kGenerousMs : 600);
    ASSERT_EQ(second.has_value(), c.secondAnswered);
    if (second) {
      EXPECT_EQ(ChecksumRight(*second), c.secondChecksumRight) << *second;
      if (!c.secondField1.empty()) {
        EXPECT_EQ(Fields(*second)[1], c.secondField1);
      }
      // This relies on the identify reply's checksum being the same on every request.
      if (c.args[0] == "--lowercase-checksum-on") {
        const std::string upper = first->substr(first->rfind('*') + 1);
        std::string lower = upper;
        for (auto& ch : lower) ch = AsciiLower(ch);
        ASSERT_NE(lower, upper);  // the identify reply's checksum holds a letter
        EXPECT_EQ(second->substr(second->rfind('*') + 1), lower);
      }
    }
    // Under silent-from and a 30-second stall, the third request goes unanswered too.
    const auto third = port.Exchange("PKXFVID", c.thirdAnswered ? kGenerousMs : 600);
    EXPECT_EQ(third.has_value(), c.thirdAnswered);
    if (third) {
      EXPECT_TRUE(ChecksumRight(*third)) << *third;
    }
    EXPECT_EQ(sim.ReceivedSentences().size(), c.recorded);
  }
}

TEST(VyrSim, StallsThenAnswers) {
  TempDir dir;
  VyrSimOptions options;
  // The stall applies to the first sentence and lasts 1.5 seconds.
  options.extraArgs = {"--stall-on", "1", "--stall-seconds", "1.5"};
  VyrSim sim(dir.Path(), options);
  RawPort port(sim.DevicePath());
  port.Send("PKXFRST");
  // After the 700 ms miss, the next ReadLine waits generously and gets the late OK.
  EXPECT_FALSE(port.ReadLine(700));  // the stall lasts 1.5 s at least
  EXPECT_EQ(Field1(port.ReadLine()), "OK");
}

TEST(VyrSim, VanishesMidTransfer) {
  TempDir dir;
  VyrSimOptions options;
  options.extraArgs = {"--vanish-on", "2"};
  VyrSim sim(dir.Path(), options);
  RawPort port(sim.DevicePath());
  // The first read is answered in full: 16 erased bytes, shown as 32 'F' digits.
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,1,230,0,16")), std::string(32, 'F'));
  EXPECT_FALSE(port.Exchange("PKXFRMM,1,230,16,16"));  // ends at the hang-up
  EXPECT_TRUE(port.HungUp());
  // The simulator exits on its own after the hang-up. The test polls every 10 ms, up to the
  // generous limit, for that to happen.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kGenerousMs);
  while (sim.Running() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(sim.Running());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(sim.DevicePath())));
  EXPECT_EQ(sim.ReceivedSentences().size(), 2u);
}

TEST(VyrSim, PacesRepliesAt115200Baud) {
  TempDir dir;
  VyrSimOptions options;
  options.extraArgs = {"--pace"};
  VyrSim sim(dir.Path(), options);
  RawPort port(sim.DevicePath());
  const auto start = Clock::now();
  const auto reply = port.Exchange("PKXFRMM,1,230,0,4096");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_TRUE(reply);
  // 8192 hex digits and the framing, 10 bits a byte: at least 0.71 s
  EXPECT_GE(seconds, (reply->size() + 2) * 10 / 115200.0 - 0.02);
  EXPECT_EQ(Field1(reply).size(), 8192u);
}

// The 14-byte flight list entries of a reply.
struct Entry {
  // Both times are stored little-endian, at bytes 0 to 3 and 7 to 10 of the entry.
  uint32_t startTime, endTime;
  // The blocks are single bytes (4 and 11), and the offsets are big-endian pairs (5–6 and 12–13).
  int startBlock, startOffset, endBlock, endOffset;
};

// A trailing piece shorter than 14 bytes is ignored, so the count equals the hex length / 28,
// rounded down.
std::vector<Entry> Entries(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  std::vector<Entry> entries;
  // The cast through unsigned char keeps bytes of 0x80 and above from sign-extending before they
  // are shifted.
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  for (size_t at = 0; at + 14 <= bytes.size(); at += 14) {
    entries.push_back({u(at) | u(at + 1) << 8 | u(at + 2) << 16 | u(at + 3) << 24,
                       u(at + 7) | u(at + 8) << 8 | u(at + 9) << 16 | u(at + 10) << 24,
                       static_cast<int>(u(at + 4)), static_cast<int>(u(at + 5) << 8 | u(at + 6)),
                       static_cast<int>(u(at + 11)),
                       static_cast<int>(u(at + 12) << 8 | u(at + 13))});
  }
  return entries;
}

TEST(VyrSim, DemoFlightsFillTheRingAsTheInstrumentDoes) {
  TempDir dir;
  VyrSimOptions options;
  options.extraArgs = {"--flights", "demo"};
  VyrSim sim(dir.Path(), options);
  RawPort port(sim.DevicePath());
  const auto reply = port.Exchange("PKXFFLL");
  ASSERT_TRUE(reply);
  ASSERT_TRUE(ChecksumRight(*reply));
  const auto fields = Fields(*reply);
  ASSERT_EQ(fields.size(), 3u);
  const auto entries = Entries(fields[2]);
  ASSERT_EQ(std::to_string(entries.size()), fields[1]);
  ASSERT_EQ(entries.size(), 5u);

  // The demo must include at least one flight that wraps past the last block, one that starts
  // mid-block, and one with 10-byte records.
  bool wraps = false, midBlock = false, tenByte = false;
  for (const auto& e : entries) {
    EXPECT_LT(e.startTime, e.endTime);
    EXPECT_LT(e.startOffset, 4096);
    EXPECT_LT(e.endOffset, 4096);
    wraps |= e.endBlock < e.startBlock;
    midBlock |= e.startOffset != 0;
    // the first record's time is the flight's start time
    const auto head = Field1(port.Exchange("PKXFRMM,2," + std::to_string(e.startBlock) + "," +
                                           std::to_string(e.startOffset) + "," +
                                           std::to_string(e.startOffset + 5)));
    ASSERT_EQ(head.size(), 10u);
    // Bits 4 and 5 of a record's first byte give its kind; kind 2 marks the 10-byte records here.
    const int kind = (std::stoi(head.substr(0, 2), nullptr, 16) >> 4) & 3;
    tenByte |= kind == 2;
    // The four time bytes are padded with 20 zero digits into a full 14-byte entry, which reuses
    // the little-endian start-time decoding.
    EXPECT_EQ(Entries(head.substr(2, 8) + std::string(20, '0'))[0].startTime, e.startTime);
  }
  EXPECT_TRUE(wraps);
  EXPECT_TRUE(midBlock);
  EXPECT_TRUE(tenByte);
  // filler bytes at full blocks' ends: 178 records of 23 bytes, 409 of 10 bytes
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,2,247,4094,4096")), "FFFF");
  EXPECT_NE(Field1(port.Exchange("PKXFRMM,2,247,4071,4072")), "FF");
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,2,252,4090,4096")), "FFFFFFFFFFFF");
  EXPECT_NE(Field1(port.Exchange("PKXFRMM,2,252,4080,4081")), "FF");

  // the description agrees with the list and with the bytes in the ring
  const auto flights = sim.Flights();
  ASSERT_EQ(flights.size(), entries.size());
  for (size_t i = 0; i < flights.size(); ++i) {
    const SimFlight& f = flights[i];
    SCOPED_TRACE(f.name);
    EXPECT_EQ(f.listEntry, fields[2].substr(i * 28, 28));
    EXPECT_EQ(f.points.size(), static_cast<size_t>(f.records));
    EXPECT_EQ(f.firstTime, f.points.front().time);
    EXPECT_EQ(f.lastTime, f.points.back().time);
    // read the flight block by block, as a download does
    std::string image;
    // Block numbers run modulo 256. A flight from block 250 to block 3 is read through last = 259,
    // as blocks 250 to 255 and then 0 to 3.
    const int last = f.endBlock < f.startBlock ? f.endBlock + 256 : f.endBlock;
    for (int b = f.startBlock; b <= last; ++b) {
      const int offset = b == f.startBlock ? f.startOffset : 0;
      // The length field is an end position: blocks in the middle are read through 4096, and the
      // last block through endOffset + 1.
      const int length = b == last ? f.endOffset + 1 : 4096;
      const auto hex = Field1(port.Exchange("PKXFRMM,2," + std::to_string(b % 256) + "," +
                                            std::to_string(offset) + "," + std::to_string(length)));
      for (size_t k = 0; k + 1 < hex.size(); k += 2)
        image += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
    }
    ASSERT_EQ(image.size(), static_cast<size_t>(f.imageSize));
    EXPECT_EQ(f.imageSize, f.records * f.recordSize + f.fillerBytes);
    // walk the records at their real block positions: no record crosses a block end
    auto byte = [&](size_t k) { return static_cast<unsigned char>(image[k]); };
    // inBlock tracks the position within the current block, starting at the flight's offset. When
    // a record would not fit, the rest of the block must be FF filler. For example, a 23-byte
    // record cannot start at 4094, so bytes 4094 and 4095 are checked.
    size_t at = 0, inBlock = static_cast<size_t>(f.startOffset), n = 0;
    const size_t size = static_cast<size_t>(f.recordSize);
    while (at < image.size() && n < f.points.size()) {
      if (inBlock + size > 4096) {
        for (; inBlock < 4096; ++inBlock, ++at) ASSERT_EQ(byte(at), 0xFF) << at;
        inBlock = 0;
        continue;
      }
      const SimPoint& p = f.points[n++];
      EXPECT_EQ((byte(at) >> 4) & 3, p.kind);
      // Bits 1 to 3 of the first byte, plus 3, must equal the satellite count in the description.
      EXPECT_EQ((byte(at) & 0x0E) + 3, p.sats);
      EXPECT_EQ(byte(at + 1) | byte(at + 2) << 8 | byte(at + 3) << 16 | byte(at + 4) << 24, p.time);
      const size_t baroAt = size == 23 ? 13 : 5;
      // The barometric value is a big-endian signed 16-bit number, at byte 13 of a 23-byte record
      // or byte 5 of a 10-byte one.
      EXPECT_EQ(static_cast<int16_t>(byte(at + baroAt) << 8 | byte(at + baroAt + 1)), p.baro);
      EXPECT_EQ(p.hasPosition, size == 23);
      if (size == 23) {
        float lat;
        std::memcpy(&lat, image.data() + at + 5, 4);  // little-endian host
        EXPECT_EQ(static_cast<double>(lat), p.latRad);
        EXPECT_NEAR(p.lat, 45.8, 0.3);
        EXPECT_NEAR(p.lon, 8.9, 0.3);
      }
      at += size;
      inBlock += size;
    }
    // Every described point is found, and the walk ends exactly at the image end, with no stray
    // trailing bytes.
    EXPECT_EQ(n, f.points.size());
    EXPECT_EQ(at, image.size());
  }
}

// A flight-ring read at a non-zero offset, under each reading of its length
// field; the single-block demo flight lies at 2/1518 to 2/2667.
TEST(VyrSim, FlightReadLengthIsAnEndPositionOrAByteCount) {
  struct Case {
    int offset, length;
    // Read at offset 1518 with length 2668: as an end position that gives 2668 − 1518 = 1150
    // bytes. As a byte count it stops at the block end, after 4096 − 1518 = 2578 bytes.
    size_t endPosition, byteCount;  // bytes answered under each reading
  } cases[] = {
      {1518, 2668, 1150, 4096 - 1518},  // the flight's own read
      {1518, 100, 0, 100},              // an end before the offset / 100 bytes
      {0, 4096, 4096, 4096},            // a whole block: the same either way
      {0, 2668, 2668, 2668},            // from the block start: the same either way
      {4000, 4097, 0, 96},              // beyond the block / cut at its end
      {1518, 0, 0, 0},                  // nothing asked
  };
  for (FlightLengthReading reading : kFlightLengthReadings) {
    SCOPED_TRACE(ReadingName(reading));
    TempDir dir;
    VyrSimOptions options;
    options.extraArgs = {"--flights", "demo"};
    options.flightLength = reading;
    VyrSim sim(dir.Path(), options);
    RawPort port(sim.DevicePath());
    // Block 2 from the flight on: its stored bytes, then the erased rest.
    std::string block;
    for (const auto& f : sim.Flights())
      if (f.startBlock == 2 && f.endBlock == 2) {
        ASSERT_EQ(f.startOffset, 1518);
        ASSERT_EQ(f.endOffset, 2667);
        // The '?' bytes before the flight are never compared, because only reads starting at 1518
        // or later are checked against this block.
        block = std::string(1518, '?') + f.image + std::string(4096 - 2668, '\xFF');
      }
    // This holds only if the demo's single-block flight was found and its image is 1150 bytes
    // long.
    ASSERT_EQ(block.size(), 4096u);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.offset) + "," + std::to_string(c.length));
      const size_t n = reading == FlightLengthReading::ByteCount ? c.byteCount : c.endPosition;
      const std::string hex = Field1(port.Exchange("PKXFRMM,2,2," + std::to_string(c.offset) + "," +
                                                   std::to_string(c.length)));
      // Two hex digits per byte answered.
      ASSERT_EQ(hex.size(), 2 * n);
      if (c.offset >= 1518) {
        EXPECT_EQ(hex, ToHex(block.substr(size_t(c.offset), n)));
      }
    }
  }
}

TEST(VyrSim, CutsARepliesBytesAndStoresUnreadableLatitudes) {
  TempDir dir;
  VyrSimOptions options;
  options.extraArgs = {"--flights",
                       "demo",
                       "--short-reply-on",
                       "2",
                       "--nan-latitude-record",
                       "2",
                       "--nan-latitude-record",
                       "5"};
  VyrSim sim(dir.Path(), options);
  RawPort port(sim.DevicePath());
  const auto flights = sim.Flights();
  ASSERT_EQ(flights.size(), 5u);
  // The normal flight starts at 247/0: record 2's latitude is at byte 23 + 5.
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,2,247,0,23")), ToHex(flights[0].image.substr(0, 23)));
  // The second sentence asks for 56 bytes but is answered with only 28 of them.
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,2,247,0,56")), ToHex(flights[0].image.substr(0, 28)));
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,2,247,28,32")), "0000C07F");   // NaN, little-endian
  EXPECT_EQ(Field1(port.Exchange("PKXFRMM,2,247,97,101")), "0000C07F");  // record 5: 4 * 23 + 5
  for (const SimFlight& f : flights) {
    SCOPED_TRACE(f.name);
    // Only the 23-byte records carry a latitude, so the flights with 10-byte records list no
    // unreadable records.
    EXPECT_EQ(f.nanRecords, f.recordSize == 23 ? std::vector<int>({2, 5}) : std::vector<int>());
  }
}

TEST(VyrSim, TricklesAReplyWithoutEverEndingTheLine) {
  TempDir dir;
  VyrSimOptions options;
  options.extraArgs = {"--trickle-on", "1", "--trickle-seconds", "0.02"};
  VyrSim sim(dir.Path(), options);
  const std::string body = "PKXFVID,KESTRIX-VYR KT       ,1.23,12345,PILOT1";
  const std::string reply = "$" + body + "*" + XorChecksum(body);  // no CR LF
  {
    RawPort port(sim.DevicePath());
    port.Send("PKXFVID");
    const auto start = Clock::now();
    // Two full copies of the reply plus 10 bytes of a third show that the reply restarts without
    // any CR LF.
    const std::string got = port.ReadBytes(2 * reply.size() + 10);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The reply byte after byte, then from its start again, never a line end.
    EXPECT_EQ(got, (reply + reply + reply).substr(0, 2 * reply.size() + 10));
    // n bytes sent 20 ms apart need n − 1 gaps. With 2n + 10 bytes that is (2n + 9) × 0.02 s, less
    // 50 ms of slack.
    EXPECT_GE(seconds, (2 * reply.size() + 9) * 0.02 - 0.05);
  }
  // Once the port is closed the instrument listens again.
  RawPort port(sim.DevicePath());
  EXPECT_EQ(Field1(port.Exchange("PKXFRST")), "OK");
  // Only the identify and reset sentences were heard.
  EXPECT_EQ(sim.ReceivedSentences().size(), 2u);
}

TEST(VyrSim, ShortFlightsFillTheListOneAfterAnother) {
  TempDir dir;
  VyrSimOptions options;
  options.extraArgs = {"--short-flights", "40"};
  VyrSim sim(dir.Path(), options);
  RawPort port(sim.DevicePath());
  const auto reply = port.Exchange("PKXFFLL");
  ASSERT_TRUE(reply);
  ASSERT_TRUE(ChecksumRight(*reply));
  const auto fields = Fields(*reply);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[1], "40");
  const auto entries = Entries(fields[2]);
  ASSERT_EQ(entries.size(), 40u);
  // Five 23-byte records each, 178 records to a block (4,094 bytes), every
  // flight starting right after the one before, from block 0 offset 0.
  int block = 0, offset = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    const Entry& e = entries[i];
    // The offset moves on to the next block only when a flight ended exactly at the 4094-byte
    // block end.
    if (offset == 178 * 23) {  // the block is full
      block += 1;
      offset = 0;
    }
    EXPECT_EQ(e.startBlock, block);
    EXPECT_EQ(e.startOffset, offset);
    // After 35 flights of 115 bytes the offset is 4025, so only 3 records fit. Flight 36 therefore
    // ends in the next block at offset 2 × 23 − 1 = 45, and flight 37 starts at 46.
    const int records_here = std::min(5, (178 * 23 - offset) / 23);
    const int end_block = records_here == 5 ? block : block + 1;
    const int end_offset = records_here == 5 ? offset + 5 * 23 - 1 : (5 - records_here) * 23 - 1;
    EXPECT_EQ(e.endBlock, end_block);
    EXPECT_EQ(e.endOffset, end_offset);
    EXPECT_EQ(e.endTime - e.startTime, 8u);  // five fixes 2 s apart
    if (i > 0) {
      EXPECT_GT(e.startTime, entries[i - 1].endTime);
    }
    // the first record carries the start time
    const auto head = Field1(port.Exchange("PKXFRMM,2," + std::to_string(e.startBlock) + "," +
                                           std::to_string(e.startOffset) + "," +
                                           std::to_string(e.startOffset + 5)));
    ASSERT_EQ(head.size(), 10u);
    EXPECT_EQ(Entries(head.substr(2, 8) + std::string(20, '0'))[0].startTime, e.startTime);
    // Each expected start follows on from the previous flight's computed end, not from what the
    // simulator reported.
    block = end_block;
    offset = end_offset + 1;
  }
  const auto flights = sim.Flights();
  ASSERT_EQ(flights.size(), 40u);
  for (size_t i = 0; i < flights.size(); ++i)
    EXPECT_EQ(flights[i].listEntry, fields[2].substr(i * 28, 28)) << i;
}

TEST(VyrSim, EmptyFlightMemoryHasAnEmptyList) {
  TempDir dir;
  VyrSim sim(dir.Path());
  RawPort port(sim.DevicePath());
  const auto reply = port.Exchange("PKXFFLL");
  ASSERT_TRUE(reply);
  // A count of zero with a trailing comma produces an empty third field.
  EXPECT_EQ(Fields(*reply), (std::vector<std::string>{"PKXFFLL", "0", ""}));
}

TEST(VyrSim, ReportsAFailedStart) {
  TempDir dir;
  VyrSimOptions options;
  options.extraArgs = {"--page", "17=/nonexistent"};
  // An unreadable page file makes the constructor throw instead of running a simulator without the
  // page.
  EXPECT_THROW(VyrSim(dir.Path(), options), std::runtime_error);
}

}  // namespace
}  // namespace sky::test
