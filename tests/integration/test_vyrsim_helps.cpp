// The simulator's demonstration help pages (--helps demo), read from its
// state dump: the 14 help pages hold 87 text slots each, some of them bytes
// that are no UTF-8, and no other page is touched.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/VyrSim.h"

namespace sky::test {
namespace {

// True when the bytes are well-formed UTF-8 (checked here on its own).
bool IsUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = c < 0x80         ? 1
                               : (c >> 5) == 6  ? 2
                               : (c >> 4) == 14 ? 3
                               : (c >> 3) == 30 ? 4
                                                : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

TEST(VyrSimHelps, DemoPagesHoldTextSlots) {
  TempDir dir;
  VyrSim sim(dir.Path() + "/sim", {.extraArgs = {"--helps", "demo"}});
  const char* languages[] = {"USR", "UK",  "ITA", "ESP", "DEU", "FRA", "CZE",
                             "HUN", "PLN", "GRK", "TRK", "LN1", "LN2", "LN3"};
  std::set<std::string> images;
  for (int slot = 0; slot < 14; ++slot) {
    SCOPED_TRACE(languages[slot]);
    const std::string page = sim.FlashPage(247 - slot);
    ASSERT_EQ(page.size(), 4096u);
    EXPECT_EQ(page.substr(2784), std::string(4096 - 2784, '\xFF'));
    const std::string image = page.substr(0, 2784);
    images.insert(image);
    int notUtf8 = 0, named = 0, blank = 0;
    for (std::size_t p = 0; p < 87; ++p) {
      const std::string text = image.substr(p * 32, 32);
      // The decoder would drop a leading blank before a text.
      if (text != std::string(32, ' ')) {
        EXPECT_NE(text[0], ' ') << p;
      }
      blank += text == std::string(32, ' ');
      notUtf8 += !IsUtf8(text);
      named += text.rfind(languages[slot], 0) == 0;
    }
    EXPECT_GE(notUtf8, 10);
    EXPECT_GE(named, 40);
    EXPECT_GE(blank, 1);
  }
  EXPECT_EQ(images.size(), 14u);
  for (int page : {233, 248}) EXPECT_EQ(sim.FlashPage(page), std::string(4096, '\xFF'));
}

}  // namespace
}  // namespace sky::test
