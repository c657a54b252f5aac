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

std::string Cut(std::string_view text, std::size_t maxChars, bool controlsShown) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t chars = 0; at < text.size() && chars < maxChars; ++chars) {
    const std::size_t length = std::max<std::size_t>(DecodeUtf8At(text, at).length, 1);
    const auto byte = static_cast<unsigned char>(text[at]);
    if (controlsShown && (byte < 0x20 || byte == 0x7F))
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
