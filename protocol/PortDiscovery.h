#pragma once
// The serial devices that may have the instrument on them.
#include <string>
#include <vector>

namespace sky {

// Every /dev/tty.usbserial-* (subfolders of /dev included), then /dev/ttyUSB*
// and /dev/ttyACM*, each group sorted by name. When the environment variable
// SKYBENCH_SERIAL_PORTS is set, its colon-separated glob patterns are listed
// instead, in their order.
std::vector<std::string> ListSerialDevices();

// The paths matching the colon-separated glob patterns, each pattern's
// matches sorted, duplicates left out.
std::vector<std::string> ListMatchingPaths(const std::string& patterns);

}  // namespace sky
