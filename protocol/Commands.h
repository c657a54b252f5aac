#pragma once
// The instrument's commands. Each sends one sentence per exchange and waits
// for exactly one reply line; each returns a result code:
//   0       success
//   -10099  no valid reply (port not open, wrong checksum, missing or empty
//           reply field, nothing to write)
//   -100    cancelled by the user (WriteMemory only)
//   other   the serial port's own error number, negated (-9997 time-out)
// A malformed hex field or flight count raises ConversionError.
#include <cstdint>
#include <functional>
#include <string>

#include "data/MemoryStream.h"
#include "protocol/SerialPort.h"

namespace sky {

// Set by the window's abort control, cleared when a connection starts;
// WriteMemory tests it before every chunk.
extern bool AbortRequested;

// Lets the window process its pending events; may be empty.
using EventPump = std::function<void()>;

inline constexpr int kResultOk = 0;
inline constexpr int kResultAborted = -100;
inline constexpr int kResultNoValidReply = -10099;
// The silence allowed before the first byte of a reply and between two of
// its bytes; the whole line is bounded by the port's LineBound().
inline constexpr int kReplyTimeoutMs = 3000;
inline constexpr int kWriteChunkBytes = 110;

// One exchange: sends "$" body "*" checksum CR LF one character per send and
// receives one reply line, which must carry a correct checksum. With
// require_open, a closed port gives -10099 and nothing is sent.
int ExchangeSentence(SerialPort& port, const std::string& body, std::string& reply,
                     bool require_open = true);

// Identify (VID). The outputs start empty; found is set only on success.
int GetVersionId(SerialPort& port, std::string& model, std::string& firmware,
                 std::string& serial_number, std::string& pilot, bool& found);

// Read memory (RMM): reply is the whole verified reply line; its field 1 is
// the hex text of the bytes.
int ReadMemory(SerialPort& port, std::uint8_t memory_type, std::uint16_t page, std::uint16_t offset,
               std::uint16_t length, std::string& reply, const EventPump& events);

// Write memory (WMM) in chunks of 110 bytes at offset, offset + 110, ...
int WriteMemory(SerialPort& port, std::uint8_t memory_type, std::uint16_t page,
                std::uint16_t offset, const std::string& hex_data, const EventPump& events);

// Decides before each chunk of a write whether it goes out: kResultOk to
// send it, any other result code to stop the write with.
using ChunkGate = std::function<int()>;

// The chunked write behind WriteMemory, without its event pump and abort
// test: `gate` (may be empty) is asked before every chunk, the first
// included. Empty hex data or an odd number of digits sends nothing and
// gives -10099. No open test: on a closed port the first send fails.
int WriteMemoryChunks(SerialPort& port, std::uint8_t memory_type, std::uint16_t page,
                      std::uint16_t offset, const std::string& hex_data, const ChunkGate& gate);

// Restart (RST).
int ResetInstrument(SerialPort& port, const EventPump& events);

// Flight list (FLL): count of flights, their 14-byte entries appended to stream.
int GetFlightList(SerialPort& port, int& count, MemoryStream& stream, const EventPump& events);

// One flight from the ring of 256 blocks of 4096 bytes, from (start_block,
// start_offset) to (end_block, end_offset) inclusive, wrapping after block
// 255; the bytes are appended to stream.
int ReadFlightBlocks(SerialPort& port, MemoryStream& stream, std::uint16_t start_block,
                     std::uint16_t start_offset, std::uint16_t end_block, std::uint16_t end_offset,
                     const EventPump& events);

}  // namespace sky
