/*
 * Frames and unframes the instrument's sentences: it strips the "$" and the checksum, splits the
 * body at commas, computes and verifies the XOR checksum, and builds the sentence as it goes on
 * the wire.
 */
#include "protocol/Sentence.h"

namespace sky {

void StripSentence(std::string& text) {
  std::size_t start = text.find('$');
  if (start == std::string::npos) start = text.find('!');
  if (start != std::string::npos) text.erase(0, start + 1);
  const std::size_t star = text.rfind('*');
  // Example: "xx$PKX,1*4A\r\n" becomes "PKX,1"; without a "$" or "!", only the cut at the star
  // applies.
  if (star != std::string::npos) text.erase(star);
}

void SplitSentence(const std::string& text, NMEADataArray& fields) {
  std::string body = text;
  StripSentence(body);
  fields.clear();
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = body.find(',', from);
    // Example: "a,,b" gives "a", "", "b", and an empty body gives one empty field.
    if (comma == std::string::npos) {
      fields.push_back(body.substr(from));
      return;
    }
    fields.push_back(body.substr(from, comma - from));
    from = comma + 1;
  }
}

NMEADataArray SplitSentence(const std::string& text) {
  NMEADataArray fields;
  SplitSentence(text, fields);
  return fields;
}

std::string SentenceChecksum(const std::string& text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  unsigned char sum = 0;
  for (const char c : text) sum ^= static_cast<unsigned char>(c);
  // Example: "AB" is 0x41 XOR 0x42 = 0x03, giving "03".
  return {kDigits[sum >> 4], kDigits[sum & 0x0F]};
}

bool VerifySentenceChecksum(const std::string& text) {
  // Without a "*" the comparison takes the text's first two characters.
  const std::size_t after_star = static_cast<std::size_t>(RPos("*", text));
  // RPos is 1-based, so its value is the index just after "*": in "$A*1F" it is 3, and given is
  // "1F".
  const std::string given = text.substr(after_star, 2);
  std::string body = text;
  StripSentence(body);
  return given == SentenceChecksum(body);
}

std::string BuildSentence(const std::string& body) {
  return "$" + body + "*" + SentenceChecksum(body) + "\r\n";
}

int RPos(const std::string& needle, const std::string& text) {
  if (needle.empty()) return 0;
  const std::size_t at = text.rfind(needle);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace sky
