/*
 * Tests the hex text helpers: StreamToHex renders a whole stream as upper-case pairs, HexToStream
 * writes decoded bytes at the stream's position, HexByte accepts exactly two upper-case digits,
 * and HexToString takes either case and leaves its output untouched on error. A bad pair raises
 * ConversionError with the offending text in its message. LastNonFFOffset finds the last byte that
 * is not 0xFF.
 */
#include <gtest/gtest.h>

#include "data/Errors.h"
#include "protocol/HexText.h"

namespace sky {
namespace {

// The stream is read from its start, not from position 3; the old text is replaced, and the
// position ends at the stream's end.
TEST(HexText, StreamToHexRewindsAndWritesUpperCase) {
  MemoryStream stream(std::string("\x00\x01\xAB\xFF\x7f", 5));
  stream.Seek(3);
  std::string text = "old";
  StreamToHex(stream, text);
  EXPECT_EQ(text, "0001ABFF7F");
  EXPECT_EQ(stream.Position(), 5u);
  MemoryStream empty;
  EXPECT_EQ(StreamToHex(empty), "");
}

// Writing starts at position 1, overwriting 0x22 and 0x33, and the stream grows by one byte to
// hold the third pair.
TEST(HexText, HexToStreamWritesAtPositionAndGrows) {
  MemoryStream stream(std::string("\x11\x22\x33", 3));
  stream.Seek(1);
  HexToStream("AABBCC", stream);
  EXPECT_EQ(stream.Bytes(), std::string("\x11\xAA\xBB\xCC", 4));
  EXPECT_EQ(stream.Position(), 4u);
}

// The two whole pairs are written before the leftover "1" raises the error.
TEST(HexText, HexToStreamOddLengthRaisesAfterTheWholePairs) {
  MemoryStream stream;
  try {
    HexToStream("0A0B1", stream);
    FAIL() << "no conversion error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "1 is not a Hexformatstring");
  }
  EXPECT_EQ(stream.Bytes(), std::string("\x0A\x0B", 2));
}

// Lower case, a single digit, three digits, blanks, signs and prefixes are all refused.
TEST(HexText, HexByteCases) {
  struct Good {
    const char* text;
    int value;
  } const good[] = {{"00", 0}, {"0F", 15}, {"A0", 160}, {"FF", 255}, {"7E", 126}};
  for (const auto& c : good) EXPECT_EQ(HexByte(c.text), c.value) << c.text;
  const char* const bad[] = {"0f", "F", "", "ABC", "G0", " 1", "-1", "0x"};
  for (const char* text : bad) {
    try {
      HexByte(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const ConversionError& e) {
      EXPECT_EQ(std::string(e.what()), std::string(text) + " is not a Hexformatstring");
    }
  }
}

// A trailing odd character is ignored, so "0" gives the empty string.
TEST(HexText, HexToStringCases) {
  struct Case {
    const char* text;
    std::string out;
  } const cases[] = {
      {"414", "A"},                    // odd last character ignored
      {"4142", "AB"}, {"6a6B", "jk"},  // lower case accepted here
      {"", ""},       {"0", ""},      {"00FF", std::string("\x00\xFF", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(HexToString(c.text), c.out) << c.text;
  EXPECT_THROW(HexToString("4G"), ConversionError);
  // The pairs here are "41" and " 1"; the blank makes the second invalid.
  EXPECT_THROW(HexToString("41 1"), ConversionError);
  // A bad pair after good ones leaves the output as it was, not half-converted.
  struct Bad {
    const char* text;
    const char* message;
  } const bad[] = {
      {"41zz", "'$zz' is not a valid integer value"},
      {"zz41", "'$zz' is not a valid integer value"},
      {"414243G0", "'$G0' is not a valid integer value"},
      {"4 ", "'$4 ' is not a valid integer value"},
      // The pair is quoted with its controls shown as "?".
      {"41\x1B[", "'$?[' is not a valid integer value"},
      {"\r\n", "'$\?\?' is not a valid integer value"},
      {"4\x9B", "'$4?' is not a valid integer value"},
  };
  for (const Bad& c : bad) {
    // Preset so the test can see that a failed conversion leaves it as it was.
    std::string out = "kept";
    try {
      HexToString(c.text, out);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(out, "kept") << c.text;
  }
  std::string out = "old";
  HexToString("4142", out);
  EXPECT_EQ(out, "AB");  // a good text replaces the output
}

// The result is the index of the last byte that is not 0xFF, and the position is left one past it;
// with none found, the result is 1 and the position is 1, or 0 for an empty stream.
TEST(HexText, LastNonFFOffsetCases) {
  struct Case {
    std::string bytes;
    int offset;
    std::size_t position;
  } const cases[] = {
      {std::string(4096, '\xFF'), 1, 1},      {std::string("\x00\xFF\xFF", 3), 0, 1},
      {std::string("\x12\x34\xFF", 3), 1, 2}, {"", 1, 0},
      {std::string("\xFF\xFF\x01", 3), 2, 3},
  };
  for (const auto& c : cases) {
    MemoryStream stream(c.bytes);
    EXPECT_EQ(LastNonFFOffset(stream), c.offset);
    EXPECT_EQ(stream.Position(), c.position);
  }
}

// All 256 byte values give 512 hex characters, and both decoders recover every one.
TEST(HexText, RoundTrip) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  MemoryStream in(all);
  const std::string hex = StreamToHex(in);
  EXPECT_EQ(hex.size(), 512u);
  MemoryStream out;
  HexToStream(hex, out);
  EXPECT_EQ(out.Bytes(), all);
  EXPECT_EQ(HexToString(hex), all);
}

}  // namespace
}  // namespace sky
