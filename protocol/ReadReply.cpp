/*
 * Checks and decodes the data field of a memory read reply, turning each failure into a reason
 * text instead of an exception.
 */
#include "protocol/ReadReply.h"

#include "data/Errors.h"
#include "data/MemoryStream.h"
#include "protocol/HexText.h"
#include "protocol/Sentence.h"

namespace sky {

std::string ReadReplyBytes(const std::string& reply, std::size_t length, std::string& why) {
  const NMEADataArray fields = SplitSentence(reply);
  if (fields.size() < 2 || fields[1].empty()) {
    why = "the instrument's reply holds no data";
    return {};
  }
  MemoryStream read;
  try {
    HexToStream(fields[1], read);
  } catch (const ConversionError& e) {
    why = std::string("the instrument's reply is not hexadecimal text (") + e.what() + ")";
    return {};
  }
  // Example: 1446 hex characters decode to 723 bytes, which is rejected when 1446 bytes were asked
  // for.
  if (read.Size() != length) {
    why = "the instrument sent " + std::to_string(read.Size()) + " bytes instead of " +
          std::to_string(length);
    return {};
  }
  return read.Bytes();
}

}  // namespace sky
