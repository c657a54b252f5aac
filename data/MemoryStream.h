#pragma once
// Bytes with a position. Reads and writes happen at the position and advance
// it; a write past the end grows the stream (a gap left by seeking beyond the
// end is filled with zero bytes).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sky {

class MemoryStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t Size() const { return bytes_.size(); }
  std::size_t Position() const { return pos_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  void Seek(std::size_t position) { pos_ = position; }
  void Rewind() { pos_ = 0; }

  // Copies up to n bytes to dst; returns how many were available.
  std::size_t Read(void* dst, std::size_t n);
  // As Read, but throws StreamError when fewer than n bytes remain (the
  // position is left unchanged then).
  void ReadExact(void* dst, std::size_t n);
  std::uint8_t ReadByte();
  std::string ReadBytes(std::size_t n);  // exact; throws StreamError

  void Write(const void* src, std::size_t n);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void WriteByte(std::uint8_t b) { Write(&b, 1); }

  // Empties the stream and rewinds it.
  void Clear();
  // Cuts or zero-extends the stream; the position is kept.
  void Resize(std::size_t size);

  const std::string& Bytes() const { return bytes_; }
  std::string_view View(std::size_t offset, std::size_t n) const;

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

}  // namespace sky
