// The instrument commands through the real termios port against the simulator.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/FlightMemory.h"
#include "protocol/Commands.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"
#include "protocol/TermiosSerialPort.h"
#include "tests/support/NumberText.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

// Deterministic filler bytes (i*31 + seed) mod 256; seed 5 gives 5, 36, 67, …, so each test's
// image differs from the others and any misplaced chunk shows up in a byte comparison.
std::string Pattern(std::size_t size, int seed) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 31 + seed) & 0xFF);
  return bytes;
}

// Turns raw bytes into the hex text that WriteMemory takes, through the same StreamToHex the
// program uses.
std::string Hex(const std::string& bytes) {
  MemoryStream stream(bytes);
  return StreamToHex(stream);
}

// The bodies of the sentences the simulator received whose name is `name`.
std::vector<NMEADataArray> Received(const test::VyrSim& sim, const std::string& name) {
  std::vector<NMEADataArray> list;
  for (const auto& line : sim.ReceivedSentences()) {
    // Every sentence the simulator got must carry a valid checksum, including those with another
    // name.
    EXPECT_TRUE(VerifySentenceChecksum(line)) << line;
    auto fields = SplitSentence(line);
    if (fields[0] == name) list.push_back(fields);
  }
  return list;
}

// Each test starts its own simulator in the temporary folder; Open connects the real port to it
// and then tallies the byte counts the port reports in written and read. The pump only counts its
// calls in pumped.
class CommandsVyrSim : public ::testing::Test {
 protected:
  void Open(const test::VyrSim& sim) {
    port.Connect(sim.DevicePath());
    ASSERT_TRUE(port.IsOpen());
    // The hook is set after Connect, so only the counts of later exchanges are added.
    port.OnStatus = [this](SerialStatus reason, const std::string& value) {
      if (reason == SerialStatus::WriteCount) written += test::ParseInteger(value);
      if (reason == SerialStatus::ReadCount) read += test::ParseInteger(value);
    };
  }
  // AbortRequested is a global flag; clearing it stops a flag left set by an earlier test from
  // aborting the commands here.
  void SetUp() override { AbortRequested = false; }

  test::TempDir dir;
  TermiosSerialPort port;
  EventPump events = [this] { ++pumped; };
  int pumped = 0;
  long written = 0, read = 0;
};

TEST_F(CommandsVyrSim, IdentifyAndRestart) {
  test::VyrSimOptions options;
  options.model = "VYR LE";
  options.firmware = "1.30b";
  options.serial = "777";
  options.pilot = "Jane Doe";
  test::VyrSim sim(dir.Path(), options);
  Open(sim);
  std::string model, firmware, serial, pilot;
  bool found = false;
  ASSERT_EQ(GetVersionId(port, model, firmware, serial, pilot, found), 0);
  EXPECT_TRUE(found);
  // The model arrives padded with spaces to 13 characters, "VYR LE" plus 7.
  EXPECT_EQ(model, "VYR LE       ");
  EXPECT_EQ(firmware, "1.30b");
  EXPECT_EQ(serial, "777");
  EXPECT_EQ(pilot, "Jane Doe");
  EXPECT_EQ(ResetInstrument(port, events), 0);
  EXPECT_EQ(written, 26);  // two 13-byte sentences, one byte per send
  EXPECT_EQ(Received(sim, "PKXFRST").size(), 1u);
}

TEST_F(CommandsVyrSim, FlashPageRoundTripsAtLinePace) {
  test::VyrSimOptions options;
  options.extraArgs = {"--pace"};
  test::VyrSim sim(dir.Path(), options);
  Open(sim);
  const std::string page = Pattern(4096, 5);
  // 4096 bytes are 8192 hex digits; at 110 bytes a sentence this is 37 full chunks (4070 bytes)
  // and one of 26.
  ASSERT_EQ(WriteMemory(port, 1, 201, 0, Hex(page), events), 0);
  EXPECT_EQ(Received(sim, "PKXFWMM").size(), 38u);  // 37 chunks of 110 bytes and one of 26
  EXPECT_EQ(sim.FlashPage(201), page);

  std::string reply;
  ASSERT_EQ(ReadMemory(port, 1, 201, 0, 4096, reply, events), 0);
  MemoryStream back;
  // Field 1 of the reply holds the page as hex; decoding it gives back the 4096 bytes that were
  // written.
  HexToStream(SplitSentence(reply)[1], back);
  EXPECT_EQ(back.Bytes(), page);
  // Two commands, two pump calls: the pump did not run once per chunk of the 38 writes.
  EXPECT_EQ(pumped, 2);
}

// 1446 = 13 * 110 + 16, so 13 full chunks and a last one of 16 bytes, at offsets 0, 110, …, 1430.
TEST_F(CommandsVyrSim, ImageOf1446BytesGoesOutInFourteenSentences) {
  test::VyrSim sim(dir.Path());
  Open(sim);
  const std::string image = Pattern(1446, 9);
  ASSERT_EQ(WriteMemory(port, 1, 202, 0, Hex(image), events), 0);
  const auto writes = Received(sim, "PKXFWMM");
  ASSERT_EQ(writes.size(), 14u);
  for (std::size_t i = 0; i < writes.size(); ++i) {
    // Field 3 is the chunk's offset in the page, field 4 its length in bytes.
    EXPECT_EQ(writes[i][3], std::to_string(110 * i));
    EXPECT_EQ(writes[i][4], i < 13 ? "110" : "16");
  }
  EXPECT_EQ(sim.FlashPage(202).substr(0, 1446), image);
  // The part of the page past the image still reads as erased bytes 0xFF.
  EXPECT_EQ(sim.FlashPage(202).substr(1446), std::string(4096 - 1446, '\xFF'));
}

TEST_F(CommandsVyrSim, ConfigurationWriteThenRestart) {
  test::VyrSim sim(dir.Path());
  Open(sim);
  // Memory type 0, page 0: 510 bytes go out as four 110-byte chunks and one of 70, hence the 5
  // sentences checked below.
  const std::string image = Pattern(510, 1);
  ASSERT_EQ(WriteMemory(port, 0, 0, 0, Hex(image), events), 0);
  ASSERT_EQ(ResetInstrument(port, events), 0);
  EXPECT_EQ(sim.ConfigImage(), image);
  EXPECT_EQ(Received(sim, "PKXFWMM").size(), 5u);
}

TEST_F(CommandsVyrSim, WrappingFlightReadSendsTenSentences) {
  test::VyrSim sim(dir.Path());
  Open(sim);
  MemoryStream flight;
  // From block 250 offset 100 to block 3 offset 99, the read passes block 255 and goes on at block
  // 0: blocks 250–255 and 0–3 make ten requests. The first request starts at 100, the last asks
  // for 100 bytes (offsets 0–99), and each one in between asks for a whole block of 4096.
  ASSERT_EQ(ReadFlightBlocks(port, flight, 250, 100, 3, 99, events), 0);
  const auto reads = Received(sim, "PKXFRMM");
  ASSERT_EQ(reads.size(), 10u);
  const int blocks[] = {250, 251, 252, 253, 254, 255, 0, 1, 2, 3};
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(reads[i], (NMEADataArray{"PKXFRMM", "2", std::to_string(blocks[i]),
                                       i == 0 ? "100" : "0", i == 9 ? "100" : "4096"}));
  }
  // The instrument answers the first block from offset 100 to its end.
  EXPECT_EQ(flight.Size(), (4096u - 100) + 8 * 4096 + 100);
  // The bytes come as hex, two digits each: (4096 - 100) + 8 * 4096 + 100 = 36864 bytes take 73728
  // digits, and the sentence framing adds more on top.
  EXPECT_GT(read, 2 * 36864);
}

TEST_F(CommandsVyrSim, FlightListOfTheDemoMemory) {
  test::VyrSimOptions options;
  options.extraArgs = {"--flights", "demo"};
  test::VyrSim sim(dir.Path(), options);
  Open(sim);
  int count = -1;
  MemoryStream list;
  ASSERT_EQ(GetFlightList(port, count, list, events), 0);
  EXPECT_EQ(count, static_cast<int>(sim.Flights().size()));
  // Each flight-list entry takes 14 bytes in the stream.
  EXPECT_EQ(list.Size(), 14u * static_cast<std::size_t>(count));
}

// Every demo flight read through the flight list and the flight-block reads,
// under each reading of the length field the instrument may have.
class FlightDownloadVyrSim : public CommandsVyrSim,
                             public ::testing::WithParamInterface<test::FlightLengthReading> {};

TEST_P(FlightDownloadVyrSim, EveryDemoFlightKeepsExactlyItsStoredBytes) {
  const test::FlightLengthReading reading = GetParam();
  test::VyrSimOptions options;
  options.extraArgs = {"--flights", "demo"};
  options.flightLength = reading;
  test::VyrSim sim(dir.Path(), options);
  Open(sim);
  const auto flights = sim.Flights();
  int count = -1;
  MemoryStream list;
  ASSERT_EQ(GetFlightList(port, count, list, events), 0);
  ASSERT_EQ(list.Size(), kFlightListEntrySize * flights.size());
  list.Rewind();

  // The three flags show that the demo memory holds each layout at least once: a flight inside one
  // block, one that starts mid-block and spans blocks, and one that wraps past the last block.
  // They are asserted after the loop.
  bool insideOneBlock = false, startsMidBlock = false, wraps = false;
  for (const test::SimFlight& f : flights) {  // the list's order: oldest first
    SCOPED_TRACE(f.name);
    const TFlightListItem item = ReadFlightListEntry(list).Item();
    ASSERT_EQ(item.StartBlock, f.startBlock);
    ASSERT_EQ(item.StartOffset, f.startOffset);
    ASSERT_EQ(item.EndBlock, f.endBlock);
    ASSERT_EQ(item.EndOffset, f.endOffset);
    // A flight starting at offset 0 of its block does not count as inside one block, even when it
    // ends in the same block.
    const bool oneBlock = f.startBlock == f.endBlock && f.startOffset != 0;
    insideOneBlock |= oneBlock;
    startsMidBlock |= f.startBlock != f.endBlock && f.startOffset != 0;
    wraps |= f.endBlock < f.startBlock;

    MemoryStream flight;
    ASSERT_EQ(ReadFlightBlocks(port, flight, item.StartBlock, item.StartOffset, item.EndBlock,
                               item.EndOffset, events),
              0);
    // Read as a byte count, the one read of a flight inside one block is
    // answered up to the block end; every other read is the same either way.
    const bool toBlockEnd = oneBlock && reading == test::FlightLengthReading::ByteCount;
    // For example, a one-block flight at offset 1000 read as a byte count comes back as 4096 -
    // 1000 = 3096 bytes before it is trimmed.
    EXPECT_EQ(flight.Size(), toBlockEnd ? std::size_t(4096 - f.startOffset) : f.image.size());
    // After the trim to the entry's range, the stream holds exactly the stored image under both
    // readings.
    ASSERT_TRUE(KeepFlightBytes(flight, item));
    EXPECT_EQ(flight.Bytes(), f.image);
  }
  EXPECT_TRUE(insideOneBlock);
  EXPECT_TRUE(startsMidBlock);
  EXPECT_TRUE(wraps);
}

INSTANTIATE_TEST_SUITE_P(BothReadings, FlightDownloadVyrSim,
                         ::testing::ValuesIn(test::kFlightLengthReadings), [](const auto& info) {
                           return info.param == test::FlightLengthReading::ByteCount
                                      ? std::string("ByteCount")
                                      : std::string("EndPosition");
                         });

TEST_F(CommandsVyrSim, FlightListOf2000ShortFlightsAtLinePace) {
  // 2,000 entries are 56,000 hex digits: about 4.9 s on the line at 115200
  // baud, longer than the 3 s a reply may keep silent.
  test::VyrSimOptions options;
  options.extraArgs = {"--short-flights", "2000", "--pace"};
  test::VyrSim sim(dir.Path(), options);
  Open(sim);
  int count = -1;
  MemoryStream list;
  // This passes only because the silence limit restarts with each read that brings bytes; the
  // reply as a whole is allowed to take longer than 3 s.
  ASSERT_EQ(GetFlightList(port, count, list, events), 0);
  EXPECT_EQ(count, 2000);
  const auto flights = sim.Flights();
  ASSERT_EQ(flights.size(), 2000u);
  std::string expected;
  for (const auto& flight : flights) expected += flight.listEntry;
  // The == comparison inside EXPECT_TRUE keeps gtest from printing both 56,000-character strings
  // on a mismatch.
  EXPECT_TRUE(Hex(list.Bytes()) == expected);
  EXPECT_GT(read, 56000);
}

TEST_F(CommandsVyrSim, TricklingInstrumentEndsTheExchangeWithinTheBound) {
  // A byte every 2 s, never a line end: no pause reaches the 3 s of silence
  // allowed, so only the line bound (shortened here to 7 s) ends it.
  test::VyrSimOptions options;
  options.extraArgs = {"--trickle-on", "1", "--trickle-seconds", "2"};
  test::VyrSim sim(dir.Path(), options);
  Open(sim);
  // RecvLine uses this value as its bound on the whole line; at 7 s it ends the exchange during
  // the trickle.
  port.SetLineBound(7000);
  std::string model, firmware, serial, pilot;
  bool found = false;
  const auto start = std::chrono::steady_clock::now();
  const int result = GetVersionId(port, model, firmware, serial, pilot, found);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  // Commands return a serial error as its negated code.
  EXPECT_EQ(result, -serial_error::kTimeout);
  EXPECT_FALSE(found);
  EXPECT_GE(read, 3);  // the bytes trickled in: at 0, 2, 4 and 6 s
  EXPECT_GE(elapsed, 6900);
  EXPECT_LT(elapsed, 7000 + 10000);  // the trickle itself never ends
}

// 1000 bytes would take ten sentences (nine of 110 and one of 10); only three reach the simulator
// before the write ends with kNoDeviceAnswer.
TEST_F(CommandsVyrSim, InstrumentGoneMidWrite) {
  test::VyrSimOptions options;
  options.extraArgs = {"--vanish-on", "3"};
  test::VyrSim sim(dir.Path(), options);
  Open(sim);
  const int result = WriteMemory(port, 1, 203, 0, Hex(Pattern(1000, 3)), events);
  EXPECT_EQ(result, -serial_error::kNoDeviceAnswer);
  EXPECT_EQ(Received(sim, "PKXFWMM").size(), 3u);
}

}  // namespace
}  // namespace sky
