/*
 * Moves help texts between the edit controls and a fixed-size byte image, one HelpTextSize slot
 * per HelpKeys row. Decoding copies each slot, with NUL where the image ends, trims it and hands
 * it to the editor. Encoding starts from an all-blank image and writes each text, fitted by
 * FitHelpText, at its row's offset. Utf8CutAt lets a long UTF-8 text be cut on a character
 * boundary.
 */
#include "data/HelpImageCodec.h"

#include <algorithm>
#include <cstdint>

#include "data/TextHelpers.h"
#include "data/Utf8.h"

namespace sky {
namespace {

// Where a UTF-8 text may be cut at most `limit` bytes in; npos when the text
// is not UTF-8.
std::size_t Utf8CutAt(std::string_view text, std::size_t limit) {
  // cut keeps the end of the last whole character within limit; the loop still runs to the end, so
  // one bad sequence anywhere makes the whole text count as not UTF-8. With limit 32, 31 ASCII
  // bytes then a 2-byte character bring i to 33, so cut stays 31.
  std::size_t cut = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = DecodeUtf8At(text, i).length;
    if (length == 0) return std::string_view::npos;
    i += length;
    if (i <= limit) cut = i;
  }
  return cut;
}

}  // namespace

std::string FitHelpText(std::string_view text) {
  std::size_t keep = text.size();
  if (keep > HelpTextSize) {
    const std::size_t cut = Utf8CutAt(text, HelpTextSize);
    // A text that is not UTF-8 is cut byte-wise at the slot's end.
    keep = cut == std::string_view::npos ? HelpTextSize : cut;
  }
  std::string slot(text.substr(0, keep));
  slot.resize(HelpTextSize, ' ');
  return slot;
}

void DecodeHelpImage(const MemoryStream& image, HelpEditor& editor) {
  const std::string& bytes = image.Bytes();
  for (const THelp& row : HelpKeys) {
    std::string slot(HelpTextSize, '\0');
    if (row.Offset < bytes.size())
      slot.replace(0, std::min(HelpTextSize, bytes.size() - row.Offset),
                   std::string_view(bytes).substr(row.Offset, HelpTextSize));
    editor.SetText(std::string(row.Code), TrimBlanks(slot));
  }
}

MemoryStream EncodeHelpImage(const HelpEditor& editor) {
  std::string bytes(HelpImageSize, ' ');
  for (const THelp& row : HelpKeys)
    bytes.replace(row.Offset, HelpTextSize, FitHelpText(editor.GetText(std::string(row.Code))));
  return MemoryStream(std::move(bytes));
}

}  // namespace sky
