#pragma once
// The instrument's flight memory: flight-list entries, flight records, the
// 40-byte trailer and the decoder that turns a flight image into track
// points and statistics.
//
// A flight image (also the own flight file, .kxf) is the flight's bytes as
// the flight-block reads return them, filler bytes included, followed by the
// trailer. Records are packed from the start of each 4096-byte block and never
// cross a block boundary; the rest of a block is filled with 0xFF bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/DateTime.h"
#include "data/GpsPoint.h"
#include "data/MemoryStream.h"

namespace sky {

// ---- Flight list ----------------------------------------------------------

inline constexpr std::size_t kFlightListEntrySize = 14;
inline constexpr std::uint16_t kFlightBlockSize = 4096;

// One 14-byte entry of the instrument's flight list. Times are seconds since
// the GPS epoch 1980-01-06 00:00:00 UTC.
struct FlightListEntry {
  std::uint32_t StartTime = 0;
  std::uint8_t StartBlock = 0;
  std::uint16_t StartOffset = 0;
  std::uint32_t EndTime = 0;
  std::uint8_t EndBlock = 0;
  std::uint16_t EndOffset = 0;  // offset of the flight's last byte

  TFlightListItem Item() const { return {StartBlock, StartOffset, EndBlock, EndOffset}; }
  // Both offsets lie inside a 4096-byte block.
  bool OffsetsInBlock() const {
    return StartOffset < kFlightBlockSize && EndOffset < kFlightBlockSize;
  }
};

// Reads one entry at the stream's position: start time (LE), start block,
// start offset (BE), end time (LE), end block, end offset (BE). Throws
// StreamError, leaving the position unchanged, when fewer than 14 bytes remain.
FlightListEntry ReadFlightListEntry(MemoryStream& s);

// ---- Flight bytes ---------------------------------------------------------

// Bytes of the flight the item describes: from StartOffset in StartBlock to
// EndOffset in EndBlock, block after block, wrapping after block 255, filler
// bytes included. 0 for an item that ends before it starts inside one block.
std::size_t FlightByteCount(const TFlightListItem& item);

// The flight-block reads append whatever the instrument answers. An
// instrument that takes the length of a read starting inside a block as a
// byte count answers a flight inside one block up to the block end: the
// flight's own bytes are the first FlightByteCount(item) of what arrived.
// Cuts `flight` to them and returns true; returns false, leaving `flight`
// unchanged, when fewer arrived.
bool KeepFlightBytes(MemoryStream& flight, const TFlightListItem& item);

// ---- Flight records -------------------------------------------------------

inline constexpr std::uint8_t kFillerByte = 0xFF;
inline constexpr std::uint8_t kFillerKind = 0xFF;

// The running values of the record reader. A record sets only the values it
// carries; the others keep what the previous records left.
struct FlightRecord {
  std::uint8_t Kind = 0;  // 0..3, kFillerKind for a filler byte
  std::uint8_t Sats = 0;
  std::uint32_t Time = 0;  // seconds since the GPS epoch
  double Lat = 0;          // radians, north positive
  double Lon = 0;          // radians, east positive
  std::int16_t AltBaro = 0;
  std::int16_t AltGps = 0;
  double Vario = 0;  // m/s
  std::uint8_t AirSpeed = 0;
  std::uint8_t GndSpeed = 0;
  std::int16_t Track = 0;
};

// Record layout. Header h: 0xFF is a filler byte (the record's only byte);
// otherwise the kind is bits 4-5 and the satellite count (h AND 0x0E) + 3.
// Kinds 0 and 1 (23 bytes): h, time u32 LE, latitude f32 LE, longitude f32 LE
// (radians), baro altitude i16 BE, vario i16 BE (tenths of m/s), air speed u8,
// ground speed u8, track i16 BE, GPS altitude i16 BE.
// Kind 2 (10 bytes): h, time u32 LE, baro altitude, vario, air speed.
// Kind 3 (5 bytes): h, time.

// Bytes of the record that begins with header h: 1 for a filler byte, 23 for
// kinds 0 and 1, 10 for kind 2, 5 for kind 3.
std::size_t FlightRecordSize(std::uint8_t header);

// Reads one record at the stream's position into `r`; a filler byte sets only
// r.Kind = kFillerKind. `failed` is set to false, or to true when:
// - fewer bytes remain than the record needs: nothing is changed and the
//   position moves to the stream's end (never reads past it);
// - a stored latitude or longitude is not a finite number, or its degrees
//   lie beyond single precision: that value is kept from before, the rest
//   of the record is read so the next record stays aligned.
void ReadFlightRecord(MemoryStream& s, FlightRecord& r, bool& failed);

// ---- Track points ---------------------------------------------------------

// Appends one point (latitude and longitude in degrees).
void AddGPSPoint(TrackPointList& list, std::int32_t sats, DateTime utc, double lat, double lon,
                 std::string igcLat, std::string igcLon, std::int32_t altBaro, std::int32_t altGps,
                 double vario, std::uint8_t airSpeed, std::uint8_t gndSpeed, std::int16_t track);

// ---- Trailer and file -----------------------------------------------------

inline constexpr std::size_t kFlightTrailerSize = 40;

// The 40-byte trailer: glider type (6), glider ID (6), model (13), firmware
// version (4), serial number (5), pilot (6), each blank-padded on the right
// and cut to its width.
std::string MakeFlightTrailer(std::string_view gliderType, std::string_view gliderId,
                              std::string_view model, std::string_view firmware,
                              std::string_view serial, std::string_view pilot);

// Writes the image unchanged (no header, no checksum), replacing the file
// only when the write is complete. Throws FileError.
void SaveFlightFile(const std::string& path, std::string_view image);

// ---- Decoder --------------------------------------------------------------

struct FlightStats {
  std::int32_t MaxBaro = -9999, MinBaro = 9999, MaxGps = -9999, MinGps = 9999, MaxGndSpeed = -999;
  float MaxVario = -999.0f, MinVario = 999.0f;
  std::int32_t MaxAirSpeed = -9999, MaxSats = -9999, MinSats = 9999;
  // The trailer's texts as stored (untrimmed; NUL where the image is short).
  std::string Pilot, GliderType, GliderId, Model, FirmwareVersion, SerialNumber;
  DateTime Start, End;          // UTC of the first and the last point
  std::int32_t PointCount = 0;  // points less one
  float AirSpeedSum = 0, GndSpeedSum = 0;
  float Duration = 0;  // seconds from the first to the last point
  // Fewer than two points: every value above except the trailer texts keeps
  // its start value, and nothing may be divided by PointCount.
  bool Empty = true;
};

// Replaces `points` by the decoded flight and returns its statistics. Every
// failed record read adds 1 to errorCount (the caller sets it to 0 first).
// Filler bytes are skipped wherever a record would begin and make no point,
// so a flight that starts inside a block decodes like one that starts at a
// block boundary. Records are read while the position is below size - 41;
// the trailer is then read at the position reached. Never throws on bad
// bytes: any byte sequence decodes.
FlightStats DecodeFlightImage(MemoryStream& image, TrackPointList& points, int& errorCount);

}  // namespace sky
