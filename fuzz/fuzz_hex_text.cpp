// Hex text of memory contents as the instrument sends it, on arbitrary input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/Errors.h"
#include "protocol/HexText.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  sky::MemoryStream stream;
  try {
    sky::HexToStream(text, stream);
    // Accepted text is upper-case hex of even length: it converts back unchanged.
    Check(text.size() % 2 == 0 && stream.Size() == text.size() / 2);
    Check(sky::StreamToHex(stream) == text);
  } catch (const sky::ConversionError&) {
    Check(stream.Size() <= text.size() / 2);
  }

  try {
    const std::string chars = sky::HexToString(text);
    Check(chars.size() == text.size() / 2);
  } catch (const sky::ConversionError&) {
  }

  try {
    sky::HexByte(text.substr(0, 2));
    Check(text.size() >= 2);
  } catch (const sky::ConversionError&) {
  }

  sky::MemoryStream bytes(text);
  const int offset = sky::LastNonFFOffset(bytes);
  // 1 stands for "no byte but 0xFF" as well, also in a stream of one byte.
  Check(offset == 1 || (offset >= 0 && static_cast<std::size_t>(offset) < text.size()));
  Check(bytes.Position() <= text.size());
  return 0;
}
