#include "protocol/WaypointPages.h"

#include <string>

#include "data/MemoryMap.h"
#include "data/WaypointRecord.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"

namespace sky {
namespace {

constexpr std::size_t kPageImageLimit = kRecordsPerPage * kWaypointRecordSize;

bool IsWholePageImage(const MemoryStream& image) {
  return image.Size() % kWaypointRecordSize == 0 && image.Size() <= kPageImageLimit;
}

// A serial error leaves its number in the port; the list transfers clear it.
int ClearingSerialError(SerialPort& port, int result) {
  if (result != kResultOk && result != kResultNoValidReply) port.ResetLastError();
  return result;
}

class PageWriter {
 public:
  explicit PageWriter(SerialPort& port) : port_(port) {}

  // The image's records from offset 0, then the end of the list after them.
  int WritePage(std::uint16_t page, MemoryStream& image) {
    if (image.Size() > 0) {
      const int result = Write(page, 0, StreamToHex(image));
      if (result != kResultOk) return result;
    }
    if (image.Size() < kPageImageLimit) {
      const std::string erased(2 * kWaypointRecordSize, 'F');
      return Write(page, static_cast<std::uint16_t>(image.Size()), erased);
    }
    return kResultOk;
  }

  int Erase(std::uint16_t page) { return Write(page, EraseOffset, std::string(EraseHex)); }

 private:
  int Write(std::uint16_t page, std::uint16_t offset, const std::string& hex) {
    // A port that already reports an error gets nothing more.
    const ChunkGate gate = [this] {
      return port_.LastError() != 0 ? kResultNoValidReply : kResultOk;
    };
    return ClearingSerialError(port_,
                               WriteMemoryChunks(port_, FlashMemory, page, offset, hex, gate));
  }

  SerialPort& port_;
};

}  // namespace

std::array<std::uint16_t, 2> WaypointListPages(WaypointList list) {
  const std::size_t first = list == WaypointList::Competition ? 0 : 2;
  return {WaypointPages[first], WaypointPages[first + 1]};
}

int UploadWaypoints(SerialPort& port, MemoryStream& first, MemoryStream& second, WaypointList list,
                    const EventPump& events) {
  if (events) events();
  if (first.Size() == 0 || !IsWholePageImage(first) || !IsWholePageImage(second))
    return kResultNoValidReply;
  const auto pages = WaypointListPages(list);
  PageWriter writer(port);
  int result = kResultOk;
  if (second.Size() == 0) result = writer.Erase(pages[1]);
  if (result == kResultOk) result = writer.WritePage(pages[0], first);
  if (result == kResultOk) result = writer.WritePage(pages[1], second);
  return result;
}

int DownloadWaypoints(SerialPort& port, MemoryStream& first, MemoryStream& second,
                      WaypointList list, const EventPump& events) {
  const auto pages = WaypointListPages(list);
  MemoryStream* streams[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    std::string reply;
    const int result = ClearingSerialError(
        port, ReadMemory(port, FlashMemory, pages[i], 0, FlashPageSize, reply, events));
    if (result != kResultOk) return result;
    HexToStream(SplitSentence(reply)[1], *streams[i]);
  }
  return kResultOk;
}

}  // namespace sky
