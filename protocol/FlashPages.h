#pragma once
// Whole flash pages (memory type 1) of the data areas that keep fixed-size
// records: the waypoint lists and the route slots. Each function returns the
// result codes of the memory commands (Commands.h); after a serial error the
// port's error state is cleared, so that the caller can go on to end the
// transfer. None tests the abort flag.
#include <cstdint>

#include "data/MemoryStream.h"
#include "protocol/Commands.h"
#include "protocol/SerialPort.h"

namespace sky {

// Reads the page (offset 0, 4096 bytes) and appends its bytes to the stream
// at its position. A reply whose field 1 is not hexadecimal raises
// ConversionError.
int ReadFlashPage(SerialPort& port, std::uint16_t page, MemoryStream& stream,
                  const EventPump& events);

// Writes the whole image from offset 0 in chunks of 110 bytes, then an erased
// record (44 bytes 0xFF) right after it when one fits in the page, so that
// what the page held before never reads as a continuation of the image, also
// on an instrument that does not erase a page when a write begins at its
// offset 0. An empty image gets only the erased record. When the port already
// reports an error before a chunk, nothing more is sent and the result is
// -10099.
int WriteFlashPageImage(SerialPort& port, std::uint16_t page, MemoryStream& image);

// Erases the page with the one-byte write "FF" at offset 0.
int EraseFlashPage(SerialPort& port, std::uint16_t page);

}  // namespace sky
