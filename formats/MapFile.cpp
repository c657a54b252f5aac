/*
 * Reads and writes map files. A file is a header holding the four bounds as little-endian float
 * bit patterns in north, west, south, east order, plus 16-bit row and column counts, followed by
 * rows of little-endian 16-bit samples. ParseMapFileHeader checks a header against the file's size
 * and is shared by the in-memory decoder and the file loader. The loader reads and decodes about 1
 * MiB of rows at a time, and saving writes the same layout through an AtomicFileWriter in pieces
 * of that size.
 */
#include "formats/MapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/MapWindow.h"

namespace sky {
namespace {

// The bounds in the order the file holds them.
constexpr MapBound kFileOrder[4] = {kNorth, kWest, kSouth, kEast};

// Assembles little-endian values byte by byte, going through uint8_t so that a signed char does
// not spread its sign bit.
std::uint16_t U16(const char* p) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) |
                                    (static_cast<std::uint8_t>(p[1]) << 8));
}

std::uint32_t U32(const char* p) {
  return static_cast<std::uint32_t>(U16(p)) | (static_cast<std::uint32_t>(U16(p + 2)) << 16);
}

void PutU16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutU32(std::string& out, std::uint32_t v) {
  PutU16(out, static_cast<std::uint16_t>(v));
  PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

// Little-endian samples to a row of the grid.
void DecodeSamples(const char* from, std::size_t count, std::int16_t* to) {
  // The bit pattern is read as two's complement: bytes FF FF give 65535, which becomes -1.
  for (std::size_t i = 0; i < count; ++i) to[i] = static_cast<std::int16_t>(U16(from + 2 * i));
}

std::string Header(const MapBounds& bounds, const TSIArray& grid) {
  if (grid.Empty()) throw FileError("There is no map to save.");
  // Rows and columns are stored in 16 bits each.
  if (grid.Rows() > 65535 || grid.Columns() > 65535)
    throw FileError("The map is too large for a map file: " + std::to_string(grid.Rows()) +
                    " rows and " + std::to_string(grid.Columns()) +
                    " columns, where a map file holds at most 65535 of each.");
  std::string out;
  out.reserve(kMapFileHeaderBytes);
  for (const MapBound b : kFileOrder)
    PutU32(out, std::bit_cast<std::uint32_t>(static_cast<float>(bounds[b])));
  PutU16(out, static_cast<std::uint16_t>(grid.Rows()));
  PutU16(out, static_cast<std::uint16_t>(grid.Columns()));
  return out;
}

// The samples of rows [first, first + count) as file bytes.
void AppendRows(std::string& out, const TSIArray& grid, std::size_t first, std::size_t count) {
  for (std::size_t r = first; r < first + count; ++r) {
    const std::int16_t* row = grid.Row(r);
    for (std::size_t c = 0; c < grid.Columns(); ++c)
      PutU16(out, static_cast<std::uint16_t>(row[c]));
  }
}

[[noreturn]] void NotAMapFile(const std::string& name, const std::string& why) {
  throw FileError(name + " is not a map file: " + why);
}

}  // namespace

MapFileHeader ParseMapFileHeader(std::string_view header, std::uint64_t fileSize,
                                 const std::string& name) {
  // LoadMapFile passes an empty header with a short size only to get this message.
  if (header.size() < kMapFileHeaderBytes || fileSize < kMapFileHeaderBytes)
    NotAMapFile(name, "it has " + std::to_string(fileSize) + " bytes, fewer than the " +
                          std::to_string(kMapFileHeaderBytes) + " of its header.");
  MapFileHeader h;
  h.Rows = U16(header.data() + 16);
  h.Columns = U16(header.data() + 18);
  if (h.Rows == 0 || h.Columns == 0)
    NotAMapFile(name, "its header announces " + std::to_string(h.Rows) + " rows and " +
                          std::to_string(h.Columns) + " columns.");
  // The 2ull keeps the product 64-bit, since 2 * 65535 * 65535 does not fit in 32 bits; 3 rows of
  // 4 columns need kMapFileHeaderBytes + 24 bytes.
  const std::uint64_t expected = kMapFileHeaderBytes + 2ull * h.Rows * h.Columns;
  if (fileSize != expected)
    NotAMapFile(name, "it has " + std::to_string(fileSize) + " bytes where its header announces " +
                          std::to_string(h.Rows) + " rows of " + std::to_string(h.Columns) +
                          " samples (" + std::to_string(expected) + " bytes).");
  for (std::size_t i = 0; i < 4; ++i) {
    const double v = std::bit_cast<float>(U32(header.data() + 4 * i));
    // Latitude bounds must lie within ±90 and longitude bounds within ±180; NaN and infinities are
    // refused too.
    const double limit = kFileOrder[i] == kNorth || kFileOrder[i] == kSouth ? 90 : 180;
    if (!std::isfinite(v) || std::fabs(v) > limit)
      NotAMapFile(name, "its bounds are no coordinates.");
    h.Bounds[kFileOrder[i]] = v;
  }
  // Reversed bounds are refused, as creating such a map is.
  if (h.Bounds[kNorth] < h.Bounds[kSouth] || h.Bounds[kWest] > h.Bounds[kEast])
    NotAMapFile(name, "its bounds are reversed. " + BoundsProblemText(BoundsProblem::NotAWindow));
  return h;
}

std::string EncodeMapFile(const MapBounds& bounds, const TSIArray& grid) {
  std::string out = Header(bounds, grid);
  out.reserve(kMapFileHeaderBytes + 2 * grid.Samples().size());
  AppendRows(out, grid, 0, grid.Rows());
  return out;
}

void DecodeMapFile(std::string_view bytes, const std::string& name, TSIArray& grid,
                   MapBounds& bounds) {
  // The buffer's size is used as the file size, so trailing bytes are refused as well.
  const MapFileHeader h = ParseMapFileHeader(bytes, bytes.size(), name);
  TSIArray read(h.Rows, h.Columns);
  for (std::size_t r = 0; r < h.Rows; ++r)
    DecodeSamples(bytes.data() + kMapFileHeaderBytes + 2 * r * h.Columns, h.Columns, read.Row(r));
  // Decoding into a local keeps grid and bounds untouched when parsing throws.
  grid = std::move(read);
  bounds = h.Bounds;
}

void SaveMapFile(const MapBounds& bounds, const std::string& fileName, const TSIArray& grid) {
  const std::string header = Header(bounds, grid);
  AtomicFileWriter file(fileName);
  file.Write(header);
  // About 1 MB of rows at a time.
  const std::size_t rowsAtOnce = std::max<std::size_t>(1, (1u << 19) / grid.Columns());
  std::string piece;
  for (std::size_t r = 0; r < grid.Rows(); r += rowsAtOnce) {
    piece.clear();
    AppendRows(piece, grid, r, std::min(rowsAtOnce, grid.Rows() - r));
    file.Write(piece);
  }
  // Reached only after the header and every row were written.
  file.Commit();
}

void LoadMapFile(TSIArray& grid, MapBounds& bounds, const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("Cannot read file \"" + fileName + "\": " + std::strerror(errno));
  // Closes the descriptor on every exit, including the throws below.
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  const auto fail = [&](const std::string& why) -> void {
    throw FileError("Cannot read file \"" + fileName + "\": " + why);
  };
  // Reads exactly n bytes, or fails.
  const auto readExact = [&](char* to, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got = ::read(fd, to + done, n - done);
      // A read cut short by a signal is retried.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fail(std::strerror(errno));
      // Reaching end of file before n bytes means the file shrank after fstat reported its size.
      if (got == 0) fail("it became shorter while read");
      done += static_cast<std::size_t>(got);
    }
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) fail(std::strerror(errno));
  // The size checks rely on st_size, which is only the content length for a regular file.
  if (!S_ISREG(st.st_mode)) fail("it is not a file");
  const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  char head[kMapFileHeaderBytes] = {};
  const std::string name = "\"" + fileName + "\"";
  // A file shorter than the header is refused with ParseMapFileHeader's message before any read.
  if (size < kMapFileHeaderBytes) ParseMapFileHeader({}, size, name);  // throws
  readExact(head, kMapFileHeaderBytes);
  const MapFileHeader h = ParseMapFileHeader({head, kMapFileHeaderBytes}, size, name);

  TSIArray read(h.Rows, h.Columns);
  std::string buffer;
  // Parsing guarantees a nonzero column count, so the division is defined; pieces are about 1 MiB,
  // as when saving.
  const std::size_t rowsAtOnce = std::max<std::size_t>(1, (1u << 19) / h.Columns);
  for (std::size_t r = 0; r < h.Rows; r += rowsAtOnce) {
    const std::size_t rows = std::min(rowsAtOnce, h.Rows - r);
    buffer.resize(2 * rows * h.Columns);
    readExact(buffer.data(), buffer.size());
    // Decodes rows * Columns samples starting at Row(r), so the grid's rows must lie one after
    // another.
    DecodeSamples(buffer.data(), rows * h.Columns, read.Row(r));
  }
  // Only a fully read file replaces grid and bounds.
  grid = std::move(read);
  bounds = h.Bounds;
}

}  // namespace sky
