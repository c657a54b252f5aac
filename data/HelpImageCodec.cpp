#include "data/HelpImageCodec.h"

#include <algorithm>
#include <cstdint>

#include "data/TextHelpers.h"

namespace sky {
namespace {

// The length of the UTF-8 sequence at text[i], or 0 when none starts there
// (a stray continuation byte, a cut sequence, an overlong form, a surrogate
// or a code point above U+10FFFF).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

// Where a UTF-8 text may be cut at most `limit` bytes in; npos when the text
// is not UTF-8.
std::size_t Utf8CutAt(std::string_view text, std::size_t limit) {
  std::size_t cut = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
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
