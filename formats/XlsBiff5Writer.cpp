#include "formats/XlsBiff5Writer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "formats/XlsCodePage.h"
#include "formats/XlsOle2.h"

namespace sky {
namespace {

constexpr int kMaxRows = 16384;
constexpr int kMaxCols = 256;
constexpr std::uint16_t kCellXf = 15;  // the default cell format after the 15 style formats

class RecordWriter {
 public:
  std::string& Bytes() { return out_; }

  void Begin(std::uint16_t code) {
    start_ = out_.size();
    U16(code);
    U16(0);  // the length, set by End
  }
  void End() {
    const std::size_t length = out_.size() - start_ - 4;
    out_[start_ + 2] = static_cast<char>(length & 0xFF);
    out_[start_ + 3] = static_cast<char>(length >> 8);
  }

  void U8(std::uint8_t v) { out_ += static_cast<char>(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v & 0xFF));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
  }
  void Bytes(std::string_view bytes) { out_.append(bytes); }
  std::size_t Size() const { return out_.size(); }
  void PatchU32(std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
      out_[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (8 * k));
  }

 private:
  std::string out_;
  std::size_t start_ = 0;
};

std::string Cp1252(std::string_view text, std::size_t max) {
  std::string bytes = Utf8ToCp1252(text);
  if (bytes.size() > max) bytes.resize(max);
  return bytes;
}

// BOF of Excel 5 (build 2412 of 1993) for the workbook globals or a sheet.
void Bof(RecordWriter& w, std::uint16_t type) {
  w.Begin(0x0809);
  w.U16(0x0500);
  w.U16(type);
  w.U16(2412);
  w.U16(1993);
  w.End();
}

void Eof(RecordWriter& w) {
  w.Begin(0x000A);
  w.End();
}

void Font(RecordWriter& w, std::uint16_t weight) {
  w.Begin(0x0031);
  w.U16(200);     // height: 10 points in twentieths
  w.U16(0);       // options
  w.U16(0x7FFF);  // the window's text colour
  w.U16(weight);
  w.U16(0);  // escapement
  w.U8(0);   // underline
  w.U8(0);   // family
  w.U8(0);   // character set
  w.U8(0);
  w.U8(5);
  w.Bytes("Arial");
  w.End();
}

// An Excel 5 XF record: style formats (0 to 14) and the default cell format.
void Xf(RecordWriter& w, bool style) {
  w.Begin(0x00E0);
  w.U16(0);                        // font
  w.U16(0);                        // number format: General
  w.U16(style ? 0xFFF5 : 0x0001);  // style XF / locked cell with parent 0
  w.U16(0x0020);                   // alignment: general, bottom
  w.U32(0x000020C0);               // pattern colours
  w.U32(0);                        // borders
  w.End();
}

void Globals(RecordWriter& w, const std::string& sheetName, std::size_t& sheetOffsetAt) {
  Bof(w, 0x0005);
  w.Begin(0x0042);  // CODEPAGE
  w.U16(1252);
  w.End();
  w.Begin(0x003D);  // WINDOW1
  w.U16(0);
  w.U16(0);
  w.U16(0x3000);
  w.U16(0x2000);
  w.U16(0x0038);
  w.U16(0);    // active sheet
  w.U16(0);    // first visible tab
  w.U16(1);    // selected sheets
  w.U16(600);  // tab bar width
  w.End();
  for (int i = 0; i < 4; ++i) Font(w, 400);
  for (int i = 0; i < 15; ++i) Xf(w, true);
  Xf(w, false);
  w.Begin(0x0293);  // STYLE: the built-in Normal style on XF 0
  w.U16(0x8000);
  w.U8(0);
  w.U8(0xFF);
  w.End();
  w.Begin(0x0085);  // BOUNDSHEET
  sheetOffsetAt = w.Size();
  w.U32(0);  // the sheet's BOF, set once known
  w.U8(0);   // visible
  w.U8(0);   // worksheet
  w.U8(static_cast<std::uint8_t>(sheetName.size()));
  w.Bytes(sheetName);
  w.End();
  Eof(w);
}

}  // namespace

std::string Biff5BookStream(const XlsSheet& sheet) {
  std::vector<XlsCell> cells = sheet.cells;
  for (const XlsCell& c : cells)
    if (c.row < 0 || c.row >= kMaxRows || c.col < 0 || c.col >= kMaxCols)
      throw std::out_of_range("Excel 5 has no cell " + XlsCellName(c.row, c.col));
  std::stable_sort(cells.begin(), cells.end(), [](const XlsCell& a, const XlsCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  });

  RecordWriter w;
  std::size_t sheetOffsetAt = 0;
  Globals(w, Cp1252(sheet.name, 31), sheetOffsetAt);
  w.PatchU32(sheetOffsetAt, static_cast<std::uint32_t>(w.Size()));

  Bof(w, 0x0010);
  int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;  // last: one past the end
  if (!cells.empty()) {
    firstRow = cells.front().row;
    lastRow = cells.back().row + 1;
    firstCol = kMaxCols;
    for (const XlsCell& c : cells) {
      firstCol = std::min(firstCol, c.col);
      lastCol = std::max(lastCol, c.col + 1);
    }
  }
  w.Begin(0x0200);  // DIMENSIONS
  w.U16(static_cast<std::uint16_t>(firstRow));
  w.U16(static_cast<std::uint16_t>(lastRow));
  w.U16(static_cast<std::uint16_t>(firstCol));
  w.U16(static_cast<std::uint16_t>(lastCol));
  w.U16(0);
  w.End();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const XlsCell& c = cells[i];
    if (i + 1 < cells.size() && cells[i + 1].row == c.row && cells[i + 1].col == c.col) continue;
    switch (c.kind) {
      case XlsCell::Kind::Number:
        w.Begin(0x0203);
        break;
      case XlsCell::Kind::Text:
        w.Begin(0x0204);
        break;
      case XlsCell::Kind::Boolean:
      case XlsCell::Kind::Error:
        w.Begin(0x0205);
        break;
    }
    w.U16(static_cast<std::uint16_t>(c.row));
    w.U16(static_cast<std::uint16_t>(c.col));
    w.U16(kCellXf);
    switch (c.kind) {
      case XlsCell::Kind::Number:
        w.F64(c.number);
        break;
      case XlsCell::Kind::Text: {
        const std::string bytes = Cp1252(c.text, 255);
        w.U16(static_cast<std::uint16_t>(bytes.size()));
        w.Bytes(bytes);
        break;
      }
      case XlsCell::Kind::Boolean:
        w.U8(c.code ? 1 : 0);
        w.U8(0);
        break;
      case XlsCell::Kind::Error:
        w.U8(static_cast<std::uint8_t>(c.code));
        w.U8(1);
        break;
    }
    w.End();
  }
  w.Begin(0x023E);  // WINDOW2
  w.U16(0x06B6);    // grid lines, headers, zeros, outline symbols, selected and shown
  w.U16(0);
  w.U16(0);
  w.U32(0);
  w.End();
  Eof(w);
  return std::move(w.Bytes());
}

std::string Biff5XlsFile(const XlsSheet& sheet) {
  return MakeOle2File({{"Book", Biff5BookStream(sheet)}});
}

}  // namespace sky
