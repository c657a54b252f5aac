#pragma once
// Texts of Excel workbooks to and from UTF-8. Excel 5 and 95 store 8-bit
// texts in the code page that the workbook's CODEPAGE record names; Excel
// 97-2003 stores UTF-16 code units, one byte each when all of a text's units
// are below 256.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sky {

// Code pages whose 8-bit texts are converted in full: 1252 and 32769
// (Windows Latin 1), 10000 and 32768 (Mac Roman), 28591 (ISO 8859-1), 367
// (ASCII).
bool XlsCodePageKnown(int codePage);

// The 8-bit text in UTF-8. ASCII bytes are kept as they are in every code
// page; a byte that the code page does not define, and every byte above 127
// in a code page that is not known (or when the workbook names none),
// becomes U+FFFD (the replacement character), so the result is always valid
// UTF-8 and never a guess.
std::string XlsBytesToUtf8(std::string_view bytes, int codePage);

// UTF-16 code units in UTF-8; a surrogate that is not part of a pair becomes
// U+FFFD.
std::string Utf16ToUtf8(const std::vector<std::uint16_t>& units);

// UTF-8 text in Windows Latin 1 (code page 1252) for writing. A character
// that code page lacks, and every byte of an invalid UTF-8 sequence, becomes
// "?".
std::string Utf8ToCp1252(std::string_view text);

}  // namespace sky
