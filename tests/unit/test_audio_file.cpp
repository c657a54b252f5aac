// The audio file (.kxa): the image written and read back through the
// atomic file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/AudioTable.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/AudioFile.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// A table with edits in every column, an erased value among them.
StringGrid EditedGrid() {
  // Edits by column and row: the first row's frequency erased to -1, an on time of 0, an off time
  // of 999, and the last row's frequency set to 3000.
  StringGrid grid;
  InitAudioGrid(grid);
  grid.SetCell(1, 1, "-1");
  grid.SetCell(2, 60, "0");
  grid.SetCell(3, 122, "999");
  grid.SetCell(1, 241, "3000");
  return grid;
}

TEST(AudioFile, SaveAndLoadGiveTheSameTable) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/sound.kxa";
  const StringGrid saved = EditedGrid();
  SaveAudioFile(saved, path);
  const std::string bytes = ReadWholeFile(path);
  // 241 records of 6 bytes.
  ASSERT_EQ(bytes.size(), 1446u);
  // Row 1 holds frequency -1 as FFFF, on time 300 as 2C01 and off time 0. Row 122, at record 121,
  // holds 453 Hz, 300, and the edited 999 as E703.
  EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFF\x2C\x01\x00\x00", 6));
  EXPECT_EQ(bytes.substr(121 * 6, 6), std::string("\xC5\x01\x2C\x01\xE7\x03", 6));
  // A 1-by-1 grid, so the load itself must give the table its 242 rows.
  StringGrid loaded(1, 1);
  LoadAudioFile(loaded, path);
  ASSERT_EQ(loaded.RowCount(), 242);
  for (int row = 0; row < 242; ++row) EXPECT_EQ(loaded.RowText(row), saved.RowText(row)) << row;
}

TEST(AudioFile, AFileOfAnotherSizeIsRefusedAndTheGridKept) {
  test::TempDir dir;
  // Sizes close to 1446 and far from it. Each is refused with a message naming the path and both
  // sizes, and the grid keeps its edits.
  for (std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{1445}, std::size_t{1447},
                           std::size_t{2784}}) {
    const std::string path = dir.Path() + "/other.kxa";
    WriteFileAtomic(path, std::string(size, '\x01'));
    StringGrid grid = EditedGrid();
    try {
      LoadAudioFile(grid, path);
      ADD_FAILURE() << size;
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + path + "\" is not an audio file: it holds " +
                                           std::to_string(size) + " bytes, an audio table 1446.");
    }
    EXPECT_EQ(grid.Cell(1, 1), "-1");
    EXPECT_EQ(grid.Cell(3, 122), "999");
  }
  StringGrid grid = EditedGrid();
  EXPECT_THROW(LoadAudioFile(grid, dir.Path() + "/missing.kxa"), FileError);
  EXPECT_EQ(grid.Cell(1, 1), "-1");
}

TEST(AudioFile, AFailedSaveKeepsThePreviousFile) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/sound.kxa";
  WriteFileAtomic(path, "previous");
  StringGrid bad = EditedGrid();
  // A cell that is no number makes the save throw ConversionError, and the previous file is not
  // replaced.
  bad.SetCell(2, 5, "loud");
  EXPECT_THROW(SaveAudioFile(bad, path), ConversionError);
  EXPECT_EQ(ReadWholeFile(path), "previous");
  StringGrid good = EditedGrid();
  EXPECT_THROW(SaveAudioFile(good, dir.Path() + "/no/such/folder.kxa"), FileError);
  std::size_t files = 0;
  // Only sound.kxa is left in the folder: the failed saves leave no other file behind.
  for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace sky
