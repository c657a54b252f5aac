// The own waypoint file (.kxt) read into an empty or a filled waypoint list (see WaypointFuzz.h).
#include <cstddef>
#include <cstdint>

#include "formats/WaypointFile.h"
#include "fuzz/WaypointFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::fuzz::CheckReader(data, size, sky::ReadWaypointFile, sky::WaypointFileBytes, 0);
  return 0;
}
