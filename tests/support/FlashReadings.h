// The readings of flash writes that the instrument leaves open, as a test parameter: whether a
// write at offset 0 erases its page (--erase-on) and what a write past the page end does
// (--past-end). Every combination, with test names such as "erase_write_spill".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/support/VyrSim.h"

namespace sky::test {

using FlashReadings = std::tuple<std::string, std::string>;  // --erase-on, --past-end

inline auto AllFlashReadings() {
  return ::testing::Combine(::testing::Values("offset0", "erase-write", "never"),
                            ::testing::Values("refuse", "clip", "spill"));
}

inline std::string FlashReadingsName(const ::testing::TestParamInfo<FlashReadings>& info) {
  std::string name = std::get<0>(info.param) + "_" + std::get<1>(info.param);
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

// Simulator options with the readings set.
inline VyrSimOptions OptionsFor(const FlashReadings& readings) {
  VyrSimOptions options;
  options.eraseOn = std::get<0>(readings);
  options.pastEnd = std::get<1>(readings);
  return options;
}

}  // namespace sky::test
