// A help file (.kxh): the size check, then the texts shown in the editor and
// encoded back. The input is also taken as a bare image of any size, as a
// download or an older file may give the decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/Errors.h"
#include "data/HelpImageCodec.h"
#include "data/MapHelpEditor.h"
#include "formats/HelpFile.h"

namespace {

// Decoding and encoding gives an image of exactly HelpImageSize bytes, and
// doing it twice gives the same image as doing it once.
void CheckImage(const std::string& bytes) {
  sky::MapHelpEditor editor;
  sky::DecodeHelpImage(sky::MemoryStream(bytes), editor);
  const sky::MemoryStream image = sky::EncodeHelpImage(editor);
  if (image.Size() != sky::HelpImageSize) __builtin_trap();
  for (const sky::THelp& row : sky::HelpKeys)
    if (editor.GetText(std::string(row.Code)).size() > sky::HelpTextSize) __builtin_trap();
  sky::MapHelpEditor again;
  sky::DecodeHelpImage(image, again);
  if (sky::EncodeHelpImage(again).Bytes() != image.Bytes()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const std::string image = sky::ParseHelpFile(bytes);
    if (image.size() < sky::HelpImageSize || image.size() > sky::HelpFileMaxSize) __builtin_trap();
  } catch (const sky::FileError&) {
    if (size >= sky::HelpImageSize && size <= sky::HelpFileMaxSize) __builtin_trap();
  }
  CheckImage(bytes);
  // Texts of any bytes fit their slots.
  sky::MapHelpEditor editor;
  std::size_t at = 0;
  for (const sky::THelp& row : sky::HelpKeys) {
    const std::size_t take = at < size ? std::min<std::size_t>(size - at, data[at] % 48) : 0;
    editor.SetText(std::string(row.Code), bytes.substr(std::min(at + 1, size), take));
    at += 1 + take;
  }
  if (sky::EncodeHelpImage(editor).Size() != sky::HelpImageSize) __builtin_trap();
  return 0;
}
