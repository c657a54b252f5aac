// Upload and download of the waypoint lists, sentence by sentence, on a scripted port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Errors.h"
#include "protocol/Sentence.h"
#include "protocol/WaypointPages.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/WaypointBytes.h"

namespace sky {
namespace {

using test::HexOf;
using test::RecordBytes;
using test::ReplyLine;
using test::ScriptedPort;

// Each record comes from RecordBytes and is 44 bytes, so n records make an image of n*44 bytes;
// names run W<seed>, W<seed+1>, and so on, so two calls with different seeds give different bytes.
std::string Records(int count, int seed = 0) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += RecordBytes({"W" + std::to_string(seed + i), 45 + i * 0.01, 7, i, 32, "", 400, 100});
  return bytes;
}

// 88 hex digits, which is 44 bytes of 0xFF. This is the erased record written after the last
// waypoint of a page that is not full.
const std::string kErasedRecordHex(88, 'F');

// The write bodies of a page's image from offset 0 in 110-byte chunks.
std::vector<std::string> ChunkBodies(int page, const std::string& bytes) {
  std::vector<std::string> bodies;
  // For 93 records (4092 bytes) this gives 37 chunks of 110 bytes at offsets 0 to 3960, then one
  // 22-byte chunk at 4070. An empty image gives no bodies.
  for (std::size_t offset = 0; offset < bytes.size(); offset += 110) {
    const std::string chunk = bytes.substr(offset, 110);
    bodies.push_back("PKXFWMM,1," + std::to_string(page) + "," + std::to_string(offset) + "," +
                     std::to_string(chunk.size()) + "," + HexOf(chunk));
  }
  return bodies;
}

// The end record goes at the offset just past the last real record, for example 44 after one
// record or 0 on an empty page.
std::string EndBody(int page, std::size_t offset) {
  return "PKXFWMM,1," + std::to_string(page) + "," + std::to_string(offset) + ",44," +
         kErasedRecordHex;
}

class WaypointPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // AbortRequested is reset here and in TearDown so that a test that sets it cannot leak into
    // later tests.
    AbortRequested = false;
    port.Connect("/dev/ttyUSB0");
    // Every write is acknowledged, unless a test has queued other replies.
    port.AcknowledgeWrites(&silentAfter);
  }
  void TearDown() override { AbortRequested = false; }

  std::vector<std::string> Bodies() const { return port.SentenceBodies(); }

  // Each image is wrapped in its own MemoryStream, and every progress callback increments events.
  int Upload(const std::string& first, const std::string& second, WaypointList list) {
    MemoryStream a(first), b(second);
    return UploadWaypoints(port, a, b, list, [this] { ++events; });
  }

  ScriptedPort port;
  int silentAfter = -1;
  int events = 0;
};

TEST_F(WaypointPagesTest, ListPages) {
  EXPECT_EQ(WaypointListPages(WaypointList::Competition), (std::array<std::uint16_t, 2>{228, 229}));
  EXPECT_EQ(WaypointListPages(WaypointList::User), (std::array<std::uint16_t, 2>{230, 231}));
}

// One record in the first image and an empty second image give this order: page 231's first byte
// is erased, the record goes to 230, then 230 ends at offset 44 and 231 ends at offset 0.
TEST_F(WaypointPagesTest, OneWaypointErasesTheSecondPageAndEndsTheList) {
  const std::string record = Records(1);
  ASSERT_EQ(Upload(record, "", WaypointList::User), 0);
  EXPECT_EQ(Bodies(), (std::vector<std::string>{
                          "PKXFWMM,1,231,0,1,FF",
                          "PKXFWMM,1,230,0,44," + HexOf(record),
                          EndBody(230, 44),
                          EndBody(231, 0),
                      }));
  // The erase sentence on the wire, one character per send.
  const std::string erase = "$PKXFWMM,1,231,0,1,FF*" + SentenceChecksum("PKXFWMM,1,231,0,1,FF");
  EXPECT_EQ(port.Sentences()[0], erase);
  EXPECT_EQ(port.SendCalls(), static_cast<int>(port.Sent().size()));
  EXPECT_EQ(events, 1);
}

// The sizes straddle the 93-record page: 93 fills page one exactly, 94 spills one record into page
// two, 186 fills both pages, and 92, 150 and 3 leave room for end records.
TEST_F(WaypointPagesTest, PagesAndChunksForEveryListSize) {
  struct Case {
    WaypointList list;
    int records;
  } const cases[] = {{WaypointList::User, 93},        {WaypointList::User, 94},
                     {WaypointList::Competition, 92}, {WaypointList::Competition, 150},
                     {WaypointList::User, 186},       {WaypointList::Competition, 3}};
  for (const auto& c : cases) {
    // The port keeps sentences across cases, so only those sent after sentBefore belong to this
    // case.
    port.Connect("/dev/ttyUSB0");
    const std::size_t sentBefore = port.Sentences().size();
    const std::string all = Records(c.records);
    // The first image takes at most 93*44 = 4092 bytes and the rest goes to the second. For 150
    // records that is 4092 and 2508 bytes.
    const std::string first = all.substr(0, 93 * 44), second = all.substr(first.size());
    ASSERT_EQ(Upload(first, second, c.list), 0) << c.records;
    const auto pages = WaypointListPages(c.list);
    std::vector<std::string> expected;
    // The erase sentence for the second page comes before any write, and only when the second
    // image is empty.
    if (second.empty()) expected.push_back("PKXFWMM,1," + std::to_string(pages[1]) + ",0,1,FF");
    for (auto& b : ChunkBodies(pages[0], first)) expected.push_back(b);
    // A full page of 93 records gets no end record; any shorter page gets one just after its last
    // record.
    if (first.size() < 93 * 44) expected.push_back(EndBody(pages[0], first.size()));
    for (auto& b : ChunkBodies(pages[1], second)) expected.push_back(b);
    if (second.size() < 93 * 44) expected.push_back(EndBody(pages[1], second.size()));
    const auto bodies = Bodies();
    EXPECT_EQ(std::vector<std::string>(bodies.begin() + sentBefore, bodies.end()), expected)
        << c.records;
  }
  // 93 records: 37 chunks of 110 bytes and one of 22 end exactly at 4092.
  EXPECT_EQ(ChunkBodies(230, Records(93)).back().substr(0, 20), "PKXFWMM,1,230,4070,2");
}

// Each case fails before anything is sent: both images empty, an empty first image, a length that
// is not a multiple of 44, or more than 93 records on one page.
TEST_F(WaypointPagesTest, ImagesThatAreNoPageOfRecordsSendNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},          {"", Records(1)},           {Records(1) + "x", ""},
      {Records(94), ""}, {Records(93), Records(94)}, {Records(2), Records(1).substr(0, 43)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Upload(c.first, c.second, WaypointList::User), -10099)
        << c.first.size() << "/" << c.second.size();
  }
  EXPECT_TRUE(port.Sent().empty());
}

TEST_F(WaypointPagesTest, TimeOutEndsTheUploadAndClearsThePortError) {
  // Three sentences are answered and the fourth is not, so the upload stops with -9997 after
  // exactly four sentences.
  silentAfter = 3;  // the fourth sentence gets no reply
  EXPECT_EQ(
      Upload(Records(120).substr(0, 93 * 44), Records(120).substr(93 * 44), WaypointList::User),
      -9997);
  EXPECT_EQ(port.Sentences().size(), 4u);
  EXPECT_EQ(port.LastError(), 0);
  // After the failure the port's error is cleared but the port stays open.
  EXPECT_TRUE(port.IsOpen());  // closing is the caller's
}

TEST_F(WaypointPagesTest, FailuresStopAtTheFirstFailingExchange) {
  // a wrong checksum
  port.AddSentenceReply("PKXFWMM,OK");
  // The first exchange gets a proper reply and the second gets one whose checksum does not match,
  // so the upload returns -10099 after two sentences.
  port.AddReply("$PKXFWMM,OK*00");
  EXPECT_EQ(Upload(Records(2), "", WaypointList::Competition), -10099);
  EXPECT_EQ(port.Sentences().size(), 2u);

  // a send error
  ScriptedPort failing;
  failing.Connect("/dev/ttyUSB0");
  // Reusing the fixture's responder keeps writes acknowledged, so the only failure is the scripted
  // send error. The upload returns -10003, clears the error, and leaves one recorded sentence.
  failing.Responder = port.Responder;
  failing.FailSendAt(30, serial_error::kTransmitFull);
  MemoryStream a(Records(2)), b;
  EXPECT_EQ(UploadWaypoints(failing, a, b, WaypointList::User, {}), -10003);
  EXPECT_EQ(failing.LastError(), 0);
  EXPECT_EQ(failing.Sentences().size(), 1u);

  // a closed port: the first send fails with "not open"
  ScriptedPort closed;
  MemoryStream c(Records(2)), d;
  // The port was never connected, so one send is attempted before the upload gives up with -9994.
  EXPECT_EQ(UploadWaypoints(closed, c, d, WaypointList::User, {}), -9994);
  EXPECT_EQ(closed.SendCalls(), 1);
}

TEST_F(WaypointPagesTest, PortAlreadyInErrorGetsNothingMore) {
  (void)port.RecvLine(3000);  // nothing queued, no responder answer yet: a time-out
  port.Responder = nullptr;
  ASSERT_EQ(port.LastError(), serial_error::kTimeout);
  const std::size_t before = port.Sent().size();
  MemoryStream a(Records(1)), b;
  EXPECT_EQ(UploadWaypoints(port, a, b, WaypointList::User, {}), -10099);
  EXPECT_EQ(port.Sent().size(), before);
}

TEST_F(WaypointPagesTest, UploadIgnoresTheAbortFlag) {
  AbortRequested = true;
  // Two records on page 230 and an empty page 231 give four sentences even with the flag set:
  // erase, one 88-byte chunk, end at 88, end at 0.
  EXPECT_EQ(Upload(Records(2), "", WaypointList::User), 0);
  EXPECT_EQ(port.Sentences().size(), 4u);
}

TEST_F(WaypointPagesTest, DownloadReadsBothPages) {
  // Without a responder, only the queued replies answer, one per page request.
  port.Responder = nullptr;
  // page1 is 93*44 + 4 = 4096 bytes, which is the full length each page request asks for.
  const std::string page1 = Records(93) + "\x00\x11\x22\x33", page2 = Records(1, 500);
  port.AddSentenceReply("PKXFRMM," + HexOf(page1));
  port.AddSentenceReply("PKXFRMM," + HexOf(page2));
  MemoryStream first("keep"), second;
  // The downloaded bytes are written from the stream's current position, so the four bytes before
  // it are kept.
  first.Seek(4);
  ASSERT_EQ(DownloadWaypoints(port, first, second, WaypointList::Competition, [this] { ++events; }),
            0);
  EXPECT_EQ(Bodies(), (std::vector<std::string>{"PKXFRMM,1,228,0,4096", "PKXFRMM,1,229,0,4096"}));
  EXPECT_EQ(first.Bytes(), "keep" + page1);
  EXPECT_EQ(second.Bytes(), page2);
  EXPECT_GE(events, 1);
}

TEST_F(WaypointPagesTest, DownloadFailures) {
  port.Responder = nullptr;
  {
    // the first page fails: the second is not requested
    port.AddReply("$PKXFRMM,FFFF*00");
    MemoryStream first, second;
    EXPECT_EQ(DownloadWaypoints(port, first, second, WaypointList::User, {}), -10099);
    EXPECT_EQ(Bodies(), (std::vector<std::string>{"PKXFRMM,1,230,0,4096"}));
    EXPECT_EQ(first.Size() + second.Size(), 0u);
  }
  {
    // a receive error on the second page: its code, the port's error cleared
    port.AddSentenceReply("PKXFRMM,FFFF");
    port.AddReceiveError(serial_error::kFrame);
    MemoryStream first, second;
    EXPECT_EQ(DownloadWaypoints(port, first, second, WaypointList::User, {}), -9999);
    EXPECT_EQ(port.LastError(), 0);
    EXPECT_EQ(first.Bytes(), "\xFF\xFF");
  }
  {
    // a reply without bytes is no valid reply; bytes that are not hex raise
    port.AddSentenceReply("PKXFRMM,");
    MemoryStream first, second;
    EXPECT_EQ(DownloadWaypoints(port, first, second, WaypointList::User, {}), -10099);
    port.AddSentenceReply("PKXFRMM,ZZ");
    EXPECT_THROW(DownloadWaypoints(port, first, second, WaypointList::User, {}), ConversionError);
  }
}

}  // namespace
}  // namespace sky
