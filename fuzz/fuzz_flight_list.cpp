// The instrument's flight list reply: 14-byte entries read until the bytes
// are used up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/Errors.h"
#include "data/FlightMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sky::MemoryStream s(std::string(reinterpret_cast<const char*>(data), size));
  std::size_t entries = 0;
  while (!s.AtEnd()) {
    try {
      const sky::FlightListEntry e = sky::ReadFlightListEntry(s);
      // With both offsets inside a block, a flight's byte count never exceeds
      // the whole ring of 256 blocks.
      const std::size_t bytes = sky::FlightByteCount(e.Item());
      if (e.OffsetsInBlock() && bytes > 256u * sky::kFlightBlockSize) __builtin_trap();
      ++entries;
    } catch (const sky::StreamError&) {
      if (size - s.Position() >= sky::kFlightListEntrySize) __builtin_trap();
      break;
    }
  }
  if (entries != size / sky::kFlightListEntrySize) __builtin_trap();
  return 0;
}
