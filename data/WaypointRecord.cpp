/*
 * Converts between a waypoint record and its 44-byte little-endian form, and between kind texts
 * and kind codes. Writing pads texts through Fixed and clamps coordinates through RadiansField;
 * reading first takes exactly one record's bytes into a stream of their own and reads the fields
 * from that. Several codes read back as the same text, so reading a record and writing it again
 * need not give back the same kind code: code 6 reads as "0" and is written again as 48.
 */
#include "data/WaypointRecord.h"

#include <cmath>
#include <limits>
#include <vector>

#include "data/Coordinates.h"
#include "data/Endian.h"
#include "data/TextHelpers.h"

namespace sky {
namespace {

constexpr std::uint8_t kLandingCode = 1;
constexpr std::uint8_t kLetterACode = 65;
constexpr std::uint8_t kDigitZeroCode = 48;

// The text cut or blank-padded to exactly `size` characters.
std::string Fixed(std::string_view text, std::size_t size) {
  // substr cuts a longer text and resize pads a shorter one with blanks, so "ALP" at size 6
  // becomes "ALP" followed by three blanks.
  std::string out(text.substr(0, size));
  out.resize(size, ' ');
  return out;
}

// Radians as the record's float32; values beyond single precision are held
// at its largest magnitude (the conversion of such a double is undefined).
float RadiansField(double degrees) {
  const double radians = DegToRad(degrees);
  constexpr double kMax = std::numeric_limits<float>::max();
  if (radians > kMax) return std::numeric_limits<float>::max();
  if (radians < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(radians);
}

}  // namespace

std::uint8_t WaypointKindCode(std::string_view text) {
  static const std::vector<std::string> kTexts = {" ", "A", "0", "1", "2", "3",      "4",
                                                  "5", "6", "7", "8", "9", "LANDING"};
  // Table position decides the code, so the order of kTexts must stay as it is.
  const int index = IndexOfText(text, kTexts);
  if (index == 0) return kBlankKindCode;
  if (index == 1) return kLetterACode;
  // Positions 2 to 11 hold "0" to "9": "3" sits at position 5 and gives 48 + 3 = 51.
  if (index >= 2 && index <= 11) return static_cast<std::uint8_t>(kDigitZeroCode + index - 2);
  if (index == 12) return kLandingCode;
  // Any position outside 0 to 12, meaning a text not in the table, writes the blank kind.
  return kBlankKindCode;
}

std::string WaypointKindText(std::uint8_t code) {
  if (code == 0 || (code >= 2 && code <= 5) || code == 32) return " ";
  if (code == kLandingCode) return "Landing";
  // The lower digit codes: 9 gives '0' + 3, the text "3".
  if (code >= 6 && code <= 15) return std::string(1, static_cast<char>('0' + code - 6));
  if (code >= 48 && code <= 57) return std::string(1, static_cast<char>(code));
  if (code == kLetterACode) return "A";
  // A record holding this empty text is written back with kBlankKindCode.
  return "";
}

// The write order is the record layout: 6 + 4 + 4 + 2 + 1 + 16 + 2 + 2 + 2 + 5 single bytes = 44
// bytes.
void WriteWaypointRecord(const WaypointRecord& record, MemoryStream& stream) {
  stream.Write(Fixed(record.Name, kWaypointNameSize));
  WriteF32LE(stream, RadiansField(record.Lat));
  WriteF32LE(stream, RadiansField(record.Lon));
  // The cast keeps the two's-complement bits, so ReadI16LE restores the value: -5 is stored as
  // 65531 and read back as -5.
  WriteU16LE(stream, static_cast<std::uint16_t>(record.Alt));
  stream.WriteByte(WaypointKindCode(record.Kind));
  stream.Write(Fixed(record.Comment, kWaypointCommentSize));
  WriteU16LE(stream, record.Radius);
  WriteU16LE(stream, record.Near);
  WriteU16LE(stream, record.Reserved);
  stream.WriteByte(record.PointType);
  stream.WriteByte(record.StartHour);
  stream.WriteByte(record.StartMinute);
  stream.WriteByte(record.Gates);
  stream.WriteByte(record.GateInterval);
}

WaypointRecord ReadWaypointRecord(MemoryStream& stream) {
  // The source advances by one whole record, and no field read can reach into the next record.
  MemoryStream bytes(stream.ReadBytes(kWaypointRecordSize));
  WaypointRecord record;
  record.Name = bytes.ReadBytes(kWaypointNameSize);
  record.Lat = RadToDeg(ReadF32LE(bytes));
  record.Lon = RadToDeg(ReadF32LE(bytes));
  record.Alt = ReadI16LE(bytes);
  record.Kind = WaypointKindText(bytes.ReadByte());
  record.Comment = bytes.ReadBytes(kWaypointCommentSize);
  record.Radius = ReadU16LE(bytes);
  record.Near = ReadU16LE(bytes);
  record.Reserved = ReadU16LE(bytes);
  record.PointType = bytes.ReadByte();
  record.StartHour = bytes.ReadByte();
  record.StartMinute = bytes.ReadByte();
  record.Gates = bytes.ReadByte();
  record.GateInterval = bytes.ReadByte();
  return record;
}

// A name shorter than three bytes compares in full and is never the end mark.
bool IsEndOfListName(std::string_view name) { return name.substr(0, 3) == "\xFF\xFF\xFF"; }

}  // namespace sky
