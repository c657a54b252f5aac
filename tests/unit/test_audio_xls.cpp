// The audio table as an Excel workbook: the export read by python3-xlrd, the
// round trip, and the import's checks on workbooks of every kind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/AudioTable.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "data/Prompter.h"
#include "formats/AudioXlsImport.h"
#include "formats/AudioXlsWriter.h"
#include "formats/XlsBiff5Writer.h"
#include "formats/XlsOle2.h"
#include "tests/support/NumberText.h"
#include "tests/support/RealFiles.h"
#include "tests/support/VyrSim.h"
#include "tests/support/XlsTestFiles.h"

namespace sky {
namespace {

using test::BiffRecord;
using test::CellHead;
using test::Le16;
using test::Le32;

// The refusal test expects cell A2 of this workbook's first sheet to hold TRUE.
const std::string kRealXls = std::string(SKYBENCH_TESTDATA_DIR) + "/xls/biff5_write.xls";
const std::string kXlrdExample = "/usr/share/doc/python3-xlrd/examples/namesdemo.xls";
// Printed when the xlrd example workbook is absent, so the failure names how to install it.
const char* const kNoExample =
    "python3-xlrd's example workbook is missing (tools/install-deps.sh installs python3-xlrd)";

// Records every question, warning and error, and declines every question, so a test can check
// exactly what LoadXlsAudio reported.
class RecordingPrompter : public Prompter {
 public:
  bool AskYesNo(const std::string& question) override {
    asked.push_back(question);
    return false;
  }
  void Warn(const std::string& message) override { warnings.push_back(message); }
  void Error(const std::string& message) override { errors.push_back(message); }
  std::vector<std::string> asked, warnings, errors;
};

// Rows and columns count from zero: Num(1, 0, ...) is cell A2 in the messages below. Num leaves
// kind at its default, while Txt and Code set it.
XlsCell Num(int row, int col, double v) {
  XlsCell c;
  c.row = row;
  c.col = col;
  c.number = v;
  return c;
}
XlsCell Txt(int row, int col, std::string text) {
  XlsCell c;
  c.row = row;
  c.col = col;
  c.kind = XlsCell::Kind::Text;
  c.text = std::move(text);
  return c;
}
// Builds a cell that holds a code of the given kind. The messages below show Boolean 1 as TRUE and
// Error 0x2A as #N/A.
XlsCell Code(int row, int col, XlsCell::Kind kind, int code) {
  XlsCell c;
  c.row = row;
  c.col = col;
  c.kind = kind;
  c.code = code;
  return c;
}

// The load tests compare against this table because a successful load starts from it. Edits made
// by EditedGrid vanish even in rows the sheet does not list.
StringGrid DefaultGrid() {
  StringGrid grid;
  InitAudioGrid(grid);
  return grid;
}

// A table with edits, an erased value and the largest value among them.
StringGrid EditedGrid() {
  // Cells are addressed as (column, row). Column 0 is the climb rate and columns 1 to 3 are the
  // values. Rows 1 to 241 hold -12.0 to +12.0 m/s, so row 121 is 0.0. The values 65535 and -32768
  // are the limits the import accepts.
  StringGrid grid = DefaultGrid();
  grid.SetCell(1, 1, "-1");
  grid.SetCell(2, 60, "0");
  grid.SetCell(3, 122, "999");
  grid.SetCell(1, 200, "65535");
  grid.SetCell(3, 241, "-32768");
  return grid;
}

// Sizes are checked with ASSERT first, so the loop never reads past the smaller grid. A failing
// row reports its index.
void ExpectSameGrid(const StringGrid& got, const StringGrid& want) {
  ASSERT_EQ(got.RowCount(), want.RowCount());
  ASSERT_EQ(got.ColCount(), want.ColCount());
  for (int row = 0; row < want.RowCount(); ++row)
    EXPECT_EQ(got.RowText(row), want.RowText(row)) << row;
}

class AudioXlsTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.Path() + "/" + name;
    WriteFileAtomic(path, bytes);
    return path;
  }
  // The sheet name defaults to "T", which the expected messages quote. Every call rewrites the
  // same sheet.xls, so a loop can reuse the path.
  std::string WriteSheet(const std::vector<XlsCell>& cells, const std::string& name = "T") {
    XlsSheet sheet;
    sheet.name = name;
    sheet.cells = cells;
    return Write("sheet.xls", Biff5XlsFile(sheet));
  }

  test::TempDir dir_;
  RecordingPrompter prompter_;
};

// The file is read by python3-xlrd, and its listing must equal one built from the expected
// workbook: version 5, code page 1252, titles in row 0. Column A holds (row - 121) / 10, so row 1
// gives -12.0 and row 241 gives +12.0. The grid texts are written as numbers, so "-1" is the
// number -1.
TEST_F(AudioXlsTest, TheExportIsAnExcel5WorkbookWithTheTable) {
  const StringGrid grid = EditedGrid();
  const std::string path = dir_.Path() + "/audio.xls";
  SaveXlsAudio(grid, path);
  // What the file should hold, from the grid's texts.
  XlsWorkbook expected;
  expected.biffVersion = 5;
  expected.codePage = 1252;
  XlsSheet sheet;
  sheet.name = "Kestrix Audio";
  sheet.cells = {Txt(0, 0, "m/s"), Txt(0, 1, "Hertz"), Txt(0, 2, "T On"), Txt(0, 3, "T Off")};
  for (int row = 1; row <= 241; ++row) {
    sheet.cells.push_back(Num(row, 0, (row - 121) / 10.0));
    for (int c = 1; c <= 3; ++c)
      sheet.cells.push_back(Num(row, c, test::ParseDouble(grid.Cell(c, row))));
  }
  expected.sheets = {sheet};
  EXPECT_EQ(test::XlrdListing(path, dir_.Path()), test::CellsListing(expected));
}

TEST_F(AudioXlsTest, ASavedWorkbookLoadsBackIntoTheSameTable) {
  const StringGrid saved = EditedGrid();
  const std::string path = dir_.Path() + "/audio.xls";
  SaveXlsAudio(saved, path);
  // The grid starts at 2 by 2, so the match shows the load gives it the table's full shape.
  StringGrid loaded(2, 2);
  ASSERT_TRUE(LoadXlsAudio(loaded, path, prompter_));
  EXPECT_TRUE(prompter_.warnings.empty());
  ExpectSameGrid(loaded, saved);
}

// Sheet row 5 gives rate 0.1, which is table row 121 + 1 = 122. Every other row goes back to its
// default, not to the edited value.
TEST_F(AudioXlsTest, ASheetThatListsOneRateChangesOnlyThatRow) {
  const std::string path =
      WriteSheet({Txt(0, 0, "m/s"), Txt(0, 1, "Hertz"), Num(5, 0, 0.1), Num(5, 1, 999)});
  StringGrid grid = EditedGrid();
  ASSERT_TRUE(LoadXlsAudio(grid, path, prompter_));
  StringGrid want = DefaultGrid();
  want.SetCell(1, 122, "999");
  ExpectSameGrid(grid, want);
}

// Row 0 is skipped whatever it holds, including the 1e9 in B1. Numeric texts may be padded, signed
// or in exponent form ("3e2" gives 300). 0.1 + 0.2, which is not exactly 0.3, still counts as
// +00.30, row 124. Column H and a row without a rate are ignored. When rate 12 appears twice, the
// later row sets D.
TEST_F(AudioXlsTest, AcceptsNumbersAndNumericTextsOfTheTable) {
  const std::string path = WriteSheet({
      Txt(0, 0, "anything in row 0"), Num(0, 1, 1e9), Num(1, 0, -12), Num(1, 1, 245), Num(1, 2, -1),
      Num(1, 3, 65535),  // -12.00
      Txt(2, 0, "+01.00"), Txt(2, 1, " 600 "), Txt(2, 2, "3e2"), Txt(2, 3, "-32768"),
      Num(3, 0, 0.1 + 0.2), Num(3, 2, 77), Num(3, 7, 1.5),  // +00.30; column H ignored
      Num(4, 1, 5),                                         // no climb rate: ignored
      Num(5, 0, 12), Num(5, 3, 40),                         // +12.00
      Num(6, 0, 12), Num(6, 3, 41),                         // again: the later row wins
  });
  StringGrid grid = EditedGrid();
  ASSERT_TRUE(LoadXlsAudio(grid, path, prompter_))
      << (prompter_.warnings.empty() ? "" : prompter_.warnings.front());
  StringGrid want = DefaultGrid();
  want.SetRowText(1, "-12.00\n245\n-1\n65535\n");
  want.SetRowText(131, "+01.00\n600\n300\n-32768\n");
  want.SetCell(2, 124, "77");
  want.SetCell(3, 241, "41");
  ExpectSameGrid(grid, want);
}

// Each case loads into an edited grid. It must return false, warn exactly once with no error and
// leave the grid as it was. Messages name cells one-based: Num(3, 3, ...) is D4. A rate must be a
// whole tenth, so -0.15 is refused. Checking stops at the first bad cell in row order: C2 is
// reported before A3. A value in column E does not count as a value.
TEST_F(AudioXlsTest, TheFirstBadCellRefusesTheWorkbookAndKeepsTheTable) {
  const std::string rate = ", which is no climb rate from -12.0 to +12.0 m/s in steps of 0.1.";
  const std::string value = ", which is no whole number from -32768 to 65535.";
  const std::string kept = " The audio table was not changed.";
  const std::string none =
      "The sheet \"T\" holds no audio table: no row has a climb rate in column A and a value in "
      "columns B to D." +
      kept;
  struct Case {
    const char* what;
    std::vector<XlsCell> cells;
    std::string message;
  };
  const Case cases[] = {
      {"a rate beyond the table",
       {Num(1, 0, 12.1), Num(1, 1, 500)},
       "Cell A2 of the sheet \"T\" holds 12.1" + rate + kept},
      {"a rate between tenths",
       {Num(1, 0, 0), Num(1, 1, 500), Num(2, 0, -0.15)},
       "Cell A3 of the sheet \"T\" holds -0.15" + rate + kept},
      {"a text rate",
       {Txt(1, 0, "abc"), Num(1, 1, 500)},
       "Cell A2 of the sheet \"T\" holds \"abc\"" + rate + kept},
      {"a boolean rate",
       {Code(1, 0, XlsCell::Kind::Boolean, 1)},
       "Cell A2 of the sheet \"T\" holds TRUE" + rate + kept},
      {"a fraction",
       {Num(1, 0, 1), Num(1, 1, 500), Num(1, 2, 12.5)},
       "Cell C2 of the sheet \"T\" holds 12.5" + value + kept},
      {"too large",
       {Num(3, 0, 1), Num(3, 3, 65536)},
       "Cell D4 of the sheet \"T\" holds 65536" + value + kept},
      {"too small",
       {Num(3, 0, 1), Num(3, 1, -32769)},
       "Cell B4 of the sheet \"T\" holds -32769" + value + kept},
      {"a word",
       {Num(3, 0, 1), Txt(3, 1, "loud")},
       "Cell B4 of the sheet \"T\" holds \"loud\"" + value + kept},
      {"an empty text",
       {Num(3, 0, 1), Txt(3, 2, "")},
       "Cell C4 of the sheet \"T\" holds \"\"" + value + kept},
      {"an error",
       {Num(3, 0, 1), Code(3, 3, XlsCell::Kind::Error, 0x2A)},
       "Cell D4 of the sheet \"T\" holds #N/A" + value + kept},
      {"the first of two",
       {Num(1, 0, 1), Num(1, 2, 0.5), Num(2, 0, 99)},
       "Cell C2 of the sheet \"T\" holds 0.5" + value + kept},
      {"titles only", {Txt(0, 0, "m/s"), Txt(0, 1, "Hertz")}, none},
      {"values without rates", {Num(1, 1, 500), Num(2, 2, 300)}, none},
      {"rates without values", {Num(1, 0, 1), Num(2, 0, 2), Num(2, 4, 7)}, none},
      {"an empty sheet", {}, none},
  };
  for (const Case& c : cases) {
    const std::string path = WriteSheet(c.cells);
    StringGrid grid = EditedGrid();
    RecordingPrompter prompter;
    EXPECT_FALSE(LoadXlsAudio(grid, path, prompter)) << c.what;
    ASSERT_EQ(prompter.warnings.size(), 1u) << c.what;
    EXPECT_EQ(prompter.warnings[0], c.message) << c.what;
    EXPECT_TRUE(prompter.errors.empty());
    ExpectSameGrid(grid, EditedGrid());
  }
  AudioSheetValues values;
  // An empty workbook is refused by the check function itself, before any sheet is looked at.
  EXPECT_EQ(CheckAudioWorkbook(XlsWorkbook{}, values), "The workbook has no worksheet." + kept);
}

// Both workbooks are refused at their first cell that is not a valid rate, and the messages quote
// each sheet's own name.
TEST_F(AudioXlsTest, AnotherProgramsWorkbooksAreRefusedNamingTheCell) {
  SKYBENCH_REQUIRE_REAL_FILES();
  ASSERT_TRUE(FileExists(kXlrdExample)) << kNoExample;
  const std::pair<std::string, std::string> files[] = {
      {kRealXls,
       "Cell A2 of the sheet \"SheetJS\" holds TRUE, which is no climb rate from -12.0 to +12.0 "
       "m/s in steps of 0.1. The audio table was not changed."},
      {kXlrdExample,
       "Cell A12 of the sheet \"Sheet1\" holds 42, which is no climb rate from -12.0 to +12.0 "
       "m/s in steps of 0.1. The audio table was not changed."}};
  for (const auto& [path, message] : files) {
    StringGrid grid = EditedGrid();
    RecordingPrompter prompter;
    EXPECT_FALSE(LoadXlsAudio(grid, path, prompter));
    ASSERT_EQ(prompter.warnings.size(), 1u);
    EXPECT_EQ(prompter.warnings[0], message);
    ExpectSameGrid(grid, EditedGrid());
  }
}

// The workbook is built by hand: an OLE2 file with a "Workbook" stream of BIFF version 8. Rates of
// -1200, 10 and 1200 hundredths are -12.00, +0.10 and +12.00, which fill table rows 1, 122 and
// 241.
TEST_F(AudioXlsTest, LoadsAnExcel97Table) {
  // Titles as shared texts, each row one MULRK: the rate in hundredths
  // (an RK integer divided by 100), then the three values.
  const std::string sst =
      BiffRecord(0x00FC, Le32(4) + Le32(4) + test::Biff8Text(u"m/s") + test::Biff8Text(u"Hz") +
                             test::Biff8Text(u"On") + test::Biff8Text(u"Off"));
  std::string records;
  for (int c = 0; c < 4; ++c) records += BiffRecord(0x00FD, CellHead(0, c) + Le32(c));
  // Puts the integer above two flag bits. The rate's first value in row uses flag 3 instead, which
  // makes it hundredths, as the comment above says.
  const auto rk = [](int v) { return Le32(static_cast<std::uint32_t>(v) << 2 | 2); };
  const auto row = [&](int sheetRow, int centi, int hz, int on, int off) {
    return BiffRecord(0x00BD, Le16(sheetRow) + Le16(0) + Le16(0) +
                                  Le32(static_cast<std::uint32_t>(centi) << 2 | 3) + Le16(0) +
                                  rk(hz) + Le16(0) + rk(on) + Le16(0) + rk(off) + Le16(3));
  };
  records += row(1, -1200, 400, 100, 50) + row(2, 10, 500, 200, 60) + row(3, 1200, 2000, 0, 0);
  test::BiffSheetPart part;
  part.name16 = u"Audio 97";
  part.records = records;
  const std::string path = Write(
      "audio97.xls",
      MakeOle2File({{"Workbook",
                     test::BiffWorkbookStream(8, BiffRecord(0x0042, Le16(1200)) + sst, {part})}}));
  StringGrid grid = EditedGrid();
  ASSERT_TRUE(LoadXlsAudio(grid, path, prompter_));
  StringGrid want = DefaultGrid();
  want.SetRowText(1, "-12.00\n400\n100\n50\n");
  want.SetRowText(122, "+00.10\n500\n200\n60\n");
  want.SetRowText(241, "+12.00\n2000\n0\n0\n");
  ExpectSameGrid(grid, want);
}

// An unreadable file throws FileError rather than returning false. No warning is given and the
// grid is kept. ADD_FAILURE catches a call that returns normally.
TEST_F(AudioXlsTest, AnUnreadableFileIsAnErrorThatKeepsTheTable) {
  const std::string path = Write("not.xls", "just text");
  StringGrid grid = EditedGrid();
  try {
    LoadXlsAudio(grid, path, prompter_);
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read the Excel file \"" + path +
                                         "\": it is no Excel 5 or Excel 97-2003 workbook.");
  }
  EXPECT_TRUE(prompter_.warnings.empty());
  ExpectSameGrid(grid, EditedGrid());
}

// The save checks the grid before touching the file. Column 2 of row 7 is reported with its rate,
// (7 - 121) / 10 = -11.40, and its column. A bad text in the rate column also throws. The existing
// file still reads "previous" afterwards.
TEST_F(AudioXlsTest, ABadGridCellWritesNoWorkbook) {
  const std::string path = Write("audio.xls", "previous");
  StringGrid grid = EditedGrid();
  grid.SetCell(2, 7, "x");
  try {
    SaveXlsAudio(grid, path);
    ADD_FAILURE();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Audio table, -11.40 m/s, TOn: 'x' is not a valid integer value");
  }
  grid = EditedGrid();
  grid.SetCell(0, 9, "rate");
  EXPECT_THROW(SaveXlsAudio(grid, path), ConversionError);
  EXPECT_EQ(ReadWholeFile(path), "previous");
}

}  // namespace
}  // namespace sky
