// The Excel reader: workbooks from other programs and workbooks put together
// record by record here, each compared with what python3-xlrd reads in them;
// then the damaged and refused ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/XlsCodePage.h"
#include "formats/XlsOle2.h"
#include "formats/XlsReader.h"
#include "tests/support/RealFiles.h"
#include "tests/support/VyrSim.h"
#include "tests/support/XlsTestFiles.h"

namespace sky {
namespace {

using test::Biff8Text;
using test::BiffRecord;
using test::BiffSheetPart;
using test::BiffWorkbookStream;
using test::CellHead;
using test::Le16;
using test::Le32;
using test::LeF64;

// The first test expects this to be an Excel 5 workbook in code page 10000 with a single sheet
// named "SheetJS" that holds cells. Its checks run only after SKYBENCH_REQUIRE_REAL_FILES has let
// them through.
const std::string kRealXls = std::string(SKYBENCH_TESTDATA_DIR) + "/xls/biff5_write.xls";
// An Excel 97 workbook that Debian's python3-xlrd ships as an example.
const std::string kXlrdExample = "/usr/share/doc/python3-xlrd/examples/namesdemo.xls";
// The message for the ASSERT_TRUE in ReadsAnExcel97WorkbookAsXlrdDoes. That assertion fails the
// test, rather than skipping it, when FileExists finds no example workbook.
const char* const kNoExample =
    "python3-xlrd's example workbook is missing (tools/install-deps.sh installs python3-xlrd)";

// Writes each UTF-16 code unit as two little-endian bytes, with no count and no width byte. For
// example u"\U0001F600" is two code units and so four bytes, and the shared-text counts below
// count it as 2 characters.
std::string Utf16Le(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += Le16(u);
  return out;
}

// Writes the cell head (row and column) followed by the value as an 8-byte little-endian double.
std::string Number(int row, int col, double v) {
  return BiffRecord(0x0203, CellHead(row, col) + LeF64(v));
}
// Writes the cell head followed by one 32-bit RK value, either made by RkInt or written out by
// hand.
std::string Rk(int row, int col, std::uint32_t rk) {
  return BiffRecord(0x027E, CellHead(row, col) + Le32(rk));
}
// The Excel 5 layout: a 16-bit byte count, then the raw bytes in the workbook's code page. There
// is no width byte, unlike the '\0' or '\1' that the Excel 97 texts in this file carry.
std::string Label5(int row, int col, const std::string& bytes) {
  return BiffRecord(0x0204, CellHead(row, col) + Le16(static_cast<unsigned>(bytes.size())) + bytes);
}
// Writes one value byte, then one byte that is 1 for an error code and 0 for a boolean. For
// example BoolErr(4, 2, 0x07, true) stores error code 7, which XlsCellShown shows as "#DIV/0!".
std::string BoolErr(int row, int col, int value, bool error) {
  return BiffRecord(0x0205, CellHead(row, col) + std::string(1, static_cast<char>(value)) +
                                std::string(1, error ? '\1' : '\0'));
}
// A FORMULA record with its 8 result bytes and no tokens.
std::string Formula(int row, int col, const std::string& result) {
  // The three zero fields after the result leave the formula with no tokens, so the reader has
  // only the 8 result bytes to go on.
  return BiffRecord(0x0006, CellHead(row, col) + result + Le16(0) + Le32(0) + Le16(0));
}
// Byte 0 holds the kind and byte 2 the value, and the 8 bytes end in two 0xFF bytes. In these
// streams, kind 0 is always followed by a 0x0207 record that carries the text, as at (5,1). Kind 3
// is expected to read as the empty text at (5,4).
std::string SpecialResult(int kind, int value) {
  return std::string{static_cast<char>(kind), 0, static_cast<char>(value), 0, 0, 0} + "\xFF\xFF";
}
// The body is the row and first column, then a 16-bit zero and the 32-bit RK for each value, then
// the last column, which is first + count - 1. For example Mulrk(3, 1, {a, b, c}) fills columns 1
// to 3 and ends with 3.
std::string Mulrk(int row, int first, const std::vector<std::uint32_t>& rks) {
  std::string body = Le16(static_cast<unsigned>(row)) + Le16(static_cast<unsigned>(first));
  for (std::uint32_t rk : rks) body += Le16(0) + Le32(rk);
  return BiffRecord(0x00BD, body + Le16(static_cast<unsigned>(first + rks.size() - 1)));
}
// Shifts v left by 2 and sets bit 1 to mark an integer. For example RkInt(123) is 494 and reads
// back as 123. Setting bit 0 as well divides by 100: RkInt(-1234) | 1 is expected as -12.34.
std::uint32_t RkInt(int v) { return static_cast<std::uint32_t>(v) << 2 | 2; }

// An Excel 97 workbook with every kind of cell record and a shared-text
// table whose texts run over four CONTINUE records in every way they may.
std::string Biff8Stream() {
  // The second count, 7, matches the seven texts, which the cells of row 0 name as indices 0 to 6.
  // "split-" declares 8 characters: 6 fit here at one byte each, and the next record's leading
  // '\1' makes its δε two bytes each. The 2 formatting runs take 4 bytes each and split 4/4 across
  // records. The 6 phonetic bytes split 3/3.
  const std::string sst =
      BiffRecord(0x00FC, Le32(20) + Le32(7) + Le16(5) + '\0' + "plain" + Le16(3) + '\1' +
                             Utf16Le(u"\u03B1\u03B2\u03B3") + Le16(8) + '\0' + "split-") +
      // the rest of "split-" in two-byte characters, then a text with two
      // formatting runs cut between them
      BiffRecord(0x003C, '\1' + Utf16Le(u"\u03B4\u03B5") + Le16(4) + '\x08' + Le16(2) + "rich" +
                             Le16(0) + Le16(1)) +
      // the second run, then a text with phonetic data cut in the middle
      BiffRecord(0x003C, Le16(2) + Le16(0) + Le16(2) + '\x04' + Le32(6) + "ph" + "abc") +
      // the rest of the phonetic data, then a text ending with the record
      BiffRecord(0x003C, "def" + Le16(2) + '\1' + Utf16Le(u"\U0001F600")) +
      BiffRecord(0x003C, Le16(5) + '\0' + "after");
  // The 0x0042 record is the one Biff5Stream writes with its code page argument; here it holds
  // 1200 and comes before the shared-text table.
  const std::string globals = BiffRecord(0x0042, Le16(1200)) + sst;

  std::string cells;
  // Cell (0, c) names shared text c. So (0,2) is the third text, "split-δε", and (0,6) is "after",
  // which starts at the top of the last CONTINUE record.
  for (int c = 0; c < 7; ++c) cells += BiffRecord(0x00FD, CellHead(0, c) + Le32(c));
  cells += BiffRecord(0x0204, CellHead(1, 0) + Biff8Text(u"label"));
  cells += BiffRecord(0x0204, CellHead(1, 1) + Biff8Text(u"\u03A9mega"));
  cells += BiffRecord(0x00D6, CellHead(1, 2) + Biff8Text(u"rs") + Le16(1) + Le16(0) + Le16(1));
  // The expected readings are (2,1) = 123, (2,2) = -12.34, (2,3) = 1.5 and (2,4) = 1. The last is
  // the hand-written value with bit 0 set, which divides it by 100.
  cells += Number(2, 0, 3.25) + Rk(2, 1, RkInt(123)) + Rk(2, 2, RkInt(-1234) | 1) +
           Rk(2, 3, 0x3FF80000) + Rk(2, 4, 0x40590000 | 1);
  // The MULRK covers columns 1 to 3 of row 3, and (3,2) and (3,3) are expected as 8.5 and -2.
  cells += Mulrk(3, 1, {RkInt(7), 0x40210000, RkInt(-2)});
  cells += BoolErr(4, 0, 1, false) + BoolErr(4, 1, 0, false) + BoolErr(4, 2, 0x07, true) +
           BoolErr(4, 3, 0x2A, true);
  cells += Formula(5, 0, LeF64(42.5));
  // The 0x0207 record declares 14 characters. 8 of them, "formula ", sit at one byte each. The
  // CONTINUE's '\1' makes the other 6, "text☺!", two bytes each, so (5,1) reads as "formula
  // text☺!".
  cells += Formula(5, 1, SpecialResult(0, 0)) + BiffRecord(0x0207, Le16(14) + '\0' + "formula ") +
           BiffRecord(0x003C, '\1' + Utf16Le(u"text\u263A!"));
  // Formula results of kinds 1, 2 and 3. Only (5,4), the kind 3 result, is also checked below, as
  // the empty text.
  cells += Formula(5, 2, SpecialResult(1, 1)) + Formula(5, 3, SpecialResult(2, 0x1D)) +
           Formula(5, 4, SpecialResult(3, 0));
  // The 0x04BC record stands between the formula at (5,5) and its text record, yet (5,5) is still
  // expected to read "shared".
  cells += Formula(5, 5, SpecialResult(0, 0)) +
           BiffRecord(0x04BC, Le16(5) + Le16(5) + "\x05\x05" + '\0' + '\1' + Le16(0)) +
           BiffRecord(0x0207, Le16(6) + '\0' + "shared");
  // A chart inside the sheet: its records are no cells of the sheet.
  cells += BiffRecord(0x0809, Le16(0x0600) + Le16(0x20) + Le16(0) + Le16(0) + Le32(0) + Le32(0)) +
           Number(6, 0, 99) + BiffRecord(0x000A, "");
  // The same cell twice: the later record wins.
  cells += Number(7, 0, 1) + BiffRecord(0x0204, CellHead(7, 0) + Biff8Text(u"later"));
  // Rows out of order.
  cells += Number(9, 1, 2) + Number(8, 5, 3);

  // The chart part sits between the two sheets but is not expected among the workbook's sheets:
  // the test finds 2 sheets, the second named "Zwölf Σ".
  BiffSheetPart sheet1;
  sheet1.name16 = u"Cells";
  sheet1.records = cells;
  BiffSheetPart chart;
  chart.name16 = u"Chart";
  chart.type = 2;
  chart.bofType = 0x20;
  BiffSheetPart sheet2;
  sheet2.name16 = u"Zw\u00F6lf \u03A3";
  sheet2.records = Rk(0, 0, RkInt(12)) + BiffRecord(0x0204, CellHead(0, 1) + Biff8Text(u"zw"));
  // Writes an Excel 97 (version 8) stream made of the globals followed by the three parts in this
  // order.
  return BiffWorkbookStream(8, globals, {sheet1, chart, sheet2});
}

// An Excel 5 workbook in a code page: every kind of cell record and texts
// with the given bytes.
std::string Biff5Stream(int codePage, const std::string& sheetName, const std::string& highText) {
  // (0,0) carries the code-page bytes under test and (0,1) plain ASCII, so only the former depends
  // on the conversion.
  std::string cells = Label5(0, 0, highText) + Label5(0, 1, "ascii");
  cells += BiffRecord(0x00D6, CellHead(1, 0) + Le16(3) + "abc" + '\1' + std::string(2, '\0'));
  // The formula's text result is the first three bytes of highText plus "!". In Excel 5 the 0x0207
  // body is a 16-bit length and raw bytes, with no width byte.
  const std::string result = highText.substr(0, 3) + "!";
  cells += Formula(2, 0, SpecialResult(0, 0)) +
           BiffRecord(0x0207, Le16(static_cast<unsigned>(result.size())) + result);
  cells += Formula(2, 1, LeF64(-7.5)) + Formula(2, 2, SpecialResult(1, 0));
  // -536870912 is -2^29; shifted left by 2 it gives 0x80000000, the lowest integer that the 30
  // bits of an RK hold. 1e300 goes in as a full double.
  cells += Number(3, 0, 1e300) + Rk(3, 1, RkInt(-536870912)) + Mulrk(4, 2, {RkInt(1), RkInt(2)});
  cells += BoolErr(5, 0, 1, false) + BoolErr(5, 1, 0x17, true);
  BiffSheetPart sheet;
  sheet.name = sheetName;
  sheet.records = cells;
  // A negative codePage leaves out the 0x0042 record entirely. BytesNoCodePageDefinesAreMarked
  // uses this as the "no CODEPAGE record" case and expects book.codePage to be -1.
  const std::string globals = codePage < 0 ? "" : BiffRecord(0x0042, Le16(codePage));
  return BiffWorkbookStream(5, globals, {sheet});
}

// Every byte from 0x80 to 0xFF that the code page defines.
std::string HighBytes(bool cp1252) {
  // With cp1252 the five skipped bytes leave 123 of the 128 high bytes; without it, all 128 are
  // kept.
  std::string out;
  for (int b = 0x80; b <= 0xFF; ++b)
    if (!cp1252 || (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D))
      out += static_cast<char>(b);
  return out;
}

// Each test gets a fresh TempDir. Write places files there, and ExpectSameAsXlrd passes that
// directory on to XlrdListing.
class XlsReaderTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.Path() + "/" + name;
    WriteFileAtomic(path, bytes);
    return path;
  }
  // Our reading of the file equals xlrd's.
  void ExpectSameAsXlrd(const std::string& path) {
    // Both sides produce the same text form. The writer tests show it starts with a "book
    // <version> <code page>" line followed by sheet lines, so a difference in version, code page,
    // sheet name or any cell shows up as a string mismatch.
    const XlsWorkbook book = ReadXlsFile(path);
    EXPECT_EQ(test::CellsListing(book), test::XlrdListing(path, dir_.Path())) << path;
  }

  test::TempDir dir_;
};

TEST_F(XlsReaderTest, ReadsAnotherProgramsExcel5WorkbookAsXlrdDoes) {
  SKYBENCH_REQUIRE_REAL_FILES();
  ExpectSameAsXlrd(kRealXls);
  const XlsWorkbook book = ReadXlsFile(kRealXls);
  EXPECT_EQ(book.biffVersion, 5);
  EXPECT_EQ(book.codePage, 10000);
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.sheets[0].name, "SheetJS");
  EXPECT_FALSE(book.sheets[0].cells.empty());
}

TEST_F(XlsReaderTest, ReadsAnExcel97WorkbookAsXlrdDoes) {
  // Unlike the first test, this one fails rather than skips when the example workbook is absent.
  ASSERT_TRUE(FileExists(kXlrdExample)) << kNoExample;
  ExpectSameAsXlrd(kXlrdExample);
  const XlsWorkbook book = ReadXlsFile(kXlrdExample);
  EXPECT_EQ(book.biffVersion, 8);
  EXPECT_EQ(book.sheets.size(), 4u);
}

TEST_F(XlsReaderTest, ReadsEveryCellRecordOfExcel97AsXlrdDoes) {
  // Wraps the stream in a container under the name "Workbook", which Excel 97 workbooks use.
  const std::string path = Write("biff8.xls", MakeOle2File({{"Workbook", Biff8Stream()}}));
  ExpectSameAsXlrd(path);
  // A few cells named here too, so that a fault shared with xlrd still shows.
  const XlsWorkbook book = ReadXlsFile(path);
  // The chart part is not counted, so the second sheet is the one written third.
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[1].name, "Zw\u00F6lf \u03A3");
  const auto& cells = book.sheets[0].cells;
  // Returns the first matching cell. So the "later" expectation at (7,0) also requires that no
  // earlier number for that cell comes before it in the list.
  const auto find = [&](int row, int col) -> const XlsCell* {
    for (const XlsCell& c : cells)
      if (c.row == row && c.col == col) return &c;
    return nullptr;
  };
  // The expected values trace back to the shared-text layout, the formula text records and the
  // duplicate cell above. (5,4) is the empty text from a kind 3 result.
  const std::pair<std::pair<int, int>, std::string> texts[] = {{{0, 2}, "split-\u03B4\u03B5"},
                                                               {{0, 3}, "rich"},
                                                               {{0, 4}, "ph"},
                                                               {{0, 5}, "\U0001F600"},
                                                               {{0, 6}, "after"},
                                                               {{5, 1}, "formula text\u263A!"},
                                                               {{5, 5}, "shared"},
                                                               {{7, 0}, "later"},
                                                               {{5, 4}, ""}};
  for (const auto& [where, text] : texts) {
    const XlsCell* c = find(where.first, where.second);
    ASSERT_NE(c, nullptr) << where.first << "," << where.second;
    EXPECT_EQ(c->kind, XlsCell::Kind::Text);
    EXPECT_EQ(c->text, text);
  }
  const std::pair<std::pair<int, int>, double> numbers[] = {
      {{2, 1}, 123}, {{2, 2}, -12.34}, {{2, 3}, 1.5}, {{2, 4}, 1}, {{3, 2}, 8.5}, {{3, 3}, -2}};
  for (const auto& [where, value] : numbers) {
    const XlsCell* c = find(where.first, where.second);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, XlsCell::Kind::Number);
    EXPECT_EQ(c->number, value);
  }
  // (6,0) was written only inside the chart's BOF-to-EOF span, so no such cell may appear.
  EXPECT_EQ(find(6, 0), nullptr);
  // Row 9's record came before row 8's, yet the last cell listed is in row 9. So cells come out in
  // row order, not record order.
  EXPECT_EQ(cells.back().row, 9);
}

TEST_F(XlsReaderTest, ConvertsExcel5TextsFromTheirCodePageAsXlrdDoes) {
  // Three code pages are given bytes they define. 32769 gets the same set as 1252.
  ExpectSameAsXlrd(
      Write("cp1252.xls",
            MakeOle2File({{"Book", Biff5Stream(1252, "Temp\xE9rature", HighBytes(true))}})));
  ExpectSameAsXlrd(
      Write("cp32769.xls", MakeOle2File({{"Book", Biff5Stream(32769, "Ansi", HighBytes(true))}})));
  ExpectSameAsXlrd(
      Write("mac.xls", MakeOle2File({{"Book", Biff5Stream(10000, "Caf\x8E", HighBytes(false))}})));
  // Only the sheet names and one text are checked here by hand, so that a conversion fault that
  // xlrd shares would still show up.
  const XlsWorkbook mac = ReadXlsFile(dir_.Path() + "/mac.xls");
  EXPECT_EQ(mac.sheets[0].name, "Caf\u00E9");
  const XlsWorkbook win = ReadXlsFile(dir_.Path() + "/cp1252.xls");
  EXPECT_EQ(win.sheets[0].name, "Temp\u00E9rature");
  // The first byte of highText is 0x80, which 1252 reads as "€"; that is 3 bytes in UTF-8, hence
  // substr(0, 3).
  EXPECT_EQ(win.sheets[0].cells[0].text.substr(0, 3), "\u20AC");
}

TEST_F(XlsReaderTest, BytesNoCodePageDefinesAreMarked) {
  // The sheet name and the cell (0,0) carry the same bytes, so both paths through the conversion
  // are checked against one expected text.
  const std::string odd = "a\x81z\xC0";
  struct Case {
    int codePage;
    const char* text;
  };
  const Case cases[] = {{1252, "a\uFFFDz\u00C0"},  // 0x81 is undefined in 1252
                        {28591, "a\u0081z\u00C0"},
                        {367, "a\uFFFDz\uFFFD"},
                        {1251, "a\uFFFDz\uFFFD"},  // a code page the program does not know
                        {-1, "a\uFFFDz\uFFFD"}};   // no CODEPAGE record
  for (const Case& c : cases) {
    // Reads the bare workbook stream, with no container around it.
    const XlsWorkbook book = ParseXlsWorkbookStream(Biff5Stream(c.codePage, odd, odd));
    // The code page is reported as the record gives it, even for 1251, which the program does not
    // know. With no record it is -1.
    EXPECT_EQ(book.codePage, c.codePage);
    EXPECT_EQ(book.sheets[0].name, c.text) << c.codePage;
    EXPECT_EQ(book.sheets[0].cells[0].text, c.text) << c.codePage;
    // Only 1252, 28591 and 367 are expected to be known, matching the cases that keep some high
    // byte instead of marking it.
    EXPECT_EQ(XlsCodePageKnown(c.codePage), c.codePage != 1251 && c.codePage != -1);
  }
}

TEST_F(XlsReaderTest, ReadsOnlyTheSheetsAsked) {
  // With 1 as the second argument, only the first sheet's cells are read. Every sheet is still
  // listed by name.
  const XlsWorkbook book = ParseXlsWorkbookStream(Biff8Stream(), 1);
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_FALSE(book.sheets[0].cells.empty());
  EXPECT_TRUE(book.sheets[1].cells.empty());
  EXPECT_EQ(book.sheets[1].name, "Zw\u00F6lf \u03A3");
}

TEST_F(XlsReaderTest, FindsTheWorkbookStreamByEitherName) {
  const std::string b5 = Biff5Stream(1252, "S", "x");
  const std::string b8 = Biff8Stream();
  // The stream names are matched without regard to case: "BOOK" and "workbook" are both found.
  EXPECT_EQ(ReadXlsWorkbook(MakeOle2File({{"BOOK", b5}})).biffVersion, 5);
  EXPECT_EQ(ReadXlsWorkbook(MakeOle2File({{"workbook", b8}})).biffVersion, 8);
  // Both: "Workbook" is the one Excel 97 reads.
  EXPECT_EQ(ReadXlsWorkbook(MakeOle2File({{"Book", b5}, {"Workbook", b8}})).biffVersion, 8);
  EXPECT_EQ(ReadXlsWorkbook(MakeOle2File({{"Workbook", b8}, {"Book", b5}})).biffVersion, 8);
}

TEST_F(XlsReaderTest, RefusesWhatItCannotRead) {
  const std::string good = Biff5Stream(1252, "S", "x");
  // sheetAt is where this 8-byte pattern first occurs in the good stream; the "sheet elsewhere"
  // case is built from it.
  const std::size_t sheetAt = good.find(std::string("\x09\x08\x08\x00\x00\x05\x10\x00", 8));
  ASSERT_NE(sheetAt, std::string::npos);
  const std::size_t boundAt = good.find(std::string("\x85\x00", 2));
  ASSERT_NE(boundAt, std::string::npos);
  std::string farSheet = good;
  // The 32-bit value at boundAt + 4 is what the reader takes as the sheet's position. farSheet
  // sets it to 10 bytes past the stream's end, and wrongSheet to 4 bytes after sheetAt.
  farSheet.replace(boundAt + 4, 4, Le32(static_cast<std::uint32_t>(good.size() + 10)));
  std::string wrongSheet = good;
  wrongSheet.replace(boundAt + 4, 4, Le32(static_cast<std::uint32_t>(sheetAt + 4)));
  // A version 5 opening record, followed in the "a password" case by a 0x002F record, which is
  // what produces the password refusal.
  const std::string bof5 = BiffRecord(0x0809, Le16(0x0500) + Le16(5) + Le16(0) + Le16(0));
  const std::string eof = BiffRecord(0x000A, "");
  BiffSheetPart labelSst;
  labelSst.name16 = u"S";
  // A sheet cell that names shared text 3 while the globals hold no table. The message gives both
  // numbers: "3 of 0".
  labelSst.records = BiffRecord(0x00FD, CellHead(0, 0) + Le32(3));
  BiffSheetPart badMulrk;
  badMulrk.name = "S";
  // The record claims columns 0 to 5, six values, but holds only one RK.
  badMulrk.records = BiffRecord(0x00BD, Le16(0) + Le16(0) + Le16(0) + Le32(2) + Le16(5));
  BiffSheetPart cutText;
  cutText.name = "S";
  // The LABEL declares 10 bytes but "short" supplies 5.
  cutText.records = BiffRecord(0x0204, CellHead(0, 0) + Le16(10) + "short");
  // The table declares a 9-character text but the record ends after "abc".
  const std::string cutSst = BiffRecord(0x00FC, Le32(1) + Le32(1) + Le16(9) + '\0' + "abc");

  struct Case {
    const char* what;
    std::string file;
    std::string message;
  };
  const std::string damaged = "it is damaged (";
  const Case cases[] = {
      {"no file", "", "it is no Excel 5 or Excel 97-2003 workbook"},
      {"a zip file", "PK\x03\x04 and more", "it is no Excel 5 or Excel 97-2003 workbook"},
      {"a broken container",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, 'x'), damaged},
      {"no workbook stream", MakeOle2File({{"Other", good}}),
       "it holds no workbook (no \"Book\" or \"Workbook\" stream)"},
      {"an empty stream", MakeOle2File({{"Book", ""}}), "its workbook stream is empty"},
      {"Excel 4", MakeOle2File({{"Book", BiffRecord(0x0409, Le16(0) + Le16(0x10)) + eof}}),
       "it is an Excel 2, 3 or 4 workbook, which this program does not read"},
      {"another version",
       MakeOle2File({{"Book", BiffRecord(0x0809, Le16(0x0400) + Le16(5) + Le32(0)) + eof}}),
       "it is written by an Excel version this program does not read"},
      {"a sheet alone",
       MakeOle2File({{"Book", BiffRecord(0x0809, Le16(0x0500) + Le16(0x10) + Le32(0)) + eof}}),
       "it is no workbook (its first part is no workbook globals)"},
      {"no BOF", MakeOle2File({{"Book", eof}}),
       "it is no Excel workbook (its workbook stream starts with no BOF record)"},
      {"a password", MakeOle2File({{"Book", bof5 + BiffRecord(0x002F, Le16(0)) + eof}}),
       "it is protected by a password"},
      {"a cut record", MakeOle2File({{"Book", good.substr(0, good.size() - 3)}}),
       damaged + "a record is cut short)"},
      {"a sheet beyond the end", MakeOle2File({{"Book", farSheet}}),
       damaged + "the sheet \"S\" lies beyond the end of the workbook)"},
      {"a sheet elsewhere", MakeOle2File({{"Book", wrongSheet}}),
       damaged + "the sheet \"S\" is not where the workbook says)"},
      {"a missing shared text", MakeOle2File({{"Workbook", BiffWorkbookStream(8, "", {labelSst})}}),
       damaged + "a cell names shared text 3 of 0)"},
      {"a MULRK of the wrong size", MakeOle2File({{"Book", BiffWorkbookStream(5, "", {badMulrk})}}),
       damaged + "a MULRK record does not match its columns)"},
      {"a text cut short", MakeOle2File({{"Book", BiffWorkbookStream(5, "", {cutText})}}),
       damaged + "a LABEL record is too short)"},
      {"a shared text cut short",
       MakeOle2File({{"Workbook", BiffWorkbookStream(8, cutSst, {labelSst})}}),
       damaged + "a text is cut short)"},
  };
  // Only the start of each message is compared, c.message.size() characters. So the damaged cases
  // match on their prefix, and "a broken container" only on "it is damaged (".
  for (const Case& c : cases) {
    try {
      ReadXlsWorkbook(c.file);
      ADD_FAILURE() << c.what;
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message) << c.what;
    }
  }
  // cases[9] is the password case. Read from a file, the same reason is wrapped as "Cannot read
  // the Excel file \"<path>\": <reason>.".
  const std::string path = Write("password.xls", cases[9].file);
  try {
    ReadXlsFile(path);
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot read the Excel file \"" + path + "\": it is protected by a password.");
  }
  // A path that does not exist also ends in FileError rather than some other exception.
  EXPECT_THROW(ReadXlsFile(dir_.Path() + "/missing.xls"), FileError);
}

TEST(XlsText, CellNamesAndShownContent) {
  // Columns run A to Z, then two letters from index 26 and three from index 702. Rows are shown
  // from 1, so row 65535 is "65536".
  const std::pair<std::pair<int, int>, const char*> names[] = {
      {{0, 0}, "A1"},     {{6, 2}, "C7"},    {{0, 25}, "Z1"},           {{0, 26}, "AA1"},
      {{9, 255}, "IV10"}, {{0, 701}, "ZZ1"}, {{65535, 702}, "AAA65536"}};
  for (const auto& [where, name] : names) EXPECT_EQ(XlsCellName(where.first, where.second), name);
  // The default kind must be Number: only the number is set before it is shown as "-12.5".
  XlsCell cell;
  cell.number = -12.5;
  EXPECT_EQ(XlsCellShown(cell), "-12.5");
  cell.kind = XlsCell::Kind::Text;
  cell.text = "abc";
  // Text is shown inside double quotes; booleans and errors are shown by name.
  EXPECT_EQ(XlsCellShown(cell), "\"abc\"");
  cell.kind = XlsCell::Kind::Boolean;
  cell.code = 1;
  EXPECT_EQ(XlsCellShown(cell), "TRUE");
  cell.kind = XlsCell::Kind::Error;
  cell.code = 7;
  EXPECT_EQ(XlsCellShown(cell), "#DIV/0!");
}

TEST(XlsText, Utf16AndCp1252Conversions) {
  EXPECT_EQ(Utf16ToUtf8({0x41, 0xD83D, 0xDE00, 0x20AC}), "A\U0001F600\u20AC");
  // A low surrogate before a high one, or a high surrogate with no low one after it, each become
  // U+FFFD. The ASCII letter that follows is kept as it is.
  EXPECT_EQ(Utf16ToUtf8({0xDE00, 0xD83D}), "\uFFFD\uFFFD");  // the wrong way round
  EXPECT_EQ(Utf16ToUtf8({0xD83D, 0x41}), "\uFFFDA");
  EXPECT_EQ(Utf16ToUtf8({0xD83D}), "\uFFFD");
  EXPECT_EQ(Utf8ToCp1252("\u20AC \u00E4\u00DF\u0178"), "\x80 \xE4\xDF\x9F");
  // A valid character that 1252 lacks gives one '?' per code point. The malformed sequences below
  // give one '?' per byte: 2, 3 and 4.
  EXPECT_EQ(Utf8ToCp1252("\u03A9\U0001F600"), "??");
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");               // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");            // overlong
  EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");       // an encoded surrogate
  EXPECT_EQ(Utf8ToCp1252("\xF4\x90\x80\x80"), "????");  // beyond U+10FFFF
}

}  // namespace
}  // namespace sky
