// The overall bound of a reply line, worked out here from the line and the
// protocol rather than taken from the program's constants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "protocol/Commands.h"
#include "protocol/TermiosSerialPort.h"

namespace sky {
namespace {

// 115200 baud, one start bit, 8 data bits, one stop bit: 10 bits a character.
constexpr double kCharactersPerSecond = 115200.0 / 10;
// The longest line a port takes, with its CR LF.
constexpr double kLongestLine = 65536 + 2;
// The instrument may keep silent this long before the first byte of a reply.
constexpr double kFirstByteMs = 3000;

TEST(LineBound, DefaultCoversTheLongestReplyTwiceOver) {
  const double line_ms = kLongestLine / kCharactersPerSecond * 1000;  // 5,689 ms
  // The first byte's wait, then the line at full rate and as much again,
  // rounded up to whole seconds: 15 s.
  const double expected = std::ceil((kFirstByteMs + 2 * line_ms) / 1000) * 1000;
  TermiosSerialPort port;
  EXPECT_EQ(port.LineBound(), expected);
  EXPECT_EQ(kLineBoundMs, expected);
  // The figures it is built on.
  EXPECT_EQ(kMaxLineLength, kLongestLine - 2);
  EXPECT_EQ(kReplyTimeoutMs, kFirstByteMs);

  // The longest flight list that fits the line ("$PKXFFLL," count ","
  // 28 hex digits per entry "*" two checksum digits) has 2,339 entries.
  const auto flight_list = [](int entries) {
    return 9 + std::to_string(entries).size() + 1 + 28 * static_cast<std::size_t>(entries) + 3;
  };
  EXPECT_LE(flight_list(2339), kMaxLineLength);
  EXPECT_GT(flight_list(2340), kMaxLineLength);

  port.SetLineBound(1234);
  EXPECT_EQ(port.LineBound(), 1234);
}

}  // namespace
}  // namespace sky
