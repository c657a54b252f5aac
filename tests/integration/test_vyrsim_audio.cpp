// The simulator's demonstration audio tables (--audio demo), read from its
// state dump: pages 232 and 233 hold one 1446-byte table each, records of
// three 16-bit little-endian values, and no other page is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/VyrSim.h"

namespace sky::test {
namespace {

constexpr std::size_t kImage = 1446;

unsigned Value(const std::string& page, std::size_t record, std::size_t field) {
  const std::size_t at = record * 6 + field * 2;
  return static_cast<unsigned char>(page[at]) | static_cast<unsigned char>(page[at + 1]) << 8;
}

TEST(VyrSimAudio, DemoPagesHoldTwoTables) {
  TempDir dir;
  VyrSim sim(dir.Path() + "/sim", {.extraArgs = {"--audio", "demo"}});
  const std::string user1 = sim.FlashPage(232);
  const std::string user2 = sim.FlashPage(233);
  for (const std::string* page : {&user1, &user2}) {
    ASSERT_EQ(page->size(), 4096u);
    EXPECT_EQ(page->substr(kImage), std::string(4096 - kImage, '\xFF'));
  }
  for (std::size_t i = 0; i < 241; ++i) {
    SCOPED_TRACE(i);
    const int t = static_cast<int>(i) - 120;
    EXPECT_EQ(Value(user1, i, 0), 400 + 2 * i);
    EXPECT_EQ(Value(user1, i, 1), 250u);
    EXPECT_EQ(Value(user1, i, 2), unsigned(std::max(20, 250 - 2 * std::abs(t))));
    if (i == 0 || i == 120 || i == 240) continue;
    EXPECT_EQ(Value(user2, i, 0), 3000 - 10 * i);
    EXPECT_EQ(Value(user2, i, 1), (37 * i) % 1001);
    EXPECT_EQ(Value(user2, i, 2), (53 * i) % 1001);
  }
  EXPECT_EQ(user2.substr(0, 6), std::string(6, '\xFF'));
  EXPECT_EQ(user2.substr(720, 6), std::string(6, '\0'));
  EXPECT_EQ(user2.substr(1440, 6), std::string("\xFF\xFF\x00\x80\xFF\x7F", 6));
  for (int page : {231, 234}) EXPECT_EQ(sim.FlashPage(page), std::string(4096, '\xFF'));
}

}  // namespace
}  // namespace sky::test
