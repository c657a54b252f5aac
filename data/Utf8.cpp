/*
 * Decodes one UTF-8 sequence from its lead byte, checking that the second byte lies in a range
 * narrowed by the lead and that every later byte is a continuation byte.
 */
#include "data/Utf8.h"

namespace sky {

Utf8Char DecodeUtf8At(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  // E0 raises the low bound to A0 to refuse overlong forms and ED lowers the high bound to 9F to
  // refuse surrogates; F0 and F4 bound overlong forms and values above U+10FFFF the same way.
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {};
  }
  // A sequence cut short by the end of the text gives length 0.
  if (at + length > text.size()) return {};
  if (byte(at + 1) < low || byte(at + 1) > high) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return {};
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  return {length, code};
}

}  // namespace sky
