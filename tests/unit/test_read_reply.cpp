// The bytes of a memory read reply: taken only when field 1 carries exactly
// the bytes asked for, as upper-case hex text.
#include <gtest/gtest.h>

#include <string>

#include "protocol/ReadReply.h"

namespace sky {
namespace {

TEST(ReadReply, TakesExactlyTheBytesAskedFor) {
  struct Case {
    const char* what;
    std::string reply;
    std::size_t length;
    std::string bytes;  // expected on success
    std::string why;    // expected on refusal
  };
  // On a refusal the returned bytes are empty and the reason is written. On success the reason
  // argument is left as it was, which is why it starts as "untouched". An odd digit count names
  // only the leftover digit: in 0A0 that is the final 0.
  const Case cases[] = {
      {"four bytes", "$PKXFRMM,00FF7A10*3C", 4, std::string("\x00\xFF\x7A\x10", 4), ""},
      {"without the frame", "PKXFRMM,AB", 1, "\xAB", ""},
      {"more fields after the data", "$PKXFRMM,0102,X*00", 2, "\x01\x02", ""},
      {"no data field", "$PKXFRMM*00", 2, "", "the instrument's reply holds no data"},
      {"an empty data field", "$PKXFRMM,*00", 2, "", "the instrument's reply holds no data"},
      {"not hexadecimal", "$PKXFRMM,ZZ*00", 1, "",
       "the instrument's reply is not hexadecimal text (ZZ is not a Hexformatstring)"},
      {"lower case", "$PKXFRMM,ab*00", 1, "",
       "the instrument's reply is not hexadecimal text (ab is not a Hexformatstring)"},
      {"an odd digit", "$PKXFRMM,0A0*00", 2, "",
       "the instrument's reply is not hexadecimal text (0 is not a Hexformatstring)"},
      {"half the bytes", "$PKXFRMM,0A0B*00", 4, "", "the instrument sent 2 bytes instead of 4"},
      {"one byte too many", "$PKXFRMM,0A0B0C*00", 2, "",
       "the instrument sent 3 bytes instead of 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why = "untouched";
    const std::string bytes = ReadReplyBytes(c.reply, c.length, why);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(why, c.why.empty() ? std::string("untouched") : c.why);
  }
}

// There are 1446 bytes, each (i·7) & 0xFF, and the loop writes the same values as upper-case hex,
// high nibble first. The reply therefore carries 2892 digits; for example, i = 37 gives 259 & 0xFF
// = 0x03, written as "03".
TEST(ReadReply, AWholeAudioTable) {
  std::string bytes, hex;
  for (int i = 0; i < 1446; ++i) {
    bytes += static_cast<char>((i * 7) & 0xFF);
    static const char* const digits = "0123456789ABCDEF";
    hex += digits[((i * 7) >> 4) & 0xF];
    hex += digits[(i * 7) & 0xF];
  }
  std::string why;
  EXPECT_EQ(ReadReplyBytes("$PKXFRMM," + hex + "*00", 1446, why), bytes);
  EXPECT_TRUE(why.empty());
}

}  // namespace
}  // namespace sky
