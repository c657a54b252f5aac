/*
 * Converts workbook text between UTF-8 and the encodings Excel stores. 8-bit code pages go through
 * 128-entry tables of their upper halves, and UTF-16 units are joined at surrogate pairs. UTF-8
 * goes back to code page 1252 by searching that page's table. NextUtf8 decodes one character and
 * AppendUtf8 encodes one. Each converter works in a single pass and never throws: what it cannot
 * map becomes U+FFFD when reading, or '?' when writing.
 */
#include "formats/XlsCodePage.h"

#include <array>

namespace sky {
namespace {

// Marks the undefined bytes in the tables and is also the replacement character written for them.
constexpr char16_t kNone = 0xFFFD;

// Bytes 0x80 to 0xFF of Windows code page 1252; five bytes are undefined.
constexpr std::array<char16_t, 128> kCp1252 = {
    0x20AC, kNone,  0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, kNone,  0x017D, kNone,  kNone,  0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kNone,  0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF};

// Bytes 0x80 to 0xFF of Mac Roman (with the euro sign at 0xDB).
constexpr std::array<char16_t, 128> kMacRoman = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

void AppendUtf8(std::string& out, char32_t c) {
  // Example: U+00E9 takes two bytes, 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The table of a code page's upper half; nullptr for ISO 8859-1, whose bytes
// are their own code points.
const std::array<char16_t, 128>* UpperHalf(int codePage) {
  switch (codePage) {
    case 1252:
    // 32769 and 32768 use the same tables as 1252 and 10000.
    case 32769:
      return &kCp1252;
    case 10000:
    case 32768:
      return &kMacRoman;
    default:
      return nullptr;
  }
}

// The next character of UTF-8 text at i, advancing i; 0xFFFFFFFF for an
// invalid sequence (one byte is consumed then).
char32_t NextUtf8(std::string_view s, std::size_t& i) {
  // Precondition: i < s.size().
  const auto b = static_cast<unsigned char>(s[i]);
  const char32_t bad = 0xFFFFFFFF;
  int extra = 0;
  char32_t c = 0;
  if (b < 0x80) {
    ++i;
    return b;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
  } else {
    ++i;
    return bad;
  }
  // The sequence needs extra + 1 bytes from i; a three-byte lead with only two bytes left gives 2
  // <= 2 and is refused.
  if (s.size() - i <= static_cast<std::size_t>(extra)) {
    ++i;
    return bad;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((n & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the next byte is tried as a fresh start.
      ++i;
      return bad;
    }
    c = (c << 6) | (n & 0x3F);
  }
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms such as C0 80 (which decodes to 0, below 0x80), values past U+10FFFF,
  // and surrogate code points.
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return bad;
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

}  // namespace

bool XlsCodePageKnown(int codePage) {
  return UpperHalf(codePage) != nullptr || codePage == 28591 || codePage == 367;
}

std::string XlsBytesToUtf8(std::string_view bytes, int codePage) {
  const auto* upper = UpperHalf(codePage);
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // Example: in 28591 byte 0xE9 becomes U+00E9, while in 367 or an unknown page it becomes
    // U+FFFD.
    if (b < 0x80)
      out += ch;
    else if (upper)
      AppendUtf8(out, (*upper)[b - 0x80]);
    else if (codePage == 28591)
      AppendUtf8(out, b);
    else
      AppendUtf8(out, kNone);
  }
  return out;
}

std::string Utf16ToUtf8(const std::vector<std::uint16_t>& units) {
  std::string out;
  // Reserved for the all-ASCII case; longer output grows as needed.
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kNone);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8(text, i);
    // The invalid marker 0xFFFFFFFF matches no 16-bit table entry, so it falls through the search
    // and becomes '?'.
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    char byte = '?';
    // Linear search of the 128 entries; a match gives byte 0x80 plus its index. Undefined entries
    // are skipped, so U+FFFD itself yields '?'.
    for (std::size_t k = 0; k < kCp1252.size(); ++k)
      if (kCp1252[k] != kNone && kCp1252[k] == c) byte = static_cast<char>(0x80 + k);
    out += byte;
  }
  return out;
}

}  // namespace sky
