// Upload and download of a route slot, sentence by sentence, on a scripted port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Errors.h"
#include "protocol/RoutePages.h"
#include "protocol/Sentence.h"
#include "tests/support/ScriptedPort.h"
#include "tests/support/WaypointBytes.h"

namespace sky {
namespace {

using test::HexOf;
using test::ReplyLine;
using test::ScriptedPort;

// An image of a header and `points` records (their bytes do not matter to the transfer).
std::string Image(int points) {
  std::string bytes = std::string(1, static_cast<char>(points)) + "ROUTE NAME      ";
  for (int i = 0; i < points; ++i)
    bytes += test::RoutePointBytes({"P" + std::to_string(i), 45 + i * 0.01, 7, i, 32, "", 400, 100},
                                   {'E', 12, 30, 3, 10});
  return bytes;
}

std::string WriteBody(int page, std::size_t offset, const std::string& bytes) {
  return "PKXFWMM,1," + std::to_string(page) + "," + std::to_string(offset) + "," +
         std::to_string(bytes.size()) + "," + HexOf(bytes);
}

class RoutePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AbortRequested = false;
    port.Connect("/dev/ttyUSB0");
    port.AcknowledgeWrites(&silentAfter);
  }
  void TearDown() override { AbortRequested = false; }

  std::vector<std::string> Bodies() const { return port.SentenceBodies(); }

  int Upload(const std::string& image, int page) {
    MemoryStream stream(image);
    stream.Seek(image.size());  // the upload sends from the first byte whatever the position
    return UploadRoutePage(port, stream, static_cast<std::uint16_t>(page), [this] { ++events; });
  }

  ScriptedPort port;
  int silentAfter = -1;
  int events = 0;
};

TEST_F(RoutePagesTest, SlotPages) {
  EXPECT_EQ(RouteSlotPage(0), 214);
  EXPECT_EQ(RouteSlotPage(11), 225);
  EXPECT_EQ(RouteSlotPage(-1), -1);
  EXPECT_EQ(RouteSlotPage(12), -1);
}

TEST_F(RoutePagesTest, ChunksOfEveryImageSize) {
  const std::string erased(44, '\xFF');
  struct Case {
    std::string image;
    std::vector<std::string> bodies;
  };
  const std::string five = Image(5), full = Image(92);
  std::string twenty = Image(4) + std::string(27, 'x');  // exactly 220 bytes
  ASSERT_EQ(five.size(), 237u);
  ASSERT_EQ(twenty.size(), 220u);
  const std::vector<Case> cases = {
      // no point: one chunk of 17 bytes, then the route ends
      {Image(0), {WriteBody(225, 0, Image(0)), WriteBody(225, 17, erased)}},
      // 5 points: 110 + 110 + 17 bytes
      {five,
       {WriteBody(225, 0, five.substr(0, 110)), WriteBody(225, 110, five.substr(110, 110)),
        WriteBody(225, 220, five.substr(220)), WriteBody(225, 237, erased)}},
      // exactly 220 bytes: two chunks of 110
      {twenty,
       {WriteBody(225, 0, twenty.substr(0, 110)), WriteBody(225, 110, twenty.substr(110)),
        WriteBody(225, 220, erased)}},
  };
  for (const Case& c : cases) {
    port.Connect("/dev/ttyUSB0");
    const std::size_t before = port.Sentences().size();
    ASSERT_EQ(Upload(c.image, 225), 0) << c.image.size();
    const auto bodies = Bodies();
    EXPECT_EQ(std::vector<std::string>(bodies.begin() + before, bodies.end()), c.bodies)
        << c.image.size();
  }
  // 92 points (4065 bytes): 36 chunks of 110 and one of 105; no room for an end record.
  const std::size_t before = port.Sentences().size();
  ASSERT_EQ(full.size(), 4065u);
  ASSERT_EQ(Upload(full, 214), 0);
  const auto bodies = Bodies();
  ASSERT_EQ(bodies.size() - before, 37u);
  for (std::size_t i = 0; i < 37; ++i)
    EXPECT_EQ(bodies[before + i], WriteBody(214, 110 * i, full.substr(110 * i, 110)));
  EXPECT_EQ(events, 4);
  // One character per send.
  EXPECT_EQ(port.SendCalls(), static_cast<int>(port.Sent().size()));
}

TEST_F(RoutePagesTest, ImagesAndPagesThatAreRefusedSendNothing) {
  const std::pair<std::string, int> cases[] = {
      {"", 214},
      {Image(0).substr(0, 16), 214},
      {Image(92) + std::string(32, '\xFF'), 214},  // 4097 bytes
      {Image(1), 213},
      {Image(1), 226},
      {Image(1), 230},
  };
  for (const auto& [image, page] : cases)
    EXPECT_EQ(Upload(image, page), -10099) << image.size() << " on " << page;
  EXPECT_TRUE(port.Sent().empty());
  // A whole page of bytes is written.
  EXPECT_EQ(Upload(Image(92) + std::string(31, '\xFF'), 214), 0);
}

TEST_F(RoutePagesTest, TimeOutOnTheSecondChunk) {
  silentAfter = 1;
  EXPECT_EQ(Upload(Image(5), 220), -9997);
  EXPECT_EQ(port.Sentences().size(), 2u);
  EXPECT_EQ(port.LastError(), 0);
  EXPECT_TRUE(port.IsOpen());
}

TEST_F(RoutePagesTest, FailuresStopAtTheFirstFailingExchange) {
  // A wrong checksum.
  port.AddSentenceReply("PKXFWMM,OK");
  port.AddReply("$PKXFWMM,OK*00");
  EXPECT_EQ(Upload(Image(5), 214), -10099);
  EXPECT_EQ(port.Sentences().size(), 2u);

  // A port already in error gets nothing.
  ScriptedPort failed;
  failed.Connect("/dev/ttyUSB0");
  (void)failed.RecvLine(3000);
  ASSERT_EQ(failed.LastError(), serial_error::kTimeout);
  MemoryStream image(Image(2));
  EXPECT_EQ(UploadRoutePage(failed, image, 214, {}), -10099);
  EXPECT_TRUE(failed.Sent().empty());

  // The abort flag is not a route transfer's business.
  AbortRequested = true;
  port.Connect("/dev/ttyUSB0");
  const std::size_t before = port.Sentences().size();
  EXPECT_EQ(Upload(Image(2), 214), 0);
  EXPECT_EQ(port.Sentences().size() - before, 2u);
}

TEST_F(RoutePagesTest, Download) {
  port.Responder = nullptr;
  const std::string page = Image(3) + std::string(4096 - Image(3).size(), '\xFF');
  port.AddSentenceReply("PKXFRMM," + HexOf(page));
  MemoryStream stream("kept");
  stream.Seek(4);
  ASSERT_EQ(DownloadRoutePage(port, stream, 225, [this] { ++events; }), 0);
  EXPECT_EQ(Bodies(), (std::vector<std::string>{"PKXFRMM,1,225,0,4096"}));
  EXPECT_EQ(stream.Bytes(), "kept" + page);
  EXPECT_EQ(events, 1);
}

TEST_F(RoutePagesTest, DownloadFailures) {
  port.Responder = nullptr;
  struct Case {
    const char* what;
    std::string reply;
    int error;  // a receive error instead of the reply
    int result;
  } const cases[] = {
      {"wrong checksum", "$PKXFRMM,FFFF*00", 0, -10099},
      {"no field 1", ReplyLine("PKXFRMM"), 0, -10099},
      {"an empty field 1", ReplyLine("PKXFRMM,"), 0, -10099},
      {"a time-out", "", serial_error::kTimeout, -9997},
  };
  for (const Case& c : cases) {
    if (c.error != 0)
      port.AddReceiveError(c.error);
    else
      port.AddReply(c.reply);
    MemoryStream stream;
    EXPECT_EQ(DownloadRoutePage(port, stream, 214, {}), c.result) << c.what;
    EXPECT_EQ(stream.Size(), 0u) << c.what;
    EXPECT_EQ(port.LastError(), 0) << c.what;
  }
  port.AddSentenceReply("PKXFRMM,FFZZ");
  MemoryStream stream;
  EXPECT_THROW(DownloadRoutePage(port, stream, 214, {}), ConversionError);
  // A page that is no route page is not read.
  const std::size_t sent = port.Sent().size();
  EXPECT_EQ(DownloadRoutePage(port, stream, 228, {}), -10099);
  EXPECT_EQ(port.Sent().size(), sent);
}

}  // namespace
}  // namespace sky
