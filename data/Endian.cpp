/*
 * Packs and unpacks fixed-width integers and floats byte by byte, so the byte order never depends
 * on the host. Each read goes through ReadExact and each write through MemoryStream::Write, at the
 * stream's position.
 */
#include "data/Endian.h"

#include <bit>
#include <cstring>

namespace sky {
namespace {

template <int N>
void ReadRaw(MemoryStream& s, std::uint8_t (&b)[N]) {
  s.ReadExact(b, N);
}

}  // namespace

std::uint16_t ReadU16BE(MemoryStream& s) {
  std::uint8_t b[2];
  ReadRaw(s, b);
  // Bytes 0x01 0x02 give 0x0102 (258).
  return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::uint16_t ReadU16LE(MemoryStream& s) {
  std::uint8_t b[2];
  ReadRaw(s, b);
  // The same bytes read little-endian give 0x0201 (513).
  return static_cast<std::uint16_t>((b[1] << 8) | b[0]);
}

// The signed forms reinterpret the 16 bits: 0xFFFE gives -2.
std::int16_t ReadI16BE(MemoryStream& s) { return static_cast<std::int16_t>(ReadU16BE(s)); }
std::int16_t ReadI16LE(MemoryStream& s) { return static_cast<std::int16_t>(ReadU16LE(s)); }

std::uint32_t ReadU32LE(MemoryStream& s) {
  std::uint8_t b[4];
  ReadRaw(s, b);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::int32_t ReadI32LE(MemoryStream& s) { return static_cast<std::int32_t>(ReadU32LE(s)); }

// The float is the raw IEEE bit pattern of the 32-bit word.
float ReadF32LE(MemoryStream& s) { return std::bit_cast<float>(ReadU32LE(s)); }

void WriteU16BE(MemoryStream& s, std::uint16_t v) {
  // The high byte goes first.
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  s.Write(b, 2);
}

void WriteU16LE(MemoryStream& s, std::uint16_t v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  s.Write(b, 2);
}

void WriteU32LE(MemoryStream& s, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                             static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 24)};
  s.Write(b, 4);
}

void WriteI32LE(MemoryStream& s, std::int32_t v) { WriteU32LE(s, static_cast<std::uint32_t>(v)); }

// Writes the float's bits unchanged, so ReadF32LE gets the same value back.
void WriteF32LE(MemoryStream& s, float v) { WriteU32LE(s, std::bit_cast<std::uint32_t>(v)); }

}  // namespace sky
