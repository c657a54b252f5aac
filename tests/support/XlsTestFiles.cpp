/*
 * Assembles BIFF workbook streams from little-endian pieces and renders cell listings for
 * comparison. Le16, Le32 and LeF64 write integers and doubles low byte first. BiffRecord wraps a
 * body with its code and length. BiffWorkbookStream joins a globals part, one BOUNDSHEET per sheet
 * and the sheet parts, with each BOUNDSHEET offset pointing at its sheet's BOF. XlrdListing runs a
 * Python script on a file, and CellsListing prints our reader's workbook as lines with hex bytes,
 * so the two texts can be compared.
 */
#include "tests/support/XlsTestFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/RunTool.h"

namespace sky::test {
namespace {

// An empty string shows as "-", so the field is never blank.
std::string Hex(const std::string& bytes) {
  if (bytes.empty()) return "-";
  std::string out;
  char pair[3];
  for (unsigned char b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    out += pair;
  }
  return out;
}

}  // namespace

std::string Le16(unsigned v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Low half first: 0x12345678 gives 78 56 34 12.
std::string Le32(std::uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

std::string LeF64(double v) {
  std::uint64_t bits;
  // The double's raw bits, low word first, so a little-endian reader gets the exact value back.
  std::memcpy(&bits, &v, sizeof bits);
  return Le32(static_cast<std::uint32_t>(bits)) + Le32(static_cast<std::uint32_t>(bits >> 32));
}

std::string BiffRecord(std::uint16_t code, const std::string& body) {
  return Le16(code) + Le16(static_cast<unsigned>(body.size())) + body;
}

std::string CellHead(int row, int col) {
  return Le16(static_cast<unsigned>(row)) + Le16(static_cast<unsigned>(col)) + Le16(0);
}

std::string Biff8Text(const std::u16string& text, int countBytes) {
  bool wide = false;
  // One unit above 0xFF makes the whole text two bytes a unit, with option byte 1.
  for (char16_t u : text) wide = wide || u > 0xFF;
  std::string out = countBytes == 1 ? std::string(1, static_cast<char>(text.size()))
                                    : Le16(static_cast<unsigned>(text.size()));
  out += static_cast<char>(wide ? 1 : 0);
  for (char16_t u : text) out += wide ? Le16(u) : std::string(1, static_cast<char>(u));
  return out;
}

std::string BiffWorkbookStream(int biffVersion, const std::string& globals,
                               const std::vector<BiffSheetPart>& sheets) {
  // BIFF8 BOFs carry version 0x0600 and eight more bytes; any other version is written as BIFF5,
  // 0x0500.
  const unsigned version = biffVersion == 8 ? 0x0600 : 0x0500;
  const auto bof = [&](unsigned type) {
    return BiffRecord(0x0809, Le16(version) + Le16(type) + Le16(2412) + Le16(1993) +
                                  (biffVersion == 8 ? Le32(0) + Le32(0x0600) : std::string()));
  };
  const std::string eof = BiffRecord(0x000A, "");
  std::vector<std::string> names;
  for (const BiffSheetPart& s : sheets)
    names.push_back(biffVersion == 8 ? Biff8Text(s.name16, 1)
                                     : std::string(1, static_cast<char>(s.name.size())) + s.name);
  // The first sheet starts after the globals BOF, the globals, every BOUNDSHEET and the globals
  // EOF. A BOUNDSHEET is a 4-byte header plus a 4-byte offset, two type bytes and the name, hence
  // 4 + 6.
  std::size_t offset = bof(5).size() + globals.size() + eof.size();
  for (const std::string& n : names) offset += 4 + 6 + n.size();
  std::string head = bof(5) + globals;
  std::string parts;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    // Here parts still holds only the earlier sheets, so offset + parts.size() is where this
    // sheet's BOF will land.
    head += BiffRecord(0x0085, Le32(static_cast<std::uint32_t>(offset + parts.size())) +
                                   std::string(1, '\0') +
                                   std::string(1, static_cast<char>(sheets[i].type)) + names[i]);
    parts += bof(sheets[i].bofType) + sheets[i].records + eof;
  }
  return head + eof + parts;
}

std::string XlrdListing(const std::string& path, const std::string& workDir) {
  const std::string out = workDir + "/xlrd.txt";
  // The output file is read back whatever the exit status; on failure its text follows the "xlrd
  // failed: " prefix.
  const int status = RunTool(
      {"/usr/bin/python3", std::string(SKYBENCH_SOURCE_DIR) + "/tests/support/xls_cells.py", path},
      out);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return status == 0 ? text.str() : "xlrd failed: " + text.str();
}

std::string CellsListing(const XlsWorkbook& book) {
  std::string out =
      "book " + std::to_string(book.biffVersion) + " " + std::to_string(book.codePage) + "\n";
  for (const XlsSheet& sheet : book.sheets) {
    out += "sheet " + Hex(sheet.name) + "\n";
    for (const XlsCell& c : sheet.cells) {
      out += "cell " + std::to_string(c.row) + " " + std::to_string(c.col) + " ";
      switch (c.kind) {
        case XlsCell::Kind::Number: {
          // The number is listed by its eight bytes in memory, so the comparison is bit for bit
          // rather than by printed decimals.
          std::string bytes(8, '\0');
          std::memcpy(bytes.data(), &c.number, 8);
          out += "n " + Hex(bytes);
          break;
        }
        case XlsCell::Kind::Text:
          out += "t " + Hex(c.text);
          break;
        case XlsCell::Kind::Boolean:
          out += "b " + std::to_string(c.code);
          break;
        case XlsCell::Kind::Error:
          out += "e " + std::to_string(c.code);
          break;
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace sky::test
