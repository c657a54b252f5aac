// A configuration file (.kxc): the digest check, then the image shown in the
// editor and encoded back. The input is also taken as a bare image, so that
// the codec sees inputs whose digest the fuzzer could never match.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/ConfigImageCodec.h"
#include "data/ConfigUploadBlocks.h"
#include "data/Errors.h"
#include "data/MapConfigEditor.h"
#include "data/MemoryMap.h"
#include "formats/ConfigFile.h"

namespace {

// Decoding and encoding twice gives the same image as doing it once.
void CheckImage(const std::string& bytes) {
  for (int units : {0, 1}) {
    sky::MemoryStream image(bytes);
    sky::MapConfigEditor editor(units);
    try {
      sky::DecodeConfigImage(image, editor, units);
    } catch (const sky::StreamError&) {
      if (bytes.size() >= sky::ConfigParamEnd) __builtin_trap();
      return;
    }
    if (bytes.size() < sky::ConfigParamEnd) __builtin_trap();
    sky::EncodeConfigImage(image, editor, units);
    if (image.Size() != bytes.size()) __builtin_trap();
    sky::MapConfigEditor again(units);
    sky::DecodeConfigImage(image, again, units);
    sky::MemoryStream twice(image.Bytes());
    sky::EncodeConfigImage(twice, again, units);
    if (twice.Bytes() != image.Bytes()) __builtin_trap();
    if (sky::ConfigUploadBlocks(image).size() != sky::CfBlocks.size()) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::string image = sky::ParseConfigFile(bytes);
    if (image.size() + 16 != size || image.size() < sky::ConfigParamEnd) __builtin_trap();
    CheckImage(image);
  } catch (const sky::FileError&) {
  }
  CheckImage(bytes);
  return 0;
}
