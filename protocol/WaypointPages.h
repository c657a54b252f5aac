#pragma once
// Upload and download of the instrument's two waypoint lists, each held in
// two flash pages (memory type 1): the competition list on pages 228 and
// 229, the user list on pages 230 and 231. Both return the result codes of
// the memory commands (Commands.h); after a serial error the port's error
// state is cleared. Neither tests the abort flag.
#include <array>
#include <cstdint>

#include "data/MemoryStream.h"
#include "protocol/Commands.h"
#include "protocol/SerialPort.h"

namespace sky {

enum class WaypointList : char { Competition = 'C', User = 'U' };

// The list's first and second page.
std::array<std::uint16_t, 2> WaypointListPages(WaypointList list);

// Writes two page images of whole 44-byte records, at most 93 each, from
// offset 0 in chunks of 110 bytes: first the second page is erased with the
// one-byte write "FF" at offset 0 when its image is empty, then the first
// image goes out, then the second. A page holding fewer than 93 records then
// gets an erased record (44 bytes 0xFF) right after its last one, so the
// list ends there also on an instrument that does not erase a page when a
// write begins at its offset 0. Stops at the first failing exchange; when
// the port already reports an error before an exchange, nothing more is
// sent and the result is -10099. An empty first image, or an image that is
// no whole number of records or more than 93, sends nothing: -10099.
int UploadWaypoints(SerialPort& port, MemoryStream& first, MemoryStream& second, WaypointList list,
                    const EventPump& events);

// Reads both pages (offset 0, 4096 bytes each) and appends their bytes to
// the streams at their positions; the second page is not requested after a
// failed first one. A reply whose field 1 is not hexadecimal raises
// ConversionError. The caller rewinds the streams before decoding them.
int DownloadWaypoints(SerialPort& port, MemoryStream& first, MemoryStream& second,
                      WaypointList list, const EventPump& events);

}  // namespace sky
