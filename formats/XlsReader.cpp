/*
 * Parses the records of an Excel 5/95 or 97-2003 workbook stream into an XlsWorkbook.
 * WorkbookParser reads the globals first: the BIFF version, the code page, each worksheet's offset
 * and name from BOUNDSHEET, and the shared text table from SST. Only then does it read each wanted
 * worksheet from its offset, so LABELSST cells can index the table and Excel 5 texts can use the
 * code page. Records walks the stream one record at a time, and Pieces joins a record with its
 * CONTINUE records so a text split across them reads as one. Any malformed length ends in a
 * FileError through Damaged.
 */
#include "formats/XlsReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/ShownText.h"
#include "formats/XlsCodePage.h"
#include "formats/XlsOle2.h"

namespace sky {
namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kShrFmla = 0x04BC;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTableOp = 0x0236;

// Substream types, read from offset 2 of a BOF body.
constexpr std::uint16_t kGlobalsType = 0x0005;
constexpr std::uint16_t kWorksheetType = 0x0010;

// BOF codes of every BIFF version. Inside a worksheet any of them opens an embedded substream, and
// that substream's EOF then closes it rather than the sheet.
bool IsBof(std::uint16_t code) {
  return code == kBof || code == 0x0009 || code == 0x0209 || code == 0x0409;
}

// The three FORMULA record codes, which ReadCell treats alike.
bool IsFormula(std::uint16_t code) { return code == 0x0006 || code == 0x0206 || code == 0x0406; }

// Every structural fault ends here, so ReadXlsFile can put the file's path before the reason.
[[noreturn]] void Damaged(const std::string& what) {
  throw FileError("it is damaged (" + what + ")");
}

// Little-endian reads with no bounds check; callers first make sure, with NeedBody or a length
// test, that the bytes exist.
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

// Eight little-endian bytes taken as an IEEE double; memcpy moves the bits without aliasing a
// uint64 as a double.
double F64(std::string_view b, std::size_t at) {
  const std::uint64_t bits =
      static_cast<std::uint64_t>(U32(b, at)) | static_cast<std::uint64_t>(U32(b, at + 4)) << 32;
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The number an RK value stands for: a 30-bit integer or the upper 30 bits
// of a double, divided by 100 when bit 0 is set.
double RkValue(std::uint32_t rk) {
  double value;
  if (rk & 2) {
    // With bit 1 set, the integer is the upper 30 bits, sign-extended by the shift. For example,
    // rk 403 gives 403 >> 2 = 100, and bit 0 then makes it 1.0.
    value = static_cast<std::int32_t>(rk) >> 2;
  } else {
    // With bit 1 clear, the two flag bits are cleared and the 32 bits become the high half of the
    // double; its low 32 bits are zero.
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 1) ? value / 100 : value;
}

void NeedBody(std::string_view body, std::size_t size, const char* record) {
  if (body.size() < size) Damaged(std::string("a ") + record + " record is too short");
}

struct Record {
  std::uint16_t code = 0;
  std::string_view body;
};

// The records of the workbook stream from one position on.
class Records {
 public:
  Records(std::string_view stream, std::size_t pos) : stream_(stream), pos_(pos) {}

  // The next record; false at the end of the stream.
  bool Next(Record& record) {
    // A record is a 2-byte code, a 2-byte body length, then the body. A header or body that runs
    // past the stream throws rather than returning false.
    if (pos_ >= stream_.size()) return false;
    if (stream_.size() - pos_ < 4) Damaged("a record is cut short");
    const std::size_t length = U16(stream_, pos_ + 2);
    if (stream_.size() - pos_ - 4 < length) Damaged("a record is cut short");
    record.code = U16(stream_, pos_);
    record.body = stream_.substr(pos_ + 4, length);
    pos_ += 4 + length;
    return true;
  }

  // The code of the next record, 0xFFFF at the end of the stream.
  std::uint16_t PeekCode() const {
    // The min guards a position past the end. Fewer than 4 bytes left also reads as the end, so
    // peeks for CONTINUE or STRING stop there.
    return stream_.size() - std::min(pos_, stream_.size()) < 4 ? 0xFFFF : U16(stream_, pos_);
  }

  // The record's body followed by the bodies of the CONTINUE records after it.
  std::vector<std::string_view> WithContinues(std::string_view body) {
    // The pieces are views into the stream. Consuming the CONTINUE records here means the caller's
    // next Next sees the record after them.
    std::vector<std::string_view> pieces{body};
    Record more;
    while (PeekCode() == kContinue && Next(more)) pieces.push_back(more.body);
    return pieces;
  }

 private:
  std::string_view stream_;
  std::size_t pos_;
};

// Bytes spread over a record and its CONTINUE records. Numbers and skipped
// bytes run on across the pieces; the characters of a text that runs into
// the next piece continue after a new option byte there, which tells whether
// they are one or two bytes wide.
class Pieces {
 public:
  explicit Pieces(std::vector<std::string_view> pieces) : pieces_(std::move(pieces)) {
    for (std::string_view piece : pieces_) total_ += piece.size();
  }

  // before_ plus pos_ is the position across all pieces, so this counts down from total_.
  std::size_t Remaining() const { return total_ - before_ - pos_; }

  std::uint8_t U8() {
    std::uint8_t b;
    Take(&b, 1);
    return b;
  }
  std::uint16_t U16() {
    std::uint8_t b[2];
    Take(b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
  }
  std::uint32_t U32() {
    const std::uint32_t low = U16();
    return low | static_cast<std::uint32_t>(U16()) << 16;
  }
  // Crosses piece boundaries without reading an option byte. It moves to the next piece only while
  // bytes are still owed, so skipping exactly to a piece's end leaves pos_ there.
  void Skip(std::uint64_t n) {
    if (n > Remaining()) Damaged("a text is cut short");
    while (n > 0) {
      const std::size_t here = std::min<std::uint64_t>(n, pieces_[index_].size() - pos_);
      pos_ += here;
      n -= here;
      if (pos_ == pieces_[index_].size() && n > 0) NextPiece();
    }
  }

  // cch characters as UTF-16 code units.
  void Chars(std::size_t cch, bool wide, std::vector<std::uint16_t>& units) {
    // The reservation is capped by the bytes left, so a large count alone cannot force a large
    // allocation.
    units.reserve(std::min(cch, Remaining()));
    while (units.size() < cch) {
      // At a piece's end the text resumes in the next piece after one option byte, whose bit 0
      // sets the width anew. For example, if 5 characters are wanted and 3 one-byte ones remain
      // here, a next piece starting with 0x01 supplies the other 2 as two-byte units.
      if (index_ >= pieces_.size() || pos_ >= pieces_[index_].size()) {
        NextPiece();
        if (index_ >= pieces_.size() || pieces_[index_].empty()) Damaged("a text is cut short");
        wide = (pieces_[index_][0] & 1) != 0;
        pos_ = 1;
        continue;
      }
      const std::string_view piece = pieces_[index_];
      const std::size_t avail = wide ? (piece.size() - pos_) / 2 : piece.size() - pos_;
      const std::size_t n = std::min(avail, cch - units.size());
      for (std::size_t k = 0; k < n; ++k) {
        if (wide) {
          units.push_back(sky::U16(piece, pos_));
          pos_ += 2;
        } else {
          units.push_back(static_cast<unsigned char>(piece[pos_++]));
        }
      }
      // With wide characters and one byte left, avail is 0; moving pos_ to the end sends the next
      // turn to the next piece instead of looping here.
      if (n == 0) pos_ = piece.size();  // a stray half character before the next piece
    }
  }

 private:
  void NextPiece() {
    // Past the last piece, only pos_ is reset; Chars detects that case by checking index_.
    if (index_ < pieces_.size()) before_ += pieces_[index_++].size();
    pos_ = 0;
  }
  void Take(std::uint8_t* dst, std::size_t n) {
    // The check comes before any byte is read, so the inner loop always reaches a later piece that
    // has bytes. Unlike Chars, no option byte is expected at a boundary.
    if (n > Remaining()) Damaged("a text is cut short");
    for (std::size_t k = 0; k < n; ++k) {
      while (pos_ >= pieces_[index_].size()) NextPiece();
      dst[k] = static_cast<std::uint8_t>(pieces_[index_][pos_++]);
    }
  }

  std::vector<std::string_view> pieces_;
  std::size_t total_ = 0;
  std::size_t before_ = 0;  // the bytes of the pieces before the current one
  std::size_t index_ = 0;
  std::size_t pos_ = 0;
};

// An Excel 97-2003 text: its character count (one or two bytes), an option
// byte (bit 0: two-byte characters, bit 2: phonetic data follows, bit 3:
// formatting runs follow), the counts of those, the characters, then the
// runs and the phonetic data, which are skipped when asked.
std::string UnicodeText(Pieces& in, int countBytes, bool skipTrailing) {
  // countBytes is 1 for BIFF8 sheet names and 2 for every other text.
  const std::size_t cch = countBytes == 1 ? in.U8() : in.U16();
  const std::uint8_t options = in.U8();
  // The run and phonetic counts precede the characters, so they are read whenever their bit is
  // set, even when the data they count is left unread.
  const std::uint32_t runs = (options & 0x08) ? in.U16() : 0;
  const std::uint32_t phonetic = (options & 0x04) ? in.U32() : 0;
  std::vector<std::uint16_t> units;
  in.Chars(cch, (options & 0x01) != 0, units);
  // Each formatting run takes 4 bytes. Skipping is needed only where another text follows in the
  // same Pieces, as in SST.
  if (skipTrailing) in.Skip(4ull * runs + phonetic);
  return Utf16ToUtf8(units);
}

// An Excel 5 text: its length (one or two bytes), then its bytes.
std::string ByteText(std::string_view body, std::size_t at, int countBytes, int codePage,
                     const char* record) {
  // Both the count and the bytes are checked before slicing. For example, a 2-byte count of 3 at
  // offset 6 needs a body of 11 bytes.
  NeedBody(body, at + static_cast<std::size_t>(countBytes), record);
  const std::size_t n = countBytes == 1 ? static_cast<unsigned char>(body[at]) : U16(body, at);
  at += static_cast<std::size_t>(countBytes);
  NeedBody(body, at + n, record);
  return XlsBytesToUtf8(body.substr(at, n), codePage);
}

struct BoundSheet {
  // Where the sheet's BOF record starts in the workbook stream; ReadCells checks that a BOF is
  // really there.
  std::uint32_t offset = 0;
  std::string name;
};

class WorkbookParser {
 public:
  explicit WorkbookParser(std::string_view stream) : stream_(stream) {}

  // Every worksheet is listed, but only the first sheetsWithCells get cells. ReadGlobals must run
  // first, because ReadCells needs sheets_, sst_ and the code page.
  XlsWorkbook Parse(std::size_t sheetsWithCells) {
    ReadGlobals();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
      XlsSheet sheet;
      sheet.name = sheets_[i].name;
      if (i < sheetsWithCells) ReadCells(sheets_[i], sheet.cells);
      book_.sheets.push_back(std::move(sheet));
    }
    return std::move(book_);
  }

 private:
  int Biff() const { return book_.biffVersion; }

  // In BIFF5 the text is code-page bytes with a 2-byte length. In BIFF8 it is a Unicode text with
  // a 2-byte count, read from this record alone.
  std::string Text(std::string_view body, std::size_t at, const char* record) {
    if (Biff() == 5) return ByteText(body, at, 2, book_.codePage, record);
    NeedBody(body, at, record);
    Pieces in({body.substr(at)});
    return UnicodeText(in, 2, false);
  }

  void ReadGlobals() {
    Records records(stream_, 0);
    Record r;
    if (!records.Next(r)) throw FileError("its workbook stream is empty");
    // The older BOF codes are checked separately so that the message can name those versions.
    if (r.code == 0x0009 || r.code == 0x0209 || r.code == 0x0409)
      throw FileError("it is an Excel 2, 3 or 4 workbook, which this program does not read");
    if (r.code != kBof || r.body.size() < 4)
      throw FileError("it is no Excel workbook (its workbook stream starts with no BOF record)");
    // The BOF body holds the version at offset 0 and the substream type at offset 2.
    const std::uint16_t version = U16(r.body, 0);
    if (version == 0x0500)
      book_.biffVersion = 5;
    else if (version == 0x0600)
      book_.biffVersion = 8;
    else
      throw FileError("it is written by an Excel version this program does not read");
    if (U16(r.body, 2) != kGlobalsType)
      throw FileError("it is no workbook (its first part is no workbook globals)");
    // Each Excel 5 name is kept as raw bytes, paired with its index in sheets_, whose entry holds
    // an empty name until the loop ends.
    std::vector<std::pair<std::uint32_t, std::string>> rawNames;  // Excel 5: bytes
    // The globals end at their EOF, or at the end of the stream if no EOF comes.
    while (records.Next(r) && r.code != kEof) {
      switch (r.code) {
        case kCodePage:
          NeedBody(r.body, 2, "CODEPAGE");
          book_.codePage = U16(r.body, 0);
          break;
        case kFilePass:
          throw FileError("it is protected by a password");
        case kBoundSheet: {
          // The body holds the offset (4 bytes), two option bytes with the sheet type at body[5],
          // then the name from offset 6. Excel 5 stores a length byte at 6 and the bytes from 7.
          NeedBody(r.body, 7, "BOUNDSHEET");
          if (static_cast<unsigned char>(r.body[5]) != 0) break;  // charts, macros, modules
          BoundSheet sheet;
          sheet.offset = U32(r.body, 0);
          if (Biff() == 5) {
            const std::size_t n = static_cast<unsigned char>(r.body[6]);
            NeedBody(r.body, 7 + n, "BOUNDSHEET");
            rawNames.emplace_back(static_cast<std::uint32_t>(sheets_.size()),
                                  std::string(r.body.substr(7, n)));
          } else {
            Pieces in({r.body.substr(6)});
            sheet.name = UnicodeText(in, 1, false);
          }
          sheets_.push_back(std::move(sheet));
          break;
        }
        case kSst:
          // WithContinues consumes the CONTINUE records, so this loop resumes after them.
          ReadSst(records.WithContinues(r.body));
          break;
        default:
          break;
      }
    }
    // The code page applies to every 8-bit text, wherever its record stands.
    for (const auto& [index, bytes] : rawNames)
      sheets_[index].name = XlsBytesToUtf8(bytes, book_.codePage);
  }

  void ReadSst(std::vector<std::string_view> pieces) {
    Pieces in(std::move(pieces));
    in.Skip(4);  // the number of texts used in the workbook
    // The number of distinct texts. The loop below also stops when the bytes run out, so a count
    // larger than the data gives fewer entries, and a LABELSST pointing beyond them throws.
    const std::uint32_t count = in.U32();
    sst_.clear();
    // Each text takes at least 3 bytes (a 2-byte count and an option byte), which bounds the
    // reservation.
    sst_.reserve(std::min<std::size_t>(count, in.Remaining() / 3));
    for (std::uint32_t i = 0; i < count && in.Remaining() > 0; ++i)
      sst_.push_back(UnicodeText(in, 2, true));
  }

  void ReadCells(const BoundSheet& where, std::vector<XlsCell>& cells) {
    // The offset comes from the file, so it is checked before Records starts there.
    if (where.offset >= stream_.size())
      Damaged("the sheet " + Quoted(where.name) + " lies beyond the end of the workbook");
    Records records(stream_, where.offset);
    Record r;
    if (!records.Next(r) || !IsBof(r.code) || r.body.size() < 4 || U16(r.body, 2) != kWorksheetType)
      Damaged("the sheet " + Quoted(where.name) + " is not where the workbook says");
    int depth = 0;  // substreams embedded in the sheet (charts)
    while (records.Next(r)) {
      // A nested BOF raises depth and its EOF lowers it; only the EOF at depth 0 ends the sheet,
      // and cells are taken only at depth 0.
      if (IsBof(r.code)) {
        ++depth;
        continue;
      }
      if (r.code == kEof) {
        if (depth-- == 0) break;
        continue;
      }
      if (depth == 0) ReadCell(records, r, cells);
    }
    // By row, then by column; a later record for the same cell wins.
    std::stable_sort(cells.begin(), cells.end(), [](const XlsCell& a, const XlsCell& b) {
      return a.row != b.row ? a.row < b.row : a.col < b.col;
    });
    // The sort is stable, so duplicates stay in record order, and overwriting back() keeps the
    // last of each. For example, two NUMBER records for row 2, column 0 leave the second value.
    std::vector<XlsCell> unique;
    unique.reserve(cells.size());
    for (auto& cell : cells) {
      if (!unique.empty() && unique.back().row == cell.row && unique.back().col == cell.col)
        unique.back() = std::move(cell);
      else
        unique.push_back(std::move(cell));
    }
    cells = std::move(unique);
  }

  // Every cell record starts with the row and then the column, 2 bytes each; callers check the
  // body length first.
  static XlsCell Cell(std::string_view body, XlsCell::Kind kind) {
    XlsCell cell;
    cell.row = U16(body, 0);
    cell.col = U16(body, 2);
    cell.kind = kind;
    return cell;
  }

  void ReadCell(Records& records, const Record& r, std::vector<XlsCell>& cells) {
    const std::string_view body = r.body;
    switch (r.code) {
      case kNumber: {
        // NUMBER holds the row, the column, 2 unread bytes, and the double at offset 6: 14 bytes
        // in all.
        NeedBody(body, 14, "NUMBER");
        XlsCell cell = Cell(body, XlsCell::Kind::Number);
        cell.number = F64(body, 6);
        cells.push_back(std::move(cell));
        break;
      }
      case kRk: {
        // RK has the same layout, with a 4-byte RK value at offset 6.
        NeedBody(body, 10, "RK");
        XlsCell cell = Cell(body, XlsCell::Kind::Number);
        cell.number = RkValue(U32(body, 6));
        cells.push_back(std::move(cell));
        break;
      }
      case kMulRk: {
        NeedBody(body, 12, "MULRK");
        // MULRK holds the row, the first column, n entries of 6 bytes (2 unread bytes, then an RK)
        // and the last column in its final 2 bytes. With 2 entries the body is 18 bytes, n is 2,
        // and the last column must be first + 1.
        const std::size_t n = (body.size() - 6) / 6;
        const int first = U16(body, 2);
        if ((body.size() - 6) % 6 != 0 || U16(body, body.size() - 2) != first + n - 1)
          Damaged("a MULRK record does not match its columns");
        for (std::size_t k = 0; k < n; ++k) {
          XlsCell cell = Cell(body, XlsCell::Kind::Number);
          cell.col = first + static_cast<int>(k);
          cell.number = RkValue(U32(body, 4 + 6 * k + 2));
          cells.push_back(std::move(cell));
        }
        break;
      }
      case kLabel:
      case kRString: {
        const char* name = r.code == kLabel ? "LABEL" : "RSTRING";
        // LABEL and RSTRING hold the row, the column, 2 unread bytes, and the text at offset 6.
        // Bytes after the text are not read.
        NeedBody(body, 6, name);
        XlsCell cell = Cell(body, XlsCell::Kind::Text);
        cell.text = Text(body, 6, name);
        cells.push_back(std::move(cell));
        break;
      }
      case kLabelSst: {
        NeedBody(body, 10, "LABELSST");
        // An index into the table built from SST. If the sheet comes with no SST read, the table
        // is empty and any index throws.
        const std::uint32_t index = U32(body, 6);
        if (index >= sst_.size())
          Damaged("a cell names shared text " + std::to_string(index) + " of " +
                  std::to_string(sst_.size()));
        XlsCell cell = Cell(body, XlsCell::Kind::Text);
        cell.text = sst_[index];
        cells.push_back(std::move(cell));
        break;
      }
      case kBoolErr: {
        NeedBody(body, 8, "BOOLERR");
        // Byte 6 holds the value and byte 7 a flag; a nonzero flag makes byte 6 an error code
        // instead of a boolean.
        XlsCell cell = Cell(body, body[7] ? XlsCell::Kind::Error : XlsCell::Kind::Boolean);
        cell.code = static_cast<unsigned char>(body[6]);
        cells.push_back(std::move(cell));
        break;
      }
      default:
        // Records is passed on because a text result is held by the STRING record that follows.
        if (IsFormula(r.code)) ReadFormula(records, body, cells);
        break;
    }
  }

  // A formula's last result: a number, or (marked by 0xFFFF in its last two
  // bytes) a text held by the STRING record that follows, a boolean, an
  // error or the empty text.
  void ReadFormula(Records& records, std::string_view body, std::vector<XlsCell>& cells) {
    NeedBody(body, 14, "FORMULA");
    // Bytes 6 to 13 hold the result; unless the last two are 0xFFFF, they are a double.
    if (U16(body, 12) != 0xFFFF) {
      XlsCell cell = Cell(body, XlsCell::Kind::Number);
      cell.number = F64(body, 6);
      cells.push_back(std::move(cell));
      return;
    }
    XlsCell cell = Cell(body, XlsCell::Kind::Text);
    // With the 0xFFFF mark, body[6] selects 0 text, 1 boolean, 2 error or 3 empty text, and the
    // value of a boolean or error is in body[8]. Any other kind adds no cell.
    switch (body[6]) {
      case 0: {
        const std::uint16_t next = records.PeekCode();
        Record r;
        // A SHRFMLA, ARRAY or TABLEOP record can stand between the formula and its STRING, and is
        // passed over.
        if (next == kShrFmla || next == kArray || next == kTableOp) records.Next(r);
        if (records.PeekCode() != kString) return;  // no text to show
        records.Next(r);
        // In BIFF5 the STRING record holds a 2-byte length and code-page bytes. In BIFF8 it holds
        // a Unicode text that can run into CONTINUE records.
        if (Biff() == 5) {
          cell.text = ByteText(r.body, 0, 2, book_.codePage, "STRING");
        } else {
          Pieces in(records.WithContinues(r.body));
          cell.text = UnicodeText(in, 2, false);
        }
        break;
      }
      case 1:
      case 2:
        cell.kind = body[6] == 1 ? XlsCell::Kind::Boolean : XlsCell::Kind::Error;
        cell.code = static_cast<unsigned char>(body[8]);
        break;
      case 3:
        break;  // the empty text
      default:
        return;
    }
    cells.push_back(std::move(cell));
  }

  std::string_view stream_;
  XlsWorkbook book_;
  std::vector<BoundSheet> sheets_;
  std::vector<std::string> sst_;
};

}  // namespace

XlsWorkbook ParseXlsWorkbookStream(std::string_view stream, std::size_t sheetsWithCells) {
  return WorkbookParser(stream).Parse(sheetsWithCells);
}

XlsWorkbook ReadXlsWorkbook(std::string_view fileBytes, std::size_t sheetsWithCells) {
  // The parser keeps views into the stream, so the stream is held in this string for the whole
  // parse.
  const std::string stream = ReadXlsWorkbookStream(fileBytes);
  return ParseXlsWorkbookStream(stream, sheetsWithCells);
}

XlsWorkbook ReadXlsFile(const std::string& path, std::size_t sheetsWithCells) {
  const std::string bytes = ReadWholeFile(path);
  try {
    return ReadXlsWorkbook(bytes, sheetsWithCells);
  } catch (const FileError& e) {
    // Only FileError gets the path added; a failure in ReadWholeFile, outside the try, passes
    // unchanged.
    throw FileError("Cannot read the Excel file \"" + path + "\": " + e.what() + ".");
  }
}

}  // namespace sky
