/*
 * Builds the instrument's command sentences, sends each through ExchangeSentence and turns the
 * verified reply into the caller's outputs. ExchangeSentence frames the body, sends it one
 * character at a time and accepts one reply line only if its checksum verifies; ExchangeFields
 * adds splitting and a minimum field count. Every command returns kResultOk, kResultNoValidReply,
 * kResultAborted or the port's error negated. ReadFlightBlocks appends each block as it arrives,
 * so a failure partway leaves the earlier blocks in the stream.
 */
#include "protocol/Commands.h"

#include <charconv>

#include "data/Errors.h"
#include "data/ShownText.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"

namespace sky {

bool AbortRequested = false;

namespace {

constexpr std::size_t kFlightListEntryBytes = 14;
constexpr int kRingBlocks = 256;
constexpr int kBlockBytes = 4096;

// Calling an empty std::function would throw, so an empty pump is skipped.
void Pump(const EventPump& events) {
  if (events) events();
}

// A decimal integer with an optional sign, as the flight count is sent.
int ParseInteger(const std::string& text) {
  int value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes no leading '+', so it is skipped here. "+" alone, empty text, trailing
  // characters such as "12x" and values that overflow int all throw.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || ec != std::errc() || end != last)
    throw ConversionError("'" + Excerpt(text) + "' is not a valid integer value");
  return value;
}

// Exchanges body and splits the verified reply; a reply with fewer than
// min_fields fields is no valid reply.
int ExchangeFields(SerialPort& port, const std::string& body, std::size_t min_fields,
                   NMEADataArray& fields, bool require_open = true) {
  std::string reply;
  const int result = ExchangeSentence(port, body, reply, require_open);
  if (result != kResultOk) return result;
  SplitSentence(reply, fields);
  return fields.size() < min_fields ? kResultNoValidReply : kResultOk;
}

}  // namespace

int ExchangeSentence(SerialPort& port, const std::string& body, std::string& reply,
                     bool require_open) {
  reply.clear();
  const std::string sentence = BuildSentence(body);
  // With require_open false, the open test is left to the first send, whose port error is returned
  // instead.
  if (require_open && !port.IsOpen()) return kResultNoValidReply;
  for (const char c : sentence) {
    port.SendString(std::string(1, c));
    // The port error is checked after every character, and the first one stops the exchange; for
    // example, error 9997 gives -9997.
    if (port.LastError() != 0) return -port.LastError();
  }
  std::string line = port.RecvLine(kReplyTimeoutMs);
  if (port.LastError() != 0) return -port.LastError();
  // On a failed checksum, reply stays empty because it was cleared above.
  if (!VerifySentenceChecksum(line)) return kResultNoValidReply;
  reply = std::move(line);
  return kResultOk;
}

int GetVersionId(SerialPort& port, std::string& model, std::string& firmware,
                 std::string& serial_number, std::string& pilot, bool& found) {
  model.clear();
  firmware.clear();
  serial_number.clear();
  pilot.clear();
  NMEADataArray fields;
  const int result = ExchangeFields(port, "PKXFVID", 5, fields);
  if (result != kResultOk) return result;
  if (fields[1].empty()) return kResultNoValidReply;
  // The model identifier is characters 9 to 21 of field 1, padded to 13.
  model = fields[1].size() > 8 ? fields[1].substr(8, 13) : std::string();
  // A field 1 of 10 characters gives 2 model characters padded with 11 spaces; one of 8 or fewer
  // gives 13 spaces.
  model.resize(13, ' ');
  firmware = fields[2];
  serial_number = fields[3];
  pilot = fields[4];
  found = true;
  return kResultOk;
}

int ReadMemory(SerialPort& port, std::uint8_t memory_type, std::uint16_t page, std::uint16_t offset,
               std::uint16_t length, std::string& reply, const EventPump& events) {
  reply.clear();
  Pump(events);
  // For example, memory type 1, page 201, offset 0 and length 4096 give "PKXFRMM,1,201,0,4096".
  const std::string body = "PKXFRMM," + std::to_string(memory_type) + "," + std::to_string(page) +
                           "," + std::to_string(offset) + "," + std::to_string(length);
  std::string line;
  const int result = ExchangeSentence(port, body, line);
  if (result != kResultOk) return result;
  // Callers take field 1 as the bytes: a reply without them is no valid reply.
  const NMEADataArray fields = SplitSentence(line);
  if (fields.size() < 2 || fields[1].empty()) return kResultNoValidReply;
  reply = std::move(line);
  return kResultOk;
}

int WriteMemory(SerialPort& port, std::uint8_t memory_type, std::uint16_t page,
                std::uint16_t offset, const std::string& hex_data, const EventPump& events) {
  Pump(events);
  return WriteMemoryChunks(port, memory_type, page, offset, hex_data,
                           [] { return AbortRequested ? kResultAborted : kResultOk; });
}

int WriteMemoryChunks(SerialPort& port, std::uint8_t memory_type, std::uint16_t page,
                      std::uint16_t offset, const std::string& hex_data, const ChunkGate& gate) {
  // An odd number of digits cannot be a whole number of bytes: nothing is sent.
  if (hex_data.empty() || hex_data.size() % 2 != 0) return kResultNoValidReply;
  int result = kResultNoValidReply;
  // 220 hex digits make one chunk of 110 bytes. For example, 500 digits go out as chunks of 110,
  // 110 and 30 bytes at offset, offset + 110 and offset + 220.
  const std::size_t chunk_chars = 2 * kWriteChunkBytes;
  for (std::size_t sent = 0; sent < hex_data.size(); sent += chunk_chars) {
    if (gate) {
      const int verdict = gate();
      if (verdict != kResultOk) return verdict;
    }
    // The uint16 cast makes the offset wrap modulo 65536.
    if (sent > 0) offset = static_cast<std::uint16_t>(offset + kWriteChunkBytes);
    const std::string chunk = hex_data.substr(sent, chunk_chars);
    const std::string body = "PKXFWMM," + std::to_string(memory_type) + "," + std::to_string(page) +
                             "," + std::to_string(offset) + "," + std::to_string(chunk.size() / 2) +
                             "," + chunk;
    std::string reply;
    // No open test here: on a closed port the first send reports "not open".
    result = ExchangeSentence(port, body, reply, false);
    if (result != kResultOk) return result;
  }
  // Non-empty data runs the loop at least once, and every failure returns early, so this is
  // kResultOk.
  return result;
}

int ResetInstrument(SerialPort& port, const EventPump& events) {
  Pump(events);
  std::string reply;
  return ExchangeSentence(port, "PKXFRST", reply);
}

int GetFlightList(SerialPort& port, int& count, MemoryStream& stream, const EventPump& events) {
  Pump(events);
  NMEADataArray fields;
  const int result = ExchangeFields(port, "PKXFFLL", 3, fields);
  if (result != kResultOk) return result;
  // A malformed count throws ConversionError, and so does a malformed hex field below, before
  // count or stream is touched.
  const int flights = ParseInteger(fields[1]);
  MemoryStream entries;
  HexToStream(fields[2], entries);
  // The count must be covered by the entries actually sent.
  if (flights < 0 || static_cast<std::size_t>(flights) * kFlightListEntryBytes > entries.Size())
    return kResultNoValidReply;
  count = flights;
  // The entries are appended after whatever the stream already holds.
  stream.Write(entries.Bytes());
  return kResultOk;
}

int ReadFlightBlocks(SerialPort& port, MemoryStream& stream, std::uint16_t start_block,
                     std::uint16_t start_offset, std::uint16_t end_block, std::uint16_t end_offset,
                     const EventPump& events) {
  Pump(events);
  // Positions outside the ring cannot come from a sound flight list.
  if (start_block >= kRingBlocks || end_block >= kRingBlocks || start_offset >= kBlockBytes ||
      end_offset >= kBlockBytes)
    return kResultNoValidReply;
  if (!port.IsOpen()) return kResultNoValidReply;
  // When the end lies before the start, the loop runs past 255. For example, start 255 and end 1
  // give last 257, and i = 255, 256, 257 reads blocks 255, 0 and 1.
  const int last = end_block < start_block ? end_block + kRingBlocks : end_block;
  int result = kResultNoValidReply;
  for (int i = start_block; i <= last; ++i) {
    const int block = i >= kRingBlocks ? i - kRingBlocks : i;
    const int offset = i == start_block ? start_offset : 0;
    // The end offset is inclusive, so the last block reads end_offset + 1 bytes; 4095 gives a
    // whole block of 4096.
    const int length = i == last ? end_offset + 1 : kBlockBytes;
    NMEADataArray fields;
    result = ExchangeFields(port,
                            "PKXFRMM,2," + std::to_string(block) + "," + std::to_string(offset) +
                                "," + std::to_string(length),
                            2, fields);
    if (result != kResultOk) return result;
    if (fields[1].empty()) return kResultNoValidReply;  // a block without bytes
    MemoryStream bytes;
    HexToStream(fields[1], bytes);
    stream.Write(bytes.Bytes());
  }
  // The loop always runs at least once because last is at least start_block, so reaching here
  // means kResultOk.
  return result;
}

}  // namespace sky
