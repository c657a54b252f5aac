// An audio table as it comes from the instrument or from an audio file
// (.kxa): the reply of a memory read taken as exactly 1446 bytes, and any
// bytes decoded into the audio grid and encoded back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/AudioTable.h"
#include "data/AudioTableImage.h"
#include "data/Errors.h"
#include "data/MemoryStream.h"
#include "data/StringGrid.h"
#include "protocol/ReadReply.h"

namespace {

// A decoded image encodes back to its first 1446 bytes; a short one is
// refused and leaves the grid as it was.
void CheckImage(const std::string& bytes) {
  sky::StringGrid grid;
  sky::InitAudioGrid(grid);
  grid.SetCell(1, 1, "kept");
  sky::MemoryStream image(bytes);
  try {
    sky::DecodeAudioImage(image, grid);
  } catch (const sky::StreamError&) {
    if (bytes.size() >= sky::kAudioImageBytes || grid.Cell(1, 1) != "kept") __builtin_trap();
    return;
  }
  if (bytes.size() < sky::kAudioImageBytes) __builtin_trap();
  sky::MemoryStream encoded;
  sky::EncodeAudioImage(encoded, grid);
  if (encoded.Bytes() != bytes.substr(0, sky::kAudioImageBytes)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::string bytes = sky::ReadReplyBytes(input, sky::kAudioImageBytes, why);
  if (why.empty() != (bytes.size() == sky::kAudioImageBytes)) __builtin_trap();
  if (why.empty()) CheckImage(bytes);
  CheckImage(input);
  return 0;
}
