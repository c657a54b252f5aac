// The Excel 5 writer, read back by python3-xlrd and by our reader.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "data/FileIO.h"
#include "formats/XlsBiff5Writer.h"
#include "formats/XlsReader.h"
#include "tests/support/VyrSim.h"
#include "tests/support/XlsTestFiles.h"

namespace sky {
namespace {

// kind is left at its default, which reads as a number, as XlsCellShown in the reader tests shows.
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
XlsCell Code(int row, int col, XlsCell::Kind kind, int code) {
  XlsCell c;
  c.row = row;
  c.col = col;
  c.kind = kind;
  c.code = code;
  return c;
}

TEST(XlsBiff5Writer, WritesAnExcel5WorkbookThatXlrdReads) {
  test::TempDir dir;
  XlsSheet sheet;
  sheet.name = "A sheet name that is far too long for Excel";
  // The cells are given out of row order, and (3,2) twice: first a number, then a text.
  sheet.cells = {Num(3, 2, 123456789.125),
                 Txt(0, 0, "Temp\u00E9rature \u20AC"),
                 Txt(0, 1, "\u03A9 not in 1252"),
                 Num(1, 0, -0.1),
                 Num(1, 1, 1e-300),
                 Code(2, 0, XlsCell::Kind::Boolean, 1),
                 Code(2, 1, XlsCell::Kind::Boolean, 0),
                 Code(2, 2, XlsCell::Kind::Error, 0x07),
                 Txt(3, 2, "the later cell wins"),
                 Txt(4, 255, std::string(300, 'a')),
                 Num(20, 0, 7)};
  const std::string path = dir.Path() + "/written.xls";
  // Biff5XlsFile returns the bytes of a whole file, container included, ready to be read by path.
  WriteFileAtomic(path, Biff5XlsFile(sheet));

  // What the file should hold, set down here cell by cell.
  XlsWorkbook expected;
  expected.biffVersion = 5;
  expected.codePage = 1252;
  XlsSheet want;
  // The 43-character name is cut to its first 31 characters.
  want.name = "A sheet name that is far too lo";
  // The expected cells are in row order, and only the text is left at (3,2).
  want.cells = {Txt(0, 0, "Temp\u00E9rature \u20AC"),
                Txt(0, 1, "? not in 1252"),
                Num(1, 0, -0.1),
                Num(1, 1, 1e-300),
                Code(2, 0, XlsCell::Kind::Boolean, 1),
                Code(2, 1, XlsCell::Kind::Boolean, 0),
                Code(2, 2, XlsCell::Kind::Error, 0x07),
                Txt(3, 2, "the later cell wins"),
                Txt(4, 255, std::string(255, 'a')),
                Num(20, 0, 7)};
  expected.sheets = {want};
  const std::string listing = test::CellsListing(expected);
  // The same listing must come from xlrd and from our reader, so the writer is checked by two
  // independent readers.
  EXPECT_EQ(test::XlrdListing(path, dir.Path()), listing);
  EXPECT_EQ(test::CellsListing(ReadXlsFile(path)), listing);
}

TEST(XlsBiff5Writer, StartsWithTheExcel5Bof) {
  XlsSheet empty;
  empty.name = "Empty";
  const std::string stream = Biff5BookStream(empty);
  // The stream must begin with exactly these 12 bytes.
  EXPECT_EQ(stream.substr(0, 12),
            std::string("\x09\x08\x08\x00\x00\x05\x05\x00\x6C\x09\xC9\x07", 12));
  test::TempDir dir;
  const std::string path = dir.Path() + "/empty.xls";
  WriteFileAtomic(path, Biff5XlsFile(empty));
  // With no cells, the listing has only the book line (version 5, code page 1252) and the sheet
  // line.
  EXPECT_EQ(test::XlrdListing(path, dir.Path()), "book 5 1252\nsheet 456d707479\n");
}

TEST(XlsBiff5Writer, RefusesCellsBeyondAnExcel5Sheet) {
  // Row 16384, column 256 and row -1 each throw. The first test shows that (4,255) and (20,0) are
  // written.
  for (const auto& [row, col] : {std::pair{16384, 0}, std::pair{0, 256}, std::pair{-1, 0}}) {
    XlsSheet sheet;
    sheet.cells = {Num(row, col, 1)};
    EXPECT_THROW(Biff5BookStream(sheet), std::out_of_range) << row << "," << col;
  }
}

}  // namespace
}  // namespace sky
