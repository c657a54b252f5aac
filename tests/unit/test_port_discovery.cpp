/*
 * Checks that a colon-separated list of glob patterns expands to the matching paths, pattern by
 * pattern in the order given, with each path listed once. It also checks that the serial device
 * listing reads that same list from the SKYBENCH_SERIAL_PORTS environment variable and gives the
 * same result.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "protocol/PortDiscovery.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using Lines = std::vector<std::string>;

// The files are created out of order, so the first case shows that matches within one pattern come
// back sorted. The third case has an empty entry between two colons and a repeated path, and
// expects neither to show up.
TEST(PortDiscovery, PatternsListInTheirOrderWithoutDuplicates) {
  test::TempDir dir;
  const std::string d = dir.Path();
  std::filesystem::create_directories(d + "/sub");
  for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "sub/ttyUSB5", "other"})
    std::ofstream(d + "/" + name) << "";
  // The link's target never exists, yet the first case still expects ttyUSB9 among the ttyUSB*
  // matches.
  ASSERT_EQ(::symlink((d + "/missing").c_str(), (d + "/ttyUSB9").c_str()), 0);  // dead link

  struct Case {
    std::string patterns;
    Lines paths;
  } const cases[] = {
      {d + "/ttyUSB*", {d + "/ttyUSB0", d + "/ttyUSB1", d + "/ttyUSB9"}},
      {d + "/ttyACM*:" + d + "/ttyUSB0", {d + "/ttyACM0", d + "/ttyUSB0"}},
      {d + "/ttyUSB0::" + d + "/ttyUSB0:" + d + "/*/ttyUSB*", {d + "/ttyUSB0", d + "/sub/ttyUSB5"}},
      {d + "/nothing*", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ListMatchingPaths(c.patterns), c.paths) << c.patterns;
    // ListSerialDevices takes its patterns from this variable, so each case sets it before the
    // call; it is removed after the loop.
    setenv("SKYBENCH_SERIAL_PORTS", c.patterns.c_str(), 1);
    EXPECT_EQ(ListSerialDevices(), c.paths) << c.patterns;
  }
  unsetenv("SKYBENCH_SERIAL_PORTS");
}

}  // namespace
}  // namespace sky
