/*
 * Converts between bytes and two-digit hex text: a stream to text and back, one pair to a byte,
 * and text to characters; it also finds the last byte that is not 0xFF. Bad input raises
 * ConversionError quoting an excerpt of the offending text.
 */
#include "protocol/HexText.h"

#include <utility>

#include "data/Errors.h"
#include "data/ShownText.h"

namespace sky {
namespace {

// -1 for a character that is no upper-case hex digit (lower case allowed on request).
int DigitValue(char c, bool lower_too) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (lower_too && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void StreamToHex(MemoryStream& stream, std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  text.clear();
  stream.Rewind();
  const std::string& bytes = stream.Bytes();
  // Reads the whole buffer whatever the position, then seeks to its end, so the stream is left
  // after its last byte; the byte 0x3C becomes "3C".
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  stream.Seek(bytes.size());
}

std::string StreamToHex(MemoryStream& stream) {
  std::string text;
  StreamToHex(stream, text);
  return text;
}

std::uint8_t HexByte(const std::string& pair) {
  if (pair.size() == 2) {
    const int hi = DigitValue(pair[0], false);
    const int lo = DigitValue(pair[1], false);
    // Upper case only: "A7" gives 167, while "a7" raises.
    if (hi >= 0 && lo >= 0) return static_cast<std::uint8_t>(hi * 16 + lo);
  }
  throw ConversionError(Excerpt(pair) + " is not a Hexformatstring");
}

void HexToStream(const std::string& text, MemoryStream& stream) {
  // An odd last character makes substr return a single character, which HexByte rejects.
  for (std::size_t i = 0; i < text.size(); i += 2) stream.WriteByte(HexByte(text.substr(i, 2)));
}

void HexToString(const std::string& text, std::string& out) {
  // Converted aside and handed over whole: a bad pair leaves out as it was.
  std::string chars;
  chars.reserve(text.size() / 2);
  // The test i + 1 < size stops before a lone last character.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = DigitValue(text[i], true);
    const int lo = DigitValue(text[i + 1], true);
    if (hi < 0 || lo < 0)
      throw ConversionError("'$" + Excerpt(text.substr(i, 2)) + "' is not a valid integer value");
    chars += static_cast<char>(hi * 16 + lo);
  }
  out = std::move(chars);
}

std::string HexToString(const std::string& text) {
  std::string out;
  HexToString(text, out);
  return out;
}

int LastNonFFOffset(MemoryStream& stream) {
  const std::string& bytes = stream.Bytes();
  for (std::size_t i = bytes.size(); i-- > 0;) {
    if (static_cast<unsigned char>(bytes[i]) != 0xFF) {
      // Example: the bytes 01 FF FF return 0 and leave the stream at position 1.
      stream.Seek(i + 1);
      return static_cast<int>(i);
    }
  }
  stream.Seek(bytes.empty() ? 0 : 1);
  return 1;
}

}  // namespace sky
