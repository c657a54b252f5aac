/*
 * Transfers whole flash pages of fixed-size records through the memory commands. ReadFlashPage
 * reads a page and decodes its hex reply into a stream, WriteFlashPageImage writes an image and
 * then an erased record after it, and EraseFlashPage writes the erase pattern. Every result passes
 * through ClearingSerialError.
 */
#include "protocol/FlashPages.h"

#include <string>

#include "data/MemoryMap.h"
#include "data/WaypointRecord.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"

namespace sky {
namespace {

// A serial error leaves its number in the port; the page transfers clear it.
int ClearingSerialError(SerialPort& port, int result) {
  // Success and kResultNoValidReply pass through with the port's error state untouched; only the
  // other codes clear it.
  if (result != kResultOk && result != kResultNoValidReply) port.ResetLastError();
  return result;
}

int WriteHex(SerialPort& port, std::uint16_t page, std::uint16_t offset, const std::string& hex) {
  // A port that already reports an error gets nothing more.
  const ChunkGate gate = [&port] {
    return port.LastError() != 0 ? kResultNoValidReply : kResultOk;
  };
  return ClearingSerialError(port, WriteMemoryChunks(port, FlashMemory, page, offset, hex, gate));
}

}  // namespace

int ReadFlashPage(SerialPort& port, std::uint16_t page, MemoryStream& stream,
                  const EventPump& events) {
  std::string reply;
  const int result = ClearingSerialError(
      port, ReadMemory(port, FlashMemory, page, 0, FlashPageSize, reply, events));
  if (result == kResultOk) HexToStream(SplitSentence(reply)[1], stream);
  return result;
}

int WriteFlashPageImage(SerialPort& port, std::uint16_t page, MemoryStream& image) {
  if (image.Size() > 0) {
    const int result = WriteHex(port, page, 0, StreamToHex(image));
    if (result != kResultOk) return result;
  }
  // Example: an image of 4000 bytes gets its erased record at offset 4000 (4044 ≤ 4096); one of
  // 4060 bytes gets none, since 4104 would pass the end of the page.
  if (image.Size() + kWaypointRecordSize <= FlashPageSize) {
    const std::string erased(2 * kWaypointRecordSize, 'F');
    return WriteHex(port, page, static_cast<std::uint16_t>(image.Size()), erased);
  }
  return kResultOk;
}

int EraseFlashPage(SerialPort& port, std::uint16_t page) {
  return WriteHex(port, page, EraseOffset, std::string(EraseHex));
}

}  // namespace sky
