// A CompeGPS waypoint file (.wpt) read into an empty or a filled waypoint list (see
// WaypointFuzz.h).
#include <cstddef>
#include <cstdint>

#include "formats/CompeGpsWpt.h"
#include "fuzz/CompeGpsNames.h"
#include "fuzz/WaypointFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::CheckReader(data, size, sky::ReadCompeGpsWpt, sky::CompeGpsWptBytes, 0,
                         sky::fuzz::CompeGpsWrittenName);
  return 0;
}
