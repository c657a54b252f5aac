#pragma once
// Byte data as it travels inside sentences: two upper-case hexadecimal digits
// per byte, most significant digit first, no separators.
#include <cstdint>
#include <string>

#include "data/MemoryStream.h"

namespace sky {

// Rewinds the stream and writes every byte up to its end as hex text.
void StreamToHex(MemoryStream& stream, std::string& text);
std::string StreamToHex(MemoryStream& stream);

// Writes each pair of the text as one byte at the stream's position. An odd
// last character raises ConversionError after the whole pairs are written.
void HexToStream(const std::string& text, MemoryStream& stream);

// The byte of exactly two digits "0"-"9", "A"-"F"; anything else raises
// ConversionError "<text> is not a Hexformatstring".
std::uint8_t HexByte(const std::string& pair);

// Each whole pair (either letter case) becomes the character of that code; an
// odd last character is ignored; a pair that is no hex number raises
// ConversionError and leaves out unchanged.
void HexToString(const std::string& text, std::string& out);
std::string HexToString(const std::string& text);

// Scanning backwards, the offset of the last byte that is not 0xFF; 1 when
// the stream is empty or all 0xFF. Leaves the stream after the last byte read.
int LastNonFFOffset(MemoryStream& stream);

}  // namespace sky
