#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/FileIO.h"
#include "formats/HgtMosaic.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RunTool.h"
#include "tests/support/SrtmFixtures.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

long FloorDiv(long a, long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The sample that belongs at a position counted in samples (1200 to the
// degree) from the equator and the Greenwich meridian, in a window whose
// tiles reach down to latS and east to lonE. A line that two tiles share is
// the south or east tile's (read after the other), unless that tile is not
// part of the window.
std::int16_t ExpectedSample(long lat, long lon, int latS, int lonE) {
  const long tileLat = std::max<long>(FloorDiv(lat - 1, 1200), latS);
  const long tileLon = std::min<long>(FloorDiv(lon, 1200), lonE);
  return test::PositionSample(static_cast<int>(tileLat), static_cast<int>(tileLon),
                              static_cast<std::size_t>((tileLat + 1) * 1200 - lat),
                              static_cast<std::size_t>(lon - tileLon * 1200));
}

long NearestSample(double degrees) { return std::lround(degrees * 1200); }

struct WindowCase {
  const char* what;
  MapBounds bounds;
  int latS, lonE;  // the southern and eastern tile of the window
};

const WindowCase kWindows[] = {
    {"two tile rows (the worked example)", {46.2, 45.8, 9.3, 8.7}, 45, 9},
    {"one tile row", {45.9, 45.1, 9.6, 9.2}, 45, 9},
    {"three tile rows", {47.5, 45.25, 9.5, 9.25}, 45, 9},
    {"across the equator", {0.5, -0.5, 10.5, 10.25}, -1, 10},
    {"across the Greenwich meridian", {51.6, 51.4, 1.2, -0.3}, 51, 1},
    {"north on a negative whole degree", {-33.0, -33.5, 151.3, 151.1}, -34, 151},
    {"on negative whole degrees", {-1.0, -2.0, -1.0, -2.0}, -3, -2},
};

class HgtMosaicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    fs::create_directories(Tiles());
    const int tiles[][2] = {{46, 8},    {46, 9},  {45, 8},  {45, 9},  {47, 9},
                            {0, 10},    {-1, 10}, {51, -1}, {51, 0},  {51, 1},
                            {-34, 151}, {-2, -3}, {-2, -2}, {-3, -3}, {-3, -2}};
    for (const auto& t : tiles) test::WritePositionTile(Tiles(), t[0], t[1]);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Tiles() { return dir_->Path() + "/RasterMaps/"; }
  std::string Folder(const std::string& name) {
    const std::string path = dir_->Path() + "/" + name + "/";
    fs::create_directories(path);
    return path;
  }

  static test::TempDir* dir_;
  HgtMosaic mosaic_;
  TSIArray grid_;
  std::vector<std::string> missing_;
  std::int32_t min_ = -1, max_ = -1;
};
test::TempDir* HgtMosaicTest::dir_ = nullptr;

TEST_F(HgtMosaicTest, EverySampleComesFromWhereItLies) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(mosaic_.BuildTerrainFromHgt(Tiles(), c.bounds, grid_, missing_, min_, max_),
              TerrainResult::Built);
    EXPECT_TRUE(missing_.empty());
    const long top = NearestSample(c.bounds[kNorth]), left = NearestSample(c.bounds[kWest]);
    ASSERT_EQ(grid_.Rows(), static_cast<std::size_t>(top - NearestSample(c.bounds[kSouth]) + 1));
    ASSERT_EQ(grid_.Columns(), static_cast<std::size_t>(NearestSample(c.bounds[kEast]) - left + 1));
    std::int32_t lowest = 9999, highest = 0;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < grid_.Rows(); ++i)
      for (std::size_t j = 0; j < grid_.Columns(); ++j) {
        const std::int16_t expected =
            ExpectedSample(top - static_cast<long>(i), left + static_cast<long>(j), c.latS, c.lonE);
        if (grid_(i, j) != expected && wrong++ < 5)
          ADD_FAILURE() << "sample " << i << "," << j << " is " << grid_(i, j) << ", not "
                        << expected;
        lowest = std::min<std::int32_t>(lowest, expected);
        highest = std::max<std::int32_t>(highest, expected);
      }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(min_, lowest);
    EXPECT_EQ(max_, highest);
  }
  // The worked example's grid has 481 rows of 721 samples.
  ASSERT_EQ(mosaic_.BuildTerrainFromHgt(Tiles(), kWindows[0].bounds, grid_, missing_, min_, max_),
            TerrainResult::Built);
  EXPECT_EQ(grid_.Rows(), 481u);
  EXPECT_EQ(grid_.Columns(), 721u);
}

TEST_F(HgtMosaicTest, MissingAndDamagedTilesAreListedAndTheGridIsKept) {
  const std::string folder = Folder("missing");
  test::WritePositionTile(folder, 46, 8);
  std::string tile = test::TileFileBytes([](std::size_t, std::size_t) { return 300; });
  tile.pop_back();  // one byte short
  WriteFileAtomic(folder + "N46E009.hgt", tile);
  tile += "xy";  // one byte too long
  WriteFileAtomic(folder + "N45E009.hgt", tile);
  fs::create_directories(folder + "N47E008.hgt");  // a folder of that name

  const TSIArray before(2, 3, 77);
  grid_ = before;
  min_ = 12;
  max_ = 34;
  const std::vector<std::string> expected = {"N46E009.hgt", "N45E008.hgt", "N45E009.hgt"};
  EXPECT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {46.2, 45.8, 9.3, 8.7}, grid_, missing_, min_, max_),
      TerrainResult::TilesMissing);
  EXPECT_EQ(missing_, expected);
  EXPECT_EQ(MissingTiles(folder, CutMapWindow({46.2, 45.8, 9.3, 8.7})), expected);
  EXPECT_EQ(grid_, before);
  EXPECT_EQ(min_, 12);
  EXPECT_EQ(max_, 34);
  EXPECT_EQ(mosaic_.TilesRead(), 0u);  // nothing is read while a tile is missing

  EXPECT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {47.2, 46.8, 8.5, 8.2}, grid_, missing_, min_, max_),
      TerrainResult::TilesMissing);
  EXPECT_EQ(missing_, (std::vector<std::string>{"N47E008.hgt"}));
  EXPECT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {0.5, -0.5, -0.25, -0.5}, grid_, missing_, min_, max_),
      TerrainResult::TilesMissing);
  EXPECT_EQ(missing_, (std::vector<std::string>{"N00W001.hgt", "S01W001.hgt"}));

  // Bounds that make no window: nothing is listed and the grid stays.
  missing_ = {"earlier"};
  EXPECT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {46.2, 46.2, 9.3, 8.7}, grid_, missing_, min_, max_),
      TerrainResult::BadBounds);
  EXPECT_TRUE(missing_.empty());
  EXPECT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {46.2, 45.8, 8.7, 9.3}, grid_, missing_, min_, max_),
      TerrainResult::BadBounds);
  EXPECT_EQ(grid_, before);
}

// Voids take the sample read before them: tiles north row first, each row
// west to east, each tile row by row.
TEST_F(HgtMosaicTest, VoidsTakeTheSampleReadBeforeThemAcrossTiles) {
  const std::string folder = Folder("voids");
  const auto write = [&](const char* name, int leadingVoids, std::int16_t value,
                         std::int16_t last) {
    // Voids as the bytes 0x80 0x00 of the file.
    WriteFileAtomic(folder + name, test::TileFileBytes(
                                       [=](std::size_t r, std::size_t c) {
                                         if (r == 1200 && c == 1200) return last;
                                         return static_cast<std::int16_t>(value + (r + c) % 50);
                                       },
                                       [=](std::size_t r, std::size_t c) {
                                         return (r == 0 && static_cast<int>(c) < leadingVoids) ||
                                                (r == 600 && c == 600);
                                       }));
  };
  write("N46E008.hgt", 3, 100, 111);
  write("N46E009.hgt", 4, 200, 222);
  WriteFileAtomic(folder + "N45E008.hgt", test::VoidTileBytes());
  write("N45E009.hgt", 2, 400, 444);

  // The four tiles whole: 2401 x 2401 samples.
  const MapBounds whole = {46.9999, 45.0, 9.9999, 8.0};
  const auto check = [&]() {
    ASSERT_EQ(grid_.Rows(), 2401u);
    ASSERT_EQ(grid_.Columns(), 2401u);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(grid_(0, c), kFirstVoidFill);
    EXPECT_EQ(grid_(0, 3), 100 + 3);
    EXPECT_EQ(grid_(600, 600), 100 + 1199 % 50);                            // the sample before it
    for (std::size_t c = 1200; c < 1204; ++c) EXPECT_EQ(grid_(0, c), 111);  // N46E009's start
    EXPECT_EQ(grid_(0, 1204), 200 + 4);
    EXPECT_EQ(grid_(1, 1200), 200 + 1);
    // N45E008 holds no elevation: all of it takes N46E009's last sample,
    // and so does the start of N45E009.
    EXPECT_EQ(grid_(1200, 0), 222);
    EXPECT_EQ(grid_(2400, 1199), 222);
    EXPECT_EQ(grid_(1800, 700), 222);
    EXPECT_EQ(grid_(1200, 1200), 222);
    EXPECT_EQ(grid_(1200, 1201), 222);
    EXPECT_EQ(grid_(1200, 1202), 400 + 2);
    EXPECT_EQ(grid_(2400, 2400), 444);
  };
  ASSERT_EQ(mosaic_.BuildTerrainFromHgt(folder, whole, grid_, missing_, min_, max_),
            TerrainResult::Built);
  check();
  EXPECT_EQ(min_, 0);
  EXPECT_EQ(max_, 449);  // N45E009 holds 400 to 449
  // N46E009 read first: its first samples have nothing before them.
  ASSERT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {46.9999, 46.5, 9.5, 9.0}, grid_, missing_, min_, max_),
      TerrainResult::Built);
  for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(grid_(0, c), kFirstVoidFill);
  EXPECT_EQ(grid_(0, 4), 204);
  // And the whole again, from the tiles kept.
  ASSERT_EQ(mosaic_.BuildTerrainFromHgt(folder, whole, grid_, missing_, min_, max_),
            TerrainResult::Built);
  check();
  EXPECT_EQ(mosaic_.TilesRead(), 4u);
}

TEST_F(HgtMosaicTest, TilesAreReadOnceAndAgainWhenReplaced) {
  const std::string folder = Folder("kept");
  for (const auto& t : {std::pair{46, 8}, {46, 9}, {45, 8}, {45, 9}, {47, 9}})
    test::WritePositionTile(folder, t.first, t.second);
  ASSERT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {46.2, 45.8, 9.3, 8.7}, grid_, missing_, min_, max_),
      TerrainResult::Built);
  EXPECT_EQ(mosaic_.TilesRead(), 4u);
  EXPECT_EQ(mosaic_.TilesKept(), 4u);
  // Fine tuning within the same tiles reads none of them again.
  for (const MapBounds& b : {MapBounds{46.1, 45.7, 9.2, 8.8}, MapBounds{46.9, 45.1, 9.9, 8.1},
                             MapBounds{45.9, 45.7, 9.9, 9.1}, MapBounds{46.2, 45.8, 9.3, 8.7}})
    ASSERT_EQ(mosaic_.BuildTerrainFromHgt(folder, b, grid_, missing_, min_, max_),
              TerrainResult::Built);
  EXPECT_EQ(mosaic_.TilesRead(), 4u);
  const TSIArray first = grid_;
  const long top = NearestSample(46.2), left = NearestSample(8.7);
  const std::size_t south = 400, east = 600;  // a sample inside N45E009
  ASSERT_EQ(first(south, east), ExpectedSample(top - south, left + east, 45, 9));

  // A tile downloaded since (a new file put in its place) is read afresh.
  WriteFileAtomic(folder + "N45E009.hgt",
                  test::TileFileBytes([](std::size_t, std::size_t) { return 1234; }));
  ASSERT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {46.2, 45.8, 9.3, 8.7}, grid_, missing_, min_, max_),
      TerrainResult::Built);
  EXPECT_EQ(mosaic_.TilesRead(), 5u);
  EXPECT_EQ(grid_(south, east), 1234);
  EXPECT_EQ(grid_(10, 10), first(10, 10));

  // So is a tile rewritten in place.
  {
    std::ofstream out(folder + "N45E009.hgt", std::ios::binary | std::ios::in);
    out << test::TileFileBytes([](std::size_t, std::size_t) { return 4321; });
  }
  const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "N45E009.hgt").c_str(), times, 0), 0);
  ASSERT_EQ(
      mosaic_.BuildTerrainFromHgt(folder, {46.2, 45.8, 9.3, 8.7}, grid_, missing_, min_, max_),
      TerrainResult::Built);
  EXPECT_EQ(mosaic_.TilesRead(), 6u);
  EXPECT_EQ(grid_(south, east), 4321);

  // A mosaic that keeps no more than the last window's tiles.
  HgtMosaic lean(0);
  ASSERT_EQ(lean.BuildTerrainFromHgt(folder, {46.2, 45.8, 9.3, 8.7}, grid_, missing_, min_, max_),
            TerrainResult::Built);
  EXPECT_EQ(lean.TilesKept(), 4u);
  ASSERT_EQ(lean.BuildTerrainFromHgt(folder, {47.5, 47.2, 9.5, 9.2}, grid_, missing_, min_, max_),
            TerrainResult::Built);
  EXPECT_EQ(lean.TilesKept(), 1u);
  EXPECT_EQ(lean.TilesRead(), 5u);
  // One that keeps up to two tiles besides.
  HgtMosaic two(2);
  ASSERT_EQ(two.BuildTerrainFromHgt(folder, {46.2, 45.8, 9.3, 8.7}, grid_, missing_, min_, max_),
            TerrainResult::Built);
  ASSERT_EQ(two.BuildTerrainFromHgt(folder, {47.5, 47.2, 9.5, 9.2}, grid_, missing_, min_, max_),
            TerrainResult::Built);
  EXPECT_EQ(two.TilesKept(), 2u);
  ASSERT_EQ(two.BuildTerrainFromHgt(folder, {46.2, 45.8, 9.3, 8.7}, grid_, missing_, min_, max_),
            TerrainResult::Built);
  EXPECT_EQ(two.TilesRead(), 4u + 1u + 3u);
}

// The real tile: the window around Mount Washington holds its summit, 1908 m,
// where the summit lies (44.2706 N, 71.3033 W); python reads the same window.
TEST_F(HgtMosaicTest, TheRealTileGivesMountWashingtonWhereItIs) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const std::string folder = Folder("real");
  fs::copy_file(SKYBENCH_TESTDATA_DIR "/hgt/N44W072.hgt", folder + "N44W072.hgt");
  const MapBounds bounds = {44.3, 44.25, -71.25, -71.35};
  ASSERT_EQ(mosaic_.BuildTerrainFromHgt(folder, bounds, grid_, missing_, min_, max_),
            TerrainResult::Built);
  EXPECT_EQ(max_, 1908);
  ASSERT_EQ(grid_.Rows(), 61u);
  ASSERT_EQ(grid_.Columns(), 121u);
  const auto top = std::max_element(grid_.Samples().begin(), grid_.Samples().end());
  const std::size_t at = static_cast<std::size_t>(top - grid_.Samples().begin());
  EXPECT_NEAR(44.3 - static_cast<double>(at / grid_.Columns()) / 1200, 44.2706, 1.0 / 1200);
  EXPECT_NEAR(-71.35 + static_cast<double>(at % grid_.Columns()) / 1200, -71.3033, 1.0 / 1200);

  // Rows 840 to 900 and columns 780 to 900 of the tile, read by python.
  const std::string script =
      "import struct, sys\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "v = [struct.unpack_from('>h', d, 2 * (r * 1201 + c))[0]\n"
      "     for r in range(840, 901) for c in range(780, 901)]\n"
      "print(min(v), max(v), v[0], v[-1], sum(v))\n";
  test::TempDir work;
  ASSERT_EQ(test::RunTool({"/usr/bin/python3", "-c", script, folder + "N44W072.hgt"},
                          work.Path() + "/out.txt"),
            0);
  std::ifstream in(work.Path() + "/out.txt");
  long lowest = 0, highest = 0, first = 0, last = 0, sum = 0;
  in >> lowest >> highest >> first >> last >> sum;
  ASSERT_TRUE(in);
  EXPECT_EQ(min_, lowest);
  EXPECT_EQ(max_, highest);
  EXPECT_EQ(grid_(0, 0), first);
  EXPECT_EQ(grid_(60, 120), last);
  long ours = 0;
  for (const std::int16_t v : grid_.Samples()) ours += v;
  EXPECT_EQ(ours, sum);
}

}  // namespace
}  // namespace sky
