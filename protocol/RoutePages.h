#pragma once
// Upload and download of one of the instrument's twelve route slots, each a
// flash page (memory type 1) of its own: slot 0 ("Route 1") on page 214 up
// to slot 11 on page 225. The page's layout is data/RouteImage.h. Both
// return the result codes of the memory commands (Commands.h); after a
// serial error the port's error state is cleared. Neither tests the abort
// flag: a route transfer is one page.
#include <cstdint>

#include "data/MemoryStream.h"
#include "protocol/Commands.h"
#include "protocol/SerialPort.h"

namespace sky {

// The number of route slots and the page of a slot (0 to 11); -1 for any
// other slot.
inline constexpr int kRouteSlotCount = 12;
int RouteSlotPage(int slot);

// Reads the whole page (offset 0, 4096 bytes) and appends its bytes to the
// stream at its position; the caller rewinds the stream before decoding it.
// A reply whose field 1 is not hexadecimal raises ConversionError. A page
// that is no route page sends nothing: -10099.
int DownloadRoutePage(SerialPort& port, MemoryStream& stream, std::uint16_t page,
                      const EventPump& events);

// Writes the whole stream, from its first byte, to the page from offset 0 in
// chunks of 110 bytes, then an erased record right after it when one fits,
// so the route ends there also on an instrument that keeps a page's old
// bytes (WriteFlashPageImage). An image shorter than the 17-byte header or
// longer than the page, or a page that is no route page, sends nothing:
// -10099.
int UploadRoutePage(SerialPort& port, MemoryStream& stream, std::uint16_t page,
                    const EventPump& events);

}  // namespace sky
