/*
 * Implements the positioned byte stream over a std::string, growing it on write and checking
 * bounds on exact reads.
 */
#include "data/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "data/Errors.h"

namespace sky {

std::size_t MemoryStream::Read(void* dst, std::size_t n) {
  // A position seeked past the end reads nothing.
  if (pos_ >= bytes_.size()) return 0;
  const std::size_t count = std::min(n, bytes_.size() - pos_);
  std::memcpy(dst, bytes_.data() + pos_, count);
  pos_ += count;
  return count;
}

void MemoryStream::ReadExact(void* dst, std::size_t n) {
  // The first test keeps the subtraction from wrapping when the position lies past the end.
  if (pos_ > bytes_.size() || bytes_.size() - pos_ < n) throw StreamError("Stream read error");
  std::memcpy(dst, bytes_.data() + pos_, n);
  pos_ += n;
}

std::uint8_t MemoryStream::ReadByte() {
  std::uint8_t b = 0;
  ReadExact(&b, 1);
  return b;
}

std::string MemoryStream::ReadBytes(std::size_t n) {
  std::string out(n, '\0');
  ReadExact(out.data(), n);
  return out;
}

void MemoryStream::Write(const void* src, std::size_t n) {
  if (n == 0) return;
  // Writing at position 10 of a 4-byte stream first fills bytes 4 to 9 with zeros.
  if (pos_ + n > bytes_.size()) bytes_.resize(pos_ + n, '\0');
  std::memcpy(bytes_.data() + pos_, src, n);
  pos_ += n;
}

void MemoryStream::Clear() {
  bytes_.clear();
  pos_ = 0;
}

void MemoryStream::Resize(std::size_t size) { bytes_.resize(size, '\0'); }

std::string_view MemoryStream::View(std::size_t offset, std::size_t n) const {
  // substr clips n to the bytes left; an offset past the end gives an empty view.
  if (offset > bytes_.size()) return {};
  return std::string_view(bytes_).substr(offset, n);
}

}  // namespace sky
