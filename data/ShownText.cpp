#include "data/ShownText.h"

#include <algorithm>

#include "data/Utf8.h"

namespace sky {

std::string ShownUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char sequence = DecodeUtf8At(bytes, at);
    if (sequence.length > 0) {
      out.append(bytes, at, sequence.length);
      at += sequence.length;
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
  return out;
}

namespace {

// Characters a quote shows as "?": the C0 and C1 controls and DEL, the line
// and paragraph separators, and the bidirectional controls that could make a
// message read backwards.
bool Masked(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string Cut(std::string_view text, std::size_t maxChars, bool controlsShown) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t chars = 0; at < text.size() && chars < maxChars; ++chars) {
    const Utf8Char sequence = DecodeUtf8At(text, at);
    const std::size_t length = std::max<std::size_t>(sequence.length, 1);
    // A byte outside any sequence reads as Latin-1: its code is its value.
    const char32_t code =
        sequence.length > 0 ? sequence.code : static_cast<unsigned char>(text[at]);
    if (controlsShown && Masked(code))
      out += '?';
    else
      out.append(text, at, length);
    at += length;
  }
  if (at < text.size()) out += "...";
  return out;
}

}  // namespace

std::string CutToChars(std::string_view text, std::size_t maxChars) {
  return Cut(text, maxChars, false);
}

std::string Excerpt(std::string_view text, std::size_t maxChars) {
  return Cut(text, maxChars, true);
}

std::string Quoted(std::string_view text) { return "\"" + Excerpt(text) + "\""; }

}  // namespace sky
