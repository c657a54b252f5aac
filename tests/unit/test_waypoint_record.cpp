// The 44-byte waypoint record: its fields, the kind codes both ways and the name and comment
// widths. Expected bytes are literal or built byte by byte in tests/support/WaypointBytes.
#include <gtest/gtest.h>

#include <string>

#include "data/Errors.h"
#include "data/MemoryStream.h"
#include "data/WaypointRecord.h"
#include "tests/support/WaypointBytes.h"

namespace sky {
namespace {

using test::HexOf;
using test::RecordBytes;

// Writes one record into a fresh stream and returns every byte written.
std::string Encode(const WaypointRecord& record) {
  MemoryStream stream;
  WriteWaypointRecord(record, stream);
  return stream.Bytes();
}

// The name is padded with spaces to six bytes, the text "Landing" is stored as kind code 1, and
// the two shorts and the route fields follow in the order given below.
TEST(WaypointRecord, FieldsGoOutLittleEndianInTheirOrder) {
  WaypointRecord record;
  record.Name = "AB";
  record.Lat = 45.5;
  record.Lon = -7.25;
  record.Alt = -12;
  record.Kind = "Landing";
  record.Comment = "Hi";
  record.Radius = 400;
  record.Near = 100;
  // The same fields packed as "<6sffhB16sHHHBBBBB" with the waypoint-list route fields.
  EXPECT_EQ(HexOf(Encode(record)),
            "414220202020C34B4B3FC09201BEF4FF0148692020202020202020202020202020900164000000200D"
            "00010F");
}

// The name is cut or padded with spaces to 6 bytes and the comment to 16 bytes; a trailing space
// in the input is kept. The comment starts at 6+4+4+2+1 = 17.
TEST(WaypointRecord, NameAndCommentAreCutAndPadded) {
  struct Case {
    std::string name, storedName, comment, storedComment;
  } const cases[] = {
      {"AB", "AB    ", "", std::string(16, ' ')},
      {"ABCDEFGH", "ABCDEF", "0123456789ABCDEFGHIJ", "0123456789ABCDEF"},
      {"", "      ", "Exactly sixteen!", "Exactly sixteen!"},
      {"TP 01 ", "TP 01 ", "x", "x" + std::string(15, ' ')},
  };
  for (const auto& c : cases) {
    WaypointRecord record;
    record.Name = c.name;
    record.Comment = c.comment;
    const std::string bytes = Encode(record);
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 6), c.storedName) << c.name;
    EXPECT_EQ(bytes.substr(17, 16), c.storedComment) << c.comment;
    EXPECT_EQ(bytes, RecordBytes({c.storedName, 0, 0, 0, 32, c.storedComment, 0, 0}));
  }
}

// A single digit or the letter A, in either case, becomes its upper-case character code. "Landing"
// in any case becomes 1, and every other text, including empty, padded or multi-character text,
// becomes 32. The kind byte sits at 6+4+4+2 = 16.
TEST(WaypointRecord, KindTextsBecomeTheirCodes) {
  struct Case {
    const char* text;
    int code;
  } const cases[] = {
      {" ", 32}, {"A", 65},      {"a", 65},      {"0", 48},    {"5", 53},
      {"9", 57}, {"Landing", 1}, {"LANDING", 1}, {"Flag", 32}, {"", 32},
      {"B", 32}, {"10", 32},     {"  ", 32},     {"Land", 32}, {"Landing ", 32},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WaypointKindCode(c.text), c.code) << '"' << c.text << '"';
    WaypointRecord record;
    record.Kind = c.text;
    EXPECT_EQ(static_cast<unsigned char>(Encode(record)[16]), c.code) << c.text;
  }
}

// Reading maps 0, 2 to 5 and 32 to a space, maps 1 to "Landing", maps 6 to 15 and 48 to 57 to a
// digit, and maps 65 to "A"; every other code reads as empty text.
TEST(WaypointRecord, EveryKindCodeReadsAsTheTableSays) {
  for (int code = 0; code < 256; ++code) {
    std::string expected;  // any other code: the empty text
    if (code == 0 || code == 2 || code == 3 || code == 4 || code == 5 || code == 32) expected = " ";
    if (code == 1) expected = "Landing";
    if (code >= 6 && code <= 15) expected = std::to_string(code - 6);
    if (code >= 48 && code <= 57) expected = std::to_string(code - 48);
    if (code == 65) expected = "A";
    EXPECT_EQ(WaypointKindText(static_cast<std::uint8_t>(code)), expected) << code;

    MemoryStream stream(RecordBytes({"K", 0, 0, 0, code, "", 0, 0}));
    EXPECT_EQ(ReadWaypointRecord(stream).Kind, expected) << code;
  }
  // Read and written back: 1 stays 1, 7 becomes 49 ("1"), 0 and 2 to 5 become 32.
  EXPECT_EQ(WaypointKindCode(WaypointKindText(1)), 1);
  EXPECT_EQ(WaypointKindCode(WaypointKindText(7)), 49);
  for (int code : {0, 2, 3, 4, 5}) EXPECT_EQ(WaypointKindCode(WaypointKindText(code)), 32);
  for (int code : {16, 47, 58, 64, 66, 200, 255})
    EXPECT_EQ(WaypointKindCode(WaypointKindText(code)), 32);
}

TEST(WaypointRecord, ReadsEveryFieldAsStored) {
  std::string bytes = RecordBytes({"TP01 ", 46.123, -8.5, -12, 7, "Comment  here", 65535, 0});
  // Radius fills bytes 33 and 34 and near fills 35 and 36, so bytes 37 and 38 are the
  // little-endian reserved short 0x1234, followed by the five one-byte route fields.
  bytes[39] = 'G';  // a route point's fields
  bytes[40] = 10;
  bytes[41] = 30;
  bytes[42] = 3;
  bytes[43] = 20;
  bytes[37] = 0x34;
  bytes[38] = 0x12;
  MemoryStream stream(bytes + "tail");
  const WaypointRecord r = ReadWaypointRecord(stream);
  // Exactly 44 bytes are consumed, and the trailing "tail" stays unread.
  EXPECT_EQ(stream.Position(), 44u);
  EXPECT_EQ(r.Name, "TP01  ");
  EXPECT_NEAR(r.Lat, 46.123, 4e-6);  // float32 radians
  EXPECT_NEAR(r.Lon, -8.5, 4e-6);
  EXPECT_EQ(r.Alt, -12);
  EXPECT_EQ(r.Kind, "1");
  EXPECT_EQ(r.Comment, "Comment  here   ");
  EXPECT_EQ(r.Radius, 65535);
  EXPECT_EQ(r.Near, 0);
  EXPECT_EQ(r.Reserved, 0x1234);
  EXPECT_EQ(r.PointType, 'G');
  EXPECT_EQ(r.StartHour, 10);
  EXPECT_EQ(r.StartMinute, 30);
  EXPECT_EQ(r.Gates, 3);
  EXPECT_EQ(r.GateInterval, 20);
}

TEST(WaypointRecord, ShortStreamThrowsAndKeepsItsPosition) {
  // Only 43 bytes remain after position 7, so the read throws and restores position 7.
  MemoryStream stream(std::string(50, 'x'));
  stream.Seek(7);
  EXPECT_THROW(ReadWaypointRecord(stream), StreamError);
  EXPECT_EQ(stream.Position(), 7u);
}

// Values beyond the float range are stored as the largest finite float and its negative, not as
// infinities.
TEST(WaypointRecord, CoordinatesBeyondSinglePrecisionAreHeldAtItsLimit) {
  WaypointRecord record;
  record.Lat = 1e300;
  record.Lon = -1e300;
  const std::string bytes = Encode(record);
  EXPECT_EQ(HexOf(bytes.substr(6, 8)), "FFFF7F7FFFFF7FFF");
}

// Three leading 0xFF bytes mark the end of the list. Two are not enough, 0xFF bytes after the
// first byte do not count, and an empty name is not an end.
TEST(WaypointRecord, EndOfListNames) {
  EXPECT_TRUE(IsEndOfListName("\xFF\xFF\xFF\xFF\xFF\xFF"));
  EXPECT_TRUE(
      IsEndOfListName("\xFF\xFF\xFF"
                      "ABC"));
  EXPECT_FALSE(
      IsEndOfListName("\xFF\xFF"
                      "ABCD"));
  EXPECT_FALSE(IsEndOfListName("A\xFF\xFF\xFF  "));
  EXPECT_FALSE(IsEndOfListName(""));
}

}  // namespace
}  // namespace sky
