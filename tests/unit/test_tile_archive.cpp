/*
 * Checks taking an SRTM tile out of a zip archive: the entry name check, ExtractTileFromZip on
 * archive bytes, and UnzipTileArchive on an archive file, which writes the tile into a raster-map
 * folder. Archives are built by python's zipfile with names exactly as given, so unusual names
 * reach the code under test. The fixture writes a valid tile, files one byte short and one byte
 * long, a text file and an empty file into a work folder. Each case then checks the extracted
 * bytes, the folder's contents, and that the archive file is gone whether the call succeeded or
 * threw FileError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/SrtmTile.h"
#include "formats/TileArchive.h"
#include "tests/support/RunTool.h"
#include "tests/support/SrtmFixtures.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Returns the folder's file names sorted, so a test can compare the folder's whole content at
// once.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// An entry of an archive: its name as stored and the file whose bytes it
// holds.
struct ZipEntry {
  std::string name, source;
};

// Python's zipfile writes the archive, with the names exactly as given.
void MakeZip(const std::string& zip, const std::vector<ZipEntry>& entries, bool stored,
             const std::string& work) {
  // Names and source paths are read as pairs from the fourth argument on. Every entry gets the
  // same fixed timestamp and the requested method, stored or deflated.
  const std::string script =
      "import sys, warnings, zipfile\n"
      "warnings.simplefilter('ignore')\n"
      "method = zipfile.ZIP_STORED if sys.argv[2] == 'stored' else zipfile.ZIP_DEFLATED\n"
      "with zipfile.ZipFile(sys.argv[1], 'w', method) as z:\n"
      "    for name, source in zip(sys.argv[3::2], sys.argv[4::2]):\n"
      "        z.writestr(zipfile.ZipInfo(name, (2024, 5, 1, 12, 0, 0)),\n"
      "                   open(source, 'rb').read(), method)\n";
  std::vector<std::string> args = {"/usr/bin/python3", "-c", script, zip,
                                   stored ? "stored" : "deflated"};
  for (const ZipEntry& e : entries) {
    args.push_back(e.name);
    args.push_back(e.source);
  }
  // On failure, python's log is printed with the assertion.
  ASSERT_EQ(test::RunTool(args, work + "/python.log"), 0) << ReadWholeFile(work + "/python.log");
}

class TileArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Raster());
    fs::create_directories(Work());
    // Sample (r, c) of the fixture tile is r*7 + c, so a read-back can be checked at any position.
    tile_ = test::TileFileBytes(
        [](std::size_t r, std::size_t c) { return static_cast<std::int16_t>(r * 7 + c); });
    WriteFileAtomic(Work() + "/tile", tile_);
    std::string shorter = tile_, longer = tile_ + "xy";
    shorter.resize(tile_.size() - 1);
    // The long file is the tile plus the single byte "x".
    longer.resize(tile_.size() + 1);
    WriteFileAtomic(Work() + "/short", shorter);
    WriteFileAtomic(Work() + "/long", longer);
    WriteFileAtomic(Work() + "/text", "hello\n");
    WriteFileAtomic(Work() + "/empty", "");
  }
  std::string Raster() const { return dir_.Path() + "/Kestrix/RasterMaps/"; }
  std::string Work() const { return dir_.Path() + "/work"; }
  std::string Src(const char* name) const { return Work() + "/" + name; }
  std::string Zip() const { return dir_.Path() + "/N45E009.hgt.zip"; }

  test::TempDir dir_;
  std::string tile_;
};

TEST(TileArchiveNames, OnlyPlainRelativeNamesAreSafe) {
  // ".." inside a longer name part such as "..a" is accepted.
  for (const char* name : {"N45E009.hgt", "srtm/N45E009.hgt", "a/b/", "..a", "a..", "x.."})
    EXPECT_TRUE(IsSafeEntryName(name)) << name;
  // A name is refused when it is empty, starts with "/", contains a backslash, has a drive colon,
  // or has ".." as a whole path part.
  for (const char* name : {"", "/N45E009.hgt", "../N45E009.hgt", "..", "a/../b", "a/..", "..\\x",
                           "C:N45E009.hgt", "c:/x", "a\\b"})
    EXPECT_FALSE(IsSafeEntryName(name)) << name;
}

// Each case first puts an older copy in the folder to show it is overwritten. The entry named
// exactly as the tile is taken whatever else the archive holds, and only the tile file remains in
// the folder.
TEST_F(TileArchiveTest, TheTileIsTakenUnderItsOwnName) {
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
    bool stored;
  } cases[] = {
      {"the tile alone, deflated", {{"N45E009.hgt", Src("tile")}}, false},
      {"the tile alone, stored", {{"N45E009.hgt", Src("tile")}}, true},
      {"beside other entries",
       {{"readme.txt", Src("text")},
        {"srtm/", Src("empty")},
        {"N45E009.hgt", Src("tile")},
        {"srtm/N45E008.hgt", Src("tile")}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileAtomic(Raster() + "N45E009.hgt", "an older copy");
    MakeZip(Zip(), c.entries, c.stored, Work());
    EXPECT_EQ(ExtractTileFromZip(ReadWholeFile(Zip()), "N45E009.hgt"), tile_);
    UnzipTileArchive(Zip(), "N45E009.hgt", Raster());
    EXPECT_EQ(ReadWholeFile(Raster() + "N45E009.hgt"), tile_);
    EXPECT_EQ(Names(Raster()), std::vector<std::string>{"N45E009.hgt"});
    EXPECT_FALSE(fs::exists(Zip()));  // the archive is deleted
    // The tile reads as one.
    EXPECT_EQ(ReadSrtmTile(Raster() + "N45E009.hgt").Samples[2 * 1201 + 3], 2 * 7 + 3);
  }
}

// Each case is tried both stored and deflated. Any unsafe entry name, a missing exact tile name, a
// duplicate tile entry or a wrong byte count is refused. The older copy and the folder contents
// stay as they were, and the archive is deleted anyway.
TEST_F(TileArchiveTest, HostileAndWrongArchivesAreRefusedAndChangeNothing) {
  const std::string absolute = Raster() + "N45E009.hgt";
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
  } cases[] = {
      {"a parent folder", {{"../N45E009.hgt", Src("tile")}}},
      {"two parent folders", {{"../../x", Src("text")}}},
      {"a parent folder beside the tile", {{"N45E009.hgt", Src("tile")}, {"../x", Src("text")}}},
      {"a parent folder inside a name", {{"srtm/../N45E009.hgt", Src("tile")}}},
      {"an absolute name", {{absolute, Src("tile")}}},
      {"an absolute name beside the tile",
       {{"N45E009.hgt", Src("tile")}, {"/tmp/N45E009.hgt", Src("tile")}}},
      {"a backslash", {{"..\\N45E009.hgt", Src("tile")}}},
      {"a drive", {{"C:N45E009.hgt", Src("tile")}}},
      {"another tile", {{"N45E008.hgt", Src("tile")}}},
      {"the tile in a folder", {{"srtm/N45E009.hgt", Src("tile")}}},
      {"another case", {{"n45e009.hgt", Src("tile")}}},
      {"the archive's own name", {{"N45E009.hgt.zip", Src("tile")}}},
      {"no entry", {}},
      {"one byte short", {{"N45E009.hgt", Src("short")}}},
      {"one byte too long", {{"N45E009.hgt", Src("long")}}},
      {"empty", {{"N45E009.hgt", Src("empty")}}},
      {"the tile twice", {{"N45E009.hgt", Src("tile")}, {"N45E009.hgt", Src("tile")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileAtomic(Raster() + "N45E009.hgt", "an older copy");
    for (const bool stored : {false, true}) {
      MakeZip(Zip(), c.entries, stored, Work());
      EXPECT_THROW(ExtractTileFromZip(ReadWholeFile(Zip()), "N45E009.hgt"), FileError);
      EXPECT_THROW(UnzipTileArchive(Zip(), "N45E009.hgt", Raster()), FileError);
      EXPECT_FALSE(fs::exists(Zip()));
      EXPECT_EQ(ReadWholeFile(Raster() + "N45E009.hgt"), "an older copy");
      EXPECT_EQ(Names(Raster()), std::vector<std::string>{"N45E009.hgt"});
      // Nothing appears beside RasterMaps either, so no entry lands outside the target folder.
      EXPECT_EQ(Names(dir_.Path() + "/Kestrix"), std::vector<std::string>{"RasterMaps"});
    }
  }
}

TEST_F(TileArchiveTest, DamagedArchivesAreRefused) {
  // A stored tile with one byte changed: its checksum no longer matches.
  MakeZip(Zip(), {{"N45E009.hgt", Src("tile")}}, true, Work());
  std::string bytes = ReadWholeFile(Zip());
  // Byte 100000 lies inside the stored tile's data, so flipping it leaves a readable archive whose
  // entry checksum fails.
  bytes[100000] = static_cast<char>(bytes[100000] ^ 0x5A);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a changed byte", bytes},
      {"cut short", bytes.substr(0, bytes.size() / 2)},
      {"a web page", "<html><body>Please log in to use this network.</body></html>\n"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(ExtractTileFromZip(c.bytes, "N45E009.hgt"), FileError);
    WriteFileAtomic(Zip(), c.bytes);
    EXPECT_THROW(UnzipTileArchive(Zip(), "N45E009.hgt", Raster()), FileError);
    EXPECT_FALSE(fs::exists(Zip()));
    EXPECT_TRUE(Names(Raster()).empty());
  }
  // A missing archive, and a tile name that is no tile name.
  EXPECT_THROW(UnzipTileArchive(Zip(), "N45E009.hgt", Raster()), FileError);
  MakeZip(Zip(), {{"../N45E009.hgt", Src("tile")}}, false, Work());
  // A tile name that fails the name check is refused even when an entry has that exact name, and
  // the archive is still deleted.
  EXPECT_THROW(UnzipTileArchive(Zip(), "../N45E009.hgt", Raster()), FileError);
  EXPECT_FALSE(fs::exists(Zip()));
  EXPECT_TRUE(Names(Raster()).empty());
  // A raster-map folder that does not exist: the archive is still deleted.
  MakeZip(Zip(), {{"N45E009.hgt", Src("tile")}}, false, Work());
  // A missing destination folder throws, and the archive is deleted all the same.
  EXPECT_THROW(UnzipTileArchive(Zip(), "N45E009.hgt", dir_.Path() + "/none/"), FileError);
  EXPECT_FALSE(fs::exists(Zip()));
}

}  // namespace
}  // namespace sky
