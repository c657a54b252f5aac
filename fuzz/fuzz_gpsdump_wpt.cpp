// A GPSDump waypoint file (.wpt, $FormatGEO) read into an empty or a filled waypoint list (see
// WaypointFuzz.h).
#include <cstddef>
#include <cstdint>

#include "formats/GpsDumpWpt.h"
#include "fuzz/WaypointFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::CheckReader(data, size, sky::ReadGpsDumpWpt, sky::GpsDumpWptBytes,
                         0.005 / 3600 + 1e-6);
  return 0;
}
