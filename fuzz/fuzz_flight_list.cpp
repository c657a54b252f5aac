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
      (void)e.Item();
      (void)e.OffsetsInBlock();
      ++entries;
    } catch (const sky::StreamError&) {
      if (size - s.Position() >= sky::kFlightListEntrySize) __builtin_trap();
      break;
    }
  }
  if (entries != size / sky::kFlightListEntrySize) __builtin_trap();
  return 0;
}
