#pragma once
// The instrument's 44-byte record of one waypoint or route point, little-endian:
//   0  Name          6 characters, blank-padded
//   6  Lat           float32 radians, north positive
//  10  Lon           float32 radians, east positive
//  14  Alt           int16 metres
//  16  Kind          uint8 kind code
//  17  Comment       16 characters, blank-padded
//  33  Radius        uint16 metres
//  35  Near          uint16 metres
//  37  Reserved      uint16, written 0
//  39  PointType     uint8 route point letter (a blank in waypoint lists)
//  40  StartHour     uint8 (13 in waypoint lists)
//  41  StartMinute   uint8 (0)
//  42  Gates         uint8 (1)
//  43  GateInterval  uint8 minutes (15)
// A flash page holds 93 records from offset 0; a record whose name begins
// with three 0xFF bytes ends the list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/MemoryStream.h"

namespace sky {

inline constexpr std::size_t kWaypointRecordSize = 44;
inline constexpr int kRecordsPerPage = 93;
inline constexpr std::size_t kWaypointNameSize = 6;
inline constexpr std::size_t kWaypointCommentSize = 16;

// The kind code written for every kind text outside the table ("Flag", the
// empty text, anything else): the blank kind.
inline constexpr std::uint8_t kBlankKindCode = 32;

struct WaypointRecord {
  std::string Name;  // as stored: 6 characters when read
  double Lat = 0;    // degrees, north positive
  double Lon = 0;    // degrees, east positive
  std::int16_t Alt = 0;
  std::string Kind = " ";  // kind text: a blank, "A", "0" to "9", "Landing" (or empty)
  std::string Comment;     // as stored: 16 characters when read
  std::uint16_t Radius = 0;
  std::uint16_t Near = 0;
  std::uint16_t Reserved = 0;
  // The route fields, with the values every waypoint list carries.
  std::uint8_t PointType = ' ';
  std::uint8_t StartHour = 13;
  std::uint8_t StartMinute = 0;
  std::uint8_t Gates = 1;
  std::uint8_t GateInterval = 15;
};

// The code of a kind text: the blank 32, "A" 65, "0" to "9" 48 to 57,
// "Landing" 1, compared with a-z folded to upper case; every other text
// kBlankKindCode.
std::uint8_t WaypointKindCode(std::string_view text);

// The text of a kind code: 0, 2 to 5 and 32 a blank; 1 "Landing"; 6 to 15
// and 48 to 57 "0" to "9"; 65 "A"; any other code the empty text.
std::string WaypointKindText(std::uint8_t code);

// Appends the 44 bytes of the record at the stream's position: the name's
// first 6 characters and the comment's first 16, each blank-padded;
// latitude and longitude as float32 radians.
void WriteWaypointRecord(const WaypointRecord& record, MemoryStream& stream);

// Reads one record at the stream's position; name and comment keep their
// blanks, coordinates come back in degrees. Throws StreamError (the
// position unchanged) when fewer than 44 bytes remain.
WaypointRecord ReadWaypointRecord(MemoryStream& stream);

// True when the stored name begins with three 0xFF bytes: the list ends there.
bool IsEndOfListName(std::string_view name);

}  // namespace sky
