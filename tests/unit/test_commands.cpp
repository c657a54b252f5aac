/*
 * Tests the device commands (identify, memory read and write, reset, flight list and flight block
 * read) against a ScriptedPort. The port queues replies in order, records every sentence sent and
 * counts send and receive calls. Each command returns 0 on success, -10099 for a reply it refuses,
 * a serial error code negated, or -100 when the global AbortRequested flag stops it. Some bad hex
 * or number texts throw ConversionError instead of returning a code. The fixture clears
 * AbortRequested before and after each test, because the flag is shared by all commands and tests.
 */
#include <gtest/gtest.h>

#include "data/Errors.h"
#include "protocol/Commands.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "tests/support/ScriptedPort.h"

namespace sky {
namespace {

using test::ReplyLine;
using test::ScriptedPort;
using test::WellFormedSentence;

// Masks to the low byte so that negative or large inputs still give two upper-case digits:
// PadHex(-1) gives "FF", and PadHex(i * 7) wraps every 256. The buffer holds the two digits and
// the terminator.
std::string PadHex(int byte) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", byte & 0xFF);
  return text;
}

// Clears the abort flag around every test.
class Commands : public ::testing::Test {
 protected:
  // Connects first so that every command sees an open port; ClosedPortSendsNothing closes it
  // again.
  void SetUp() override {
    AbortRequested = false;
    port.Connect("/dev/ttyUSB0");
  }
  void TearDown() override { AbortRequested = false; }
  // The returned pump adds one to events on each call, so a test can count how often a command
  // processed events.
  EventPump Counter() {
    return [this] { ++events; };
  }
  // Removes the sentence framing, as the expectations show: the body of the identify sentence
  // "$PKXFVID*5E\r\n" is compared as "PKXFVID".
  static std::string Body(const std::string& sentence) {
    std::string body = sentence;
    StripSentence(body);
    return body;
  }
  // Checks every sentence sent so far for well-formedness before stripping it, so a framing fault
  // fails the test even when the bodies match.
  std::vector<std::string> Bodies() const {
    std::vector<std::string> bodies;
    for (const auto& s : port.Sentences()) {
      EXPECT_TRUE(WellFormedSentence(s)) << s;
      bodies.push_back(Body(s));
    }
    return bodies;
  }

  ScriptedPort port;
  int events = 0;
};

// The 13-character sentence takes 13 Send calls, one character each. The model is field 1 without
// its first eight characters, cut or padded to 13: "KESTRIX-VYR KT" becomes "VYR KT" plus seven
// spaces.
TEST_F(Commands, IdentifySentenceGoesOutOneCharacterPerSend) {
  port.AddSentenceReply("PKXFVID,KESTRIX-VYR KT,1.23b,12345,PILOT");
  std::string model, firmware, serial, pilot;
  bool found = false;
  ASSERT_EQ(GetVersionId(port, model, firmware, serial, pilot, found), 0);
  EXPECT_EQ(port.Sent(), "$PKXFVID*5E\r\n");
  EXPECT_EQ(port.SendCalls(), 13);
  EXPECT_TRUE(found);
  EXPECT_EQ(model, "VYR KT       ");
  EXPECT_EQ(firmware, "1.23b");
  EXPECT_EQ(serial, "12345");
  EXPECT_EQ(pilot, "PILOT");
}

// The sentence name is not compared, and a sixth field is accepted. An empty field 1, fewer than
// five fields, a bad checksum or garbage gives -10099. In those cases model, firmware, serial and
// pilot are cleared and found is false. A field 1 under nine characters leaves only 13 spaces.
TEST_F(Commands, IdentifyReplies) {
  struct Case {
    std::string reply;
    int result;
    const char* model;
    bool found;
  } const cases[] = {
      {ReplyLine("PKXFVID,SHORT,1,2,3"), 0, "             ", true},  // field 1 under 9 chars
      {ReplyLine("PKXFVID,KESTRIX-VYR LE       TAIL,1,2,3"), 0, "VYR LE       ", true},
      {ReplyLine("PKXFVID,KESTRIX-ABC,1,2,3,4"), 0, "ABC          ", true},
      {ReplyLine("PKXFRST,KESTRIX-VYR KT,1,2,3"), 0, "VYR KT       ", true},  // name not compared
      {ReplyLine("PKXFVID,,1,2,3"), -10099, "", false},                       // empty field 1
      {ReplyLine("PKXFVID,KESTRIX-VYR KT,1,2"), -10099, "", false},           // four fields only
      {ReplyLine("PKXFVID"), -10099, "", false},
      {"$PKXFVID,KESTRIX-VYR KT,1,2,3*00", -10099, "", false},  // wrong checksum
      {"garbage", -10099, "", false},
  };
  for (const auto& c : cases) {
    ScriptedPort p;
    p.Connect("x");
    p.AddReply(c.reply);
    std::string model = "old", firmware = "old", serial = "old", pilot = "old";
    bool found = false;
    EXPECT_EQ(GetVersionId(p, model, firmware, serial, pilot, found), c.result) << c.reply;
    EXPECT_EQ(model, c.model) << c.reply;
    EXPECT_EQ(found, c.found) << c.reply;
    if (c.result != 0) {
      EXPECT_EQ(firmware + serial + pilot, "") << c.reply;
    }
  }
}

// Each call consumes one queued reply. The first reply's lower-case "3a" checksum is refused, and
// the second call accepts the same line with "3A".
TEST_F(Commands, ChecksumInLowerCaseIsRejected) {
  port.AddReply("$PKXFVID,KESTRIX-VYR KT,1.23,1,PILOT*3a");
  port.AddReply("$PKXFVID,KESTRIX-VYR KT,1.23,1,PILOT*3A");
  std::string m, f, s, p;
  bool found = false;
  EXPECT_EQ(GetVersionId(port, m, f, s, p, found), -10099);
  EXPECT_EQ(GetVersionId(port, m, f, s, p, found), 0);  // the same reply in upper case
  EXPECT_TRUE(found);
}

// Every command except WriteMemory tests the port first and returns -10099 with no send.
// WriteMemory attempts its first character and gets the port's "not open" error negated. The
// stream stays empty in all cases.
TEST_F(Commands, ClosedPortSendsNothing) {
  port.Close();
  std::string a, b, c, d;
  bool found = false;
  int count = 0;
  MemoryStream stream;
  EXPECT_EQ(GetVersionId(port, a, b, c, d, found), -10099);
  EXPECT_EQ(ReadMemory(port, 1, 201, 0, 4096, a, {}), -10099);
  EXPECT_EQ(ResetInstrument(port, {}), -10099);
  EXPECT_EQ(GetFlightList(port, count, stream, {}), -10099);
  EXPECT_EQ(ReadFlightBlocks(port, stream, 1, 0, 2, 10, {}), -10099);
  EXPECT_EQ(port.SendCalls(), 0);
  // The write makes no open test: its first send fails with "not open".
  EXPECT_EQ(WriteMemory(port, 1, 201, 0, "00", {}), -9994);
  EXPECT_EQ(port.SendCalls(), 1);
  EXPECT_EQ(stream.Size(), 0u);
}

// FailSendAt(4, ...) makes the fifth send fail, so the index counts from zero. Only "$PKX" goes
// out, in 5 calls, and no receive is tried. A failed ReadMemory leaves reply empty, not with its
// old text.
TEST_F(Commands, SerialErrorsComeBackNegated) {
  {  // receive time-out
    ScriptedPort p;
    p.Connect("x");
    p.AddReceiveError(9997);
    EXPECT_EQ(ResetInstrument(p, {}), -9997);
  }
  {  // a send that fails stops the sentence at once
    ScriptedPort p;
    p.Connect("x");
    p.FailSendAt(4, 10003);
    EXPECT_EQ(ResetInstrument(p, {}), -10003);
    EXPECT_EQ(p.Sent(), "$PKX");
    EXPECT_EQ(p.SendCalls(), 5);
    EXPECT_EQ(p.RecvCalls(), 0);
  }
  {  // the device vanished while the reply was awaited
    ScriptedPort p;
    p.Connect("x");
    p.AddReceiveError(9995);
    std::string reply = "old";
    EXPECT_EQ(ReadMemory(p, 0, 0, 0, 510, reply, {}), -9995);
    EXPECT_EQ(reply, "");
  }
}

// GetVersionId never calls the pump. Every other command calls it exactly once, even when it sends
// two chunks or reads two blocks.
TEST_F(Commands, EveryCommandButIdentifyProcessesEventsOnce) {
  std::string reply, a, b, c, d;
  bool found = false;
  int count = 0;
  MemoryStream stream;
  port.AddSentenceReply("PKXFVID,KESTRIX-VYR KT,1,2,3");
  GetVersionId(port, a, b, c, d, found);
  EXPECT_EQ(events, 0);
  port.AddSentenceReply("PKXFRMM,00");
  ReadMemory(port, 0, 0, 0, 1, reply, Counter());
  EXPECT_EQ(events, 1);
  port.AddSentenceReply("PKXFWMM,OK");
  port.AddSentenceReply("PKXFWMM,OK");
  WriteMemory(port, 0, 0, 0, std::string(222, 'A'), Counter());
  EXPECT_EQ(events, 2);
  port.AddSentenceReply("PKXFRST,OK");
  ResetInstrument(port, Counter());
  EXPECT_EQ(events, 3);
  port.AddSentenceReply("PKXFFLL,0,");
  GetFlightList(port, count, stream, Counter());
  EXPECT_EQ(events, 4);
  port.AddSentenceReply("PKXFRMM,00");
  port.AddSentenceReply("PKXFRMM,00");
  ReadFlightBlocks(port, stream, 1, 0, 2, 0, Counter());
  EXPECT_EQ(events, 5);
}

// The sentence carries the four arguments in order, and the result is the whole reply line with
// its framing. Each bad reply gives -10099 and clears reply.
TEST_F(Commands, ReadMemoryReturnsTheWholeVerifiedLine) {
  const std::string line = ReplyLine("PKXFRMM,0123ABFF");
  port.AddReply(line);
  std::string reply;
  ASSERT_EQ(ReadMemory(port, 1, 201, 96, 4, reply, {}), 0);
  EXPECT_EQ(reply, line);
  EXPECT_EQ(Bodies(), std::vector<std::string>{"PKXFRMM,1,201,96,4"});

  struct Case {
    std::string reply;
    int result;
  } const bad[] = {
      {"$PKXFRMM,0123*00", -10099},
      {ReplyLine("PKXFRMM"), -10099},   // no field 1 to take the bytes from
      {ReplyLine("PKXFRMM,"), -10099},  // no bytes at all
  };
  for (const auto& c : bad) {
    port.AddReply(c.reply);
    reply = "old";
    EXPECT_EQ(ReadMemory(port, 0, 0, 0, 510, reply, {}), c.result) << c.reply;
    EXPECT_EQ(reply, "") << c.reply;
  }
}

// 222 hex digits are 111 bytes. The first chunk carries 110 bytes (220 digits) at offset 100. The
// second carries 1 byte at offset 100 + 110 = 210. One send per character makes SendCalls equal
// the sent length.
TEST_F(Commands, WriteOf222HexCharactersSendsTwoSentences) {
  std::string hex;
  for (int i = 0; i < 111; ++i) hex += PadHex(i);
  for (int i = 0; i < 2; ++i) port.AddSentenceReply("PKXFWMM,OK");
  ASSERT_EQ(WriteMemory(port, 1, 201, 100, hex, {}), 0);
  EXPECT_EQ(Bodies(), (std::vector<std::string>{"PKXFWMM,1,201,100,110," + hex.substr(0, 220),
                                                "PKXFWMM,1,201,210,1," + hex.substr(220)}));
  EXPECT_EQ(port.SendCalls(), static_cast<int>(port.Sent().size()));
}

// 1446 bytes make 13 chunks of 110 (1430 bytes) and a last chunk of 16. Chunk i starts at offset
// 110 * i, and its hex joins back to the input.
TEST_F(Commands, WriteOf1446BytesSendsFourteenChunks) {
  std::string hex;
  for (int i = 0; i < 1446; ++i) hex += PadHex(i * 7);
  for (int i = 0; i < 14; ++i) port.AddSentenceReply("PKXFWMM,OK");
  ASSERT_EQ(WriteMemory(port, 0, 0, 0, hex, {}), 0);
  const auto bodies = Bodies();
  ASSERT_EQ(bodies.size(), 14u);
  std::string written;
  for (int i = 0; i < 14; ++i) {
    const auto fields = SplitSentence(port.Sentences()[static_cast<std::size_t>(i)]);
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[3], std::to_string(110 * i));
    EXPECT_EQ(fields[4], i < 13 ? "110" : "16");
    EXPECT_EQ(fields[5], hex.substr(static_cast<std::size_t>(220 * i), 220)) << "chunk " << i;
    written += fields[5];
  }
  EXPECT_EQ(written, hex);
}

// An empty or odd hex text, or an abort already set, is refused before any sentence is sent. With
// 440 digits there are two chunks. A bad checksum on the second reply stops after two sentences,
// and a time-out on the first stops after one. The flag is reset after each case because it is
// global.
TEST_F(Commands, WriteRefusalsAndFailures) {
  struct Case {
    const char* what;
    std::string hex;
    std::function<void(ScriptedPort&)> script;
    bool abort_before;
    int result;
    std::size_t sentences;
  } const cases[] = {
      {"empty", "", nullptr, false, -10099, 0},
      {"odd digit count", "ABC", nullptr, false, -10099, 0},
      {"abort before the first chunk", "AB", nullptr, true, -100, 0},
      {"bad checksum on chunk 2", std::string(440, 'A'),
       [](ScriptedPort& p) {
         p.AddSentenceReply("PKXFWMM,OK");
         p.AddReply("$PKXFWMM,OK*00");
       },
       false, -10099, 2},
      {"time-out on chunk 1", std::string(440, 'A'),
       [](ScriptedPort& p) { p.AddReceiveError(9997); }, false, -9997, 1},
  };
  for (const auto& c : cases) {
    ScriptedPort p;
    p.Connect("x");
    if (c.script) c.script(p);
    AbortRequested = c.abort_before;
    EXPECT_EQ(WriteMemory(p, 1, 201, 0, c.hex, {}), c.result) << c.what;
    EXPECT_EQ(p.Sentences().size(), c.sentences) << c.what;
    AbortRequested = false;
  }
}

TEST_F(Commands, AbortDuringAWriteStopsBeforeTheNextChunk) {
  port.AddSentenceReply("PKXFWMM,OK");
  // Raising abort while the first chunk's reply is awaited makes the write return -100 after one
  // of its three chunks (660 digits are 330 bytes).
  port.OnStatus = [](SerialStatus reason, const std::string&) {
    if (reason == SerialStatus::ReadCount) AbortRequested = true;  // clicked while waiting
  };
  const std::string hex(660, 'B');
  const std::string before = hex;
  EXPECT_EQ(WriteMemory(port, 1, 300, 0, hex, {}), -100);
  EXPECT_EQ(port.Sentences().size(), 1u);
  EXPECT_EQ(hex, before);
}

// The offset is kept in 16 bits: 65500 + 110 = 65610, which wraps to 74 for the second chunk. The
// replies here carry only "OK" and are still accepted.
TEST_F(Commands, WriteOffsetWrapsInSixteenBits) {
  port.AddSentenceReply("OK");
  port.AddSentenceReply("OK");
  ASSERT_EQ(WriteMemory(port, 1, 201, 65500, std::string(222, '0'), {}), 0);
  EXPECT_EQ(SplitSentence(port.Sentences()[1])[3], "74");
}

TEST_F(Commands, ResetSendsRestart) {
  port.AddSentenceReply("PKXFRST,OK");
  EXPECT_EQ(ResetInstrument(port, {}), 0);
  EXPECT_EQ(Bodies(), std::vector<std::string>{"PKXFRST"});
}

// Field 1 is the entry count and field 2 the hex of 14 bytes per entry, so 2 entries are 28 bytes.
// They are written at the stream's position, after the two bytes already there.
TEST_F(Commands, FlightListAppendsEntriesAtThePosition) {
  const std::string entries(28, '\x5A');
  std::string hex;
  for (int i = 0; i < 28; ++i) hex += "5A";
  port.AddSentenceReply("PKXFFLL,2," + hex);
  MemoryStream stream(std::string("\x01\x02", 2));
  stream.Seek(2);
  int count = -1;
  ASSERT_EQ(GetFlightList(port, count, stream, {}), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(stream.Bytes(), std::string("\x01\x02", 2) + entries);
  EXPECT_EQ(Bodies(), std::vector<std::string>{"PKXFFLL"});
}

// Result 1 marks the cases expected to throw. A missing entries field, too few bytes for the count
// or a negative count returns -10099. A bad count text or bad hex throws. Either way, the stream
// and the count keep their old values. Extra bytes beyond the count still give 0.
TEST_F(Commands, FlightListBadReplies) {
  const std::string one_entry(28, 'C');  // 14 bytes
  struct Case {
    std::string body;
    int result;  // 1: ConversionError
  } const cases[] = {
      {"PKXFFLL,1", -10099},                // no entries field
      {"PKXFFLL,2," + one_entry, -10099},   // fewer entries than the count
      {"PKXFFLL,-1,", -10099},              // negative count
      {"PKXFFLL,x1," + one_entry, 1},       // non-numeric count
      {"PKXFFLL,,", 1},                     // empty count
      {"PKXFFLL,1," + one_entry + "Z", 1},  // odd hex
      {"PKXFFLL,1,zz" + one_entry, 1},      // lower case / non-hex
      {"PKXFFLL,0,", 0},
      {"PKXFFLL,1," + one_entry + "AAAA", 0},  // more bytes than counted is harmless
  };
  for (const auto& c : cases) {
    ScriptedPort p;
    p.Connect("x");
    p.AddSentenceReply(c.body);
    MemoryStream stream(std::string("keep"));
    int count = 99;
    if (c.result == 1) {
      EXPECT_THROW(GetFlightList(p, count, stream, {}), ConversionError) << c.body;
    } else {
      EXPECT_EQ(GetFlightList(p, count, stream, {}), c.result) << c.body;
    }
    if (c.result != 0) {
      EXPECT_EQ(stream.Bytes(), "keep") << c.body;
      EXPECT_EQ(count, 99) << c.body;
    }
  }
}

// The exception's message quotes the count text exactly as it arrived.
TEST_F(Commands, NonNumericFlightCountNamesTheText) {
  port.AddSentenceReply("PKXFFLL,1x,");
  int count = 0;
  MemoryStream stream;
  try {
    GetFlightList(port, count, stream, {});
    FAIL() << "no conversion error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'1x' is not a valid integer value");
  }
}

// Builds a well-formed read reply that carries bytes copies of fill as hex.
std::string BlockReply(char fill, std::size_t bytes) {
  std::string hex;
  for (std::size_t i = 0; i < bytes; ++i) hex += PadHex(fill);
  return ReplyLine("PKXFRMM," + hex);
}

// The read runs from (250, 100) to (3, 99) inclusive. Block numbers wrap after 255, which gives
// ten blocks. Full blocks ask for 4096 bytes, and the last asks for 99 + 1 = 100. The stream gets
// each reply's two decoded bytes in order.
TEST_F(Commands, WrappingFlightReadSendsTenSentences) {
  for (int i = 0; i < 10; ++i) port.AddReply(BlockReply(static_cast<char>('a' + i), 2));
  MemoryStream stream;
  ASSERT_EQ(ReadFlightBlocks(port, stream, 250, 100, 3, 99, {}), 0);
  EXPECT_EQ(Bodies(), (std::vector<std::string>{"PKXFRMM,2,250,100,4096", "PKXFRMM,2,251,0,4096",
                                                "PKXFRMM,2,252,0,4096", "PKXFRMM,2,253,0,4096",
                                                "PKXFRMM,2,254,0,4096", "PKXFRMM,2,255,0,4096",
                                                "PKXFRMM,2,0,0,4096", "PKXFRMM,2,1,0,4096",
                                                "PKXFRMM,2,2,0,4096", "PKXFRMM,2,3,0,100"}));
  EXPECT_EQ(stream.Bytes(), "aabbccddeeffgghhiijj");
}

// The end offset counts as read: 7,10 to 7,500 asks for 501 bytes. Each scripted reply carries one
// byte, so the stream size equals the number of sentences.
TEST_F(Commands, FlightReadRanges) {
  struct Case {
    int sb, so, eb, eo;
    std::vector<std::string> bodies;
  } const cases[] = {
      {7, 10, 7, 500, {"PKXFRMM,2,7,10,501"}},
      {0, 0, 1, 4095, {"PKXFRMM,2,0,0,4096", "PKXFRMM,2,1,0,4096"}},
      {255, 4000, 0, 0, {"PKXFRMM,2,255,4000,4096", "PKXFRMM,2,0,0,1"}},
  };
  for (const auto& c : cases) {
    ScriptedPort p;
    p.Connect("x");
    for (std::size_t i = 0; i < c.bodies.size(); ++i) p.AddReply(BlockReply('z', 1));
    MemoryStream stream;
    EXPECT_EQ(ReadFlightBlocks(p, stream, static_cast<std::uint16_t>(c.sb),
                               static_cast<std::uint16_t>(c.so), static_cast<std::uint16_t>(c.eb),
                               static_cast<std::uint16_t>(c.eo), {}),
              0);
    std::vector<std::string> bodies;
    for (const auto& s : p.Sentences()) bodies.push_back(Body(s));
    EXPECT_EQ(bodies, c.bodies);
    EXPECT_EQ(stream.Size(), c.bodies.size());
  }
}

// A bad reply on block 2 stops after two sentences. A start or end block above 255 is refused
// before anything is sent. A non-hex reply throws after the earlier block's byte was already
// appended.
TEST_F(Commands, FlightReadFailures) {
  struct Case {
    const char* what;
    std::vector<std::string> replies;
    int sb, eb;
    int result;
    std::size_t sentences;
  } const cases[] = {
      {"bad checksum on block 2", {BlockReply('a', 1), "$PKXFRMM,00*00"}, 1, 3, -10099, 2},
      {"reply without field 1", {ReplyLine("PKXFRMM")}, 1, 3, -10099, 1},
      {"empty field 1", {BlockReply('a', 1), ReplyLine("PKXFRMM,")}, 1, 3, -10099, 2},
      {"block outside the ring", {}, 256, 3, -10099, 0},
      {"end block outside the ring", {}, 1, 300, -10099, 0},
  };
  for (const auto& c : cases) {
    ScriptedPort p;
    p.Connect("x");
    for (const auto& r : c.replies) p.AddReply(r);
    MemoryStream stream;
    EXPECT_EQ(ReadFlightBlocks(p, stream, static_cast<std::uint16_t>(c.sb), 0,
                               static_cast<std::uint16_t>(c.eb), 0, {}),
              c.result)
        << c.what;
    EXPECT_EQ(p.Sentences().size(), c.sentences) << c.what;
  }
  // A reply that is not hex raises, after the blocks before it were appended.
  ScriptedPort p;
  p.Connect("x");
  p.AddReply(BlockReply('a', 1));
  p.AddSentenceReply("PKXFRMM,ZZ");
  MemoryStream stream;
  EXPECT_THROW(ReadFlightBlocks(p, stream, 1, 0, 2, 0, {}), ConversionError);
  EXPECT_EQ(stream.Bytes(), "a");
}

}  // namespace
}  // namespace sky
