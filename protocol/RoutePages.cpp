/*
 * Maps route slots to their flash pages and lets only those pages through to the flash page
 * transfers of FlashPages.
 */
#include "protocol/RoutePages.h"

#include <algorithm>

#include "data/MemoryMap.h"
#include "data/RouteImage.h"
#include "protocol/FlashPages.h"

namespace sky {
namespace {

// Keeps the slot count and the page table in agreement at compile time.
static_assert(kRouteSlotCount == RoutePages.size());

bool IsRoutePage(std::uint16_t page) {
  return std::find(RoutePages.begin(), RoutePages.end(), page) != RoutePages.end();
}

}  // namespace

int RouteSlotPage(int slot) {
  if (slot < 0 || slot >= kRouteSlotCount) return -1;
  return RoutePages[static_cast<std::size_t>(slot)];
}

int DownloadRoutePage(SerialPort& port, MemoryStream& stream, std::uint16_t page,
                      const EventPump& events) {
  if (!IsRoutePage(page)) return kResultNoValidReply;
  return ReadFlashPage(port, page, stream, events);
}

int UploadRoutePage(SerialPort& port, MemoryStream& stream, std::uint16_t page,
                    const EventPump& events) {
  // Events are handled before the checks, so also for an upload that is refused.
  if (events) events();
  if (!IsRoutePage(page) || stream.Size() < kRouteHeaderSize || stream.Size() > FlashPageSize)
    return kResultNoValidReply;
  return WriteFlashPageImage(port, page, stream);
}

}  // namespace sky
