/*
 * Maps each waypoint list to its pair of flash pages and moves two page images through the
 * flash-page helpers in FlashPages. Upload checks both images before anything is sent, then writes
 * the pages in order and stops at the first result that is not kResultOk. Download reads the first
 * page and then the second into the caller's streams, also stopping at the first failure.
 */
#include "protocol/WaypointPages.h"

#include "data/MemoryMap.h"
#include "data/WaypointRecord.h"
#include "protocol/FlashPages.h"

namespace sky {
namespace {

constexpr std::size_t kPageImageLimit = kRecordsPerPage * kWaypointRecordSize;

// An empty image passes, since 0 is a whole number of records, so an empty second image is allowed
// here; the first image's emptiness is rejected separately by the caller.
bool IsWholePageImage(const MemoryStream& image) {
  return image.Size() % kWaypointRecordSize == 0 && image.Size() <= kPageImageLimit;
}

}  // namespace

std::array<std::uint16_t, 2> WaypointListPages(WaypointList list) {
  // Competition takes entries 0 and 1 of WaypointPages; every other value, which means User, takes
  // entries 2 and 3.
  const std::size_t first = list == WaypointList::Competition ? 0 : 2;
  return {WaypointPages[first], WaypointPages[first + 1]};
}

int UploadWaypoints(SerialPort& port, MemoryStream& first, MemoryStream& second, WaypointList list,
                    const EventPump& events) {
  // The pump runs once, before the checks, so it runs even when the images are rejected and
  // nothing is sent.
  if (events) events();
  if (first.Size() == 0 || !IsWholePageImage(first) || !IsWholePageImage(second))
    return kResultNoValidReply;
  const auto pages = WaypointListPages(list);
  int result = kResultOk;
  if (second.Size() == 0) result = EraseFlashPage(port, pages[1]);
  if (result == kResultOk) result = WriteFlashPageImage(port, pages[0], first);
  if (result == kResultOk) result = WriteFlashPageImage(port, pages[1], second);
  return result;
}

int DownloadWaypoints(SerialPort& port, MemoryStream& first, MemoryStream& second,
                      WaypointList list, const EventPump& events) {
  const auto pages = WaypointListPages(list);
  MemoryStream* streams[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    const int result = ReadFlashPage(port, pages[i], *streams[i], events);
    if (result != kResultOk) return result;
  }
  return kResultOk;
}

}  // namespace sky
