#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileIO, AtomicWriteReplacesTheTargetAndLeavesNothingElse) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kxf";
  WriteFileAtomic(path, "old");
  WriteFileAtomic(path, std::string("new\0bytes", 9));
  EXPECT_EQ(ReadWholeFile(path), std::string("new\0bytes", 9));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kxf"});
}

TEST(FileIO, AFailedWriteKeepsWhatWasThereAndCleansUp) {
  test::TempDir dir;
  // A target that cannot be replaced by a file: the rename fails.
  const std::string blocked = dir.Path() + "/blocked";
  fs::create_directories(blocked + "/inside");
  EXPECT_THROW(WriteFileAtomic(blocked, "data"), FileError);
  EXPECT_TRUE(DirectoryExists(blocked + "/inside"));
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"blocked"});
  // A folder that does not exist.
  EXPECT_THROW(WriteFileAtomic(dir.Path() + "/missing/file", "data"), FileError);
}

TEST(FileIO, AFileWrittenInPiecesTakesTheTargetsPlaceOnlyWhenCommitted) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kmz";
  WriteFileAtomic(path, "old");
  AtomicFileWriter file(path);
  file.Write("hello ");
  file.Write("world");
  EXPECT_EQ(file.Position(), 11u);
  file.Seek(0);
  file.Write("J");
  EXPECT_EQ(file.Position(), 1u);
  EXPECT_EQ(file.Size(), 11u);
  file.Seek(11);
  file.Write("!");
  // Until the commit the target keeps its bytes, beside one temporary file.
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(Names(dir.Path()).size(), 2u);
  file.Commit();
  EXPECT_EQ(ReadWholeFile(path), "Jello world!");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kmz"});
}

TEST(FileIO, AFileNotCommittedLeavesNothingBehind) {
  test::TempDir dir;
  const std::string kept = dir.Path() + "/kept.kmz";
  WriteFileAtomic(kept, "old");
  {
    AtomicFileWriter replacing(kept);
    replacing.Write("new");
    AtomicFileWriter creating(dir.Path() + "/new.kmz");
    creating.Write("new");
    EXPECT_THROW(creating.Seek(4), FileError);  // past the end
  }
  EXPECT_EQ(ReadWholeFile(kept), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"kept.kmz"});
  EXPECT_THROW(AtomicFileWriter(dir.Path() + "/missing/file"), FileError);
}

TEST(FileIO, AWriteThatFailsPartWayLeavesTheTargetAndNothingElse) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/flight.kxf";
  WriteFileAtomic(path, "old");
  {
    test::FileSizeLimit limit(1000);
    AtomicFileWriter file(path);
    file.Write(std::string(600, 'a'));
    try {
      file.Write(std::string(600, 'b'));
      FAIL() << "no error";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_THROW(WriteFileAtomic(path, std::string(2000, 'c')), FileError);
  }
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"flight.kxf"});
}

TEST(FileIO, ReadingWhatIsNotAFileFails) {
  test::TempDir dir;
  std::string out = "kept";
  EXPECT_FALSE(TryReadWholeFile(dir.Path() + "/missing", out));
  EXPECT_FALSE(TryReadWholeFile(dir.Path(), out));
  EXPECT_EQ(out, "kept");
  try {
    ReadWholeFile(dir.Path() + "/missing");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos);
  }
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_TRUE(DirectoryExists(dir.Path()));
}

}  // namespace
}  // namespace sky
