#pragma once
// Framing of the instrument's sentences: "$" body "*" checksum CR LF, the
// body being the sentence name and its comma-separated fields.
#include <string>
#include <vector>

namespace sky {

// The fields of one received sentence: element 0 is the sentence name,
// then the values in order; empty fields stay as empty strings.
using NMEADataArray = std::vector<std::string>;

// Removes everything up to and including the first "$" (without one, the
// first "!"), then cuts the text at the last "*" when one remains.
void StripSentence(std::string& text);

// Strips a copy of the text and splits it at every ","; never empty.
void SplitSentence(const std::string& text, NMEADataArray& fields);
NMEADataArray SplitSentence(const std::string& text);

// XOR of every byte of the text as two upper-case hexadecimal digits.
std::string SentenceChecksum(const std::string& text);

// True when the two characters after the last "*" are the checksum of the
// stripped text (compared case-sensitively).
bool VerifySentenceChecksum(const std::string& text);

// "$" + body + "*" + checksum + CR LF: the sentence as it goes on the wire.
std::string BuildSentence(const std::string& body);

// 1-based position of the last occurrence of needle in text, 0 when absent.
int RPos(const std::string& needle, const std::string& text);

}  // namespace sky
