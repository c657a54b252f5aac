#pragma once
// Little- and big-endian fields read from and written to a MemoryStream at its
// position. Reads throw StreamError when the bytes are not there.
#include <cstdint>

#include "data/MemoryStream.h"

namespace sky {

std::uint16_t ReadU16BE(MemoryStream& s);
std::uint16_t ReadU16LE(MemoryStream& s);
std::int16_t ReadI16BE(MemoryStream& s);
std::int16_t ReadI16LE(MemoryStream& s);
std::uint32_t ReadU32LE(MemoryStream& s);
std::int32_t ReadI32LE(MemoryStream& s);
float ReadF32LE(MemoryStream& s);

void WriteU16BE(MemoryStream& s, std::uint16_t v);
void WriteU16LE(MemoryStream& s, std::uint16_t v);
void WriteU32LE(MemoryStream& s, std::uint32_t v);
void WriteI32LE(MemoryStream& s, std::int32_t v);
void WriteF32LE(MemoryStream& s, float v);

}  // namespace sky
