// Sentence framing and the commands' reply handling on arbitrary reply text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/Errors.h"
#include "protocol/Commands.h"
#include "protocol/Sentence.h"

namespace {

// A port whose every reply is the fuzz input.
class ReplyPort : public sky::SerialPort {
 public:
  explicit ReplyPort(std::string reply) : reply_(std::move(reply)) {}
  void Connect(const std::string&) override {}
  void Close() override {}
  bool IsOpen() const override { return true; }
  void SetDeadlockTimeout(int) override {}
  void SendString(const std::string&) override {}
  std::string RecvLine(int) override { return reply_; }
  void Purge() override {}
  void Flush() override {}
  int LastError() const override { return 0; }
  void ResetLastError() override {}
  int LastSystemError() const override { return 0; }

 private:
  std::string reply_;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// Checks that stripping a sentence and splitting it agree: the fields joined again with commas
// must give the stripped text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::string stripped = text;
  sky::StripSentence(stripped);
  Check(stripped.size() <= text.size());
  const sky::NMEADataArray fields = sky::SplitSentence(text);
  Check(!fields.empty());
  std::string joined = fields[0];
  for (std::size_t i = 1; i < fields.size(); ++i) joined += "," + fields[i];
  Check(joined == stripped);
  Check(sky::SentenceChecksum(text).size() == 2);
  const bool verified = sky::VerifySentenceChecksum(text);
  Check(sky::RPos("*", text) <= static_cast<int>(text.size()));

  ReplyPort port(text);
  std::string model, firmware, serial, pilot, reply;
  bool found = false;
  const int identified = sky::GetVersionId(port, model, firmware, serial, pilot, found);
  // GetVersionId succeeds only on a line whose checksum verifies, with at least five fields and a
  // non-empty field 1; found starts false here and is set only on success.
  Check(identified == 0 ? (verified && found && model.size() == 13) : !found);
  // ReadMemory clears reply first and fills it only on success, so a zero result and a non-empty
  // reply must go together.
  Check((sky::ReadMemory(port, 1, 201, 0, 4096, reply, {}) == 0) == !reply.empty());
  try {
    int count = -1;
    sky::MemoryStream list;
    // A malformed count or hex field throws ConversionError, which is caught; otherwise the stream
    // is written only on success and must then hold count entries of 14 bytes.
    if (sky::GetFlightList(port, count, list, {}) == 0)
      Check(count >= 0 && list.Size() >= static_cast<std::size_t>(count) * 14);
    else
      Check(list.Size() == 0);
  } catch (const sky::ConversionError&) {
  }
  try {
    sky::MemoryStream flight;
    // Start block 255 and end block 1 wrap through the ring, so this reads blocks 255, 0 and 1
    // with three exchanges.
    sky::ReadFlightBlocks(port, flight, 255, 0, 1, 4095, {});
  } catch (const sky::ConversionError&) {
  }
  return 0;
}
