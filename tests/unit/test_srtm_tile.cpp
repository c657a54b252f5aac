/*
 * Checks SRTM elevation tiles: the tile index and file name for a coordinate, the check of tile
 * names, decoding the big-endian 16-bit samples with void filling, and refusing files of any other
 * size. A real tile is compared sample by sample with python's struct reading of the same bytes.
 * Synthetic tiles come from the support helpers TileFileBytes and VoidTileBytes. Sample (r, c)
 * lies at index r * 1201 + c. Rows step 1/1200 degree south from the tile's north edge, and
 * columns step east from its west edge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "formats/ElevationGrid.h"
#include "formats/SrtmTile.h"
#include "tests/support/RealFiles.h"
#include "tests/support/RunTool.h"
#include "tests/support/SrtmFixtures.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

const std::string kRealTile = SKYBENCH_TESTDATA_DIR "/hgt/N44W072.hgt";

// Non-negative values are truncated, and -0.0 counts as non-negative. Negative values go one below
// their truncation, so -0.5 gives -1 and -1.0 gives -2.
TEST(SrtmTile, TheTileIndexOfACoordinate) {
  const struct {
    double degrees;
    int index;
  } cases[] = {{46.2, 46}, {45.0, 45},   {0.7, 0},     {0.0, 0},     {-0.0, 0},    {-0.5, -1},
               {-1.0, -2}, {-33.0, -34}, {-33.5, -34}, {-71.3, -72}, {179.9, 179}, {-180.0, -181}};
  for (const auto& c : cases) EXPECT_EQ(TileIndex(c.degrees), c.index) << c.degrees;
}

// A name is N or S with two digits of the absolute latitude index, then E or W with three digits
// of the absolute longitude index, then ".hgt". The support helper TileFileName must build the
// same name.
TEST(SrtmTile, TileNamesGiveTheSouthWestCorner) {
  const struct {
    int lat, lon;
    const char* name;
  } cases[] = {{45, 9, "N45E009.hgt"},     {46, 8, "N46E008.hgt"},   {-1, -1, "S01W001.hgt"},
               {0, 0, "N00E000.hgt"},      {44, -72, "N44W072.hgt"}, {-34, 151, "S34E151.hgt"},
               {-90, -180, "S90W180.hgt"}, {89, 179, "N89E179.hgt"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TileName(c.lat, c.lon), c.name);
    EXPECT_EQ(test::TileFileName(c.lat, c.lon), c.name);
    EXPECT_TRUE(IsTileName(c.name)) << c.name;
  }
  // A bound at -0.5 degrees needs a tile named with "S" and "01", or "W" and "001".
  EXPECT_EQ(TileName(TileIndex(-0.5), TileIndex(9.5)), "S01E009.hgt");
  // A negative index is written by its magnitude, so longitude index -1 becomes "W001".
  EXPECT_EQ(TileName(TileIndex(45.5), TileIndex(-0.5)), "N45W001.hgt");
  // These rejections show that only the exact pattern passes: upper-case hemisphere letters,
  // exactly two and three digits, lower-case ".hgt", and no folder part or extra suffix.
  for (const char* name : {"", "N45E009", "N45E009.hgt.zip", "n45e009.hgt", "N45E09.hgt",
                           "N045E009.hgt", "X45E009.hgt", "N45X009.hgt", "N4aE009.hgt",
                           "../N45E009.hgt", "N45E009.HGT", "/N45E009.hg"})
    EXPECT_FALSE(IsTileName(name)) << name;
  // TilePath adds a "/" only when the folder does not already end in one.
  EXPECT_EQ(TilePath("/maps/RasterMaps/", "N45E009.hgt"), "/maps/RasterMaps/N45E009.hgt");
  EXPECT_EQ(TilePath("/maps/RasterMaps", "N45E009.hgt"), "/maps/RasterMaps/N45E009.hgt");
}

// The real tile read by the program, against python's reading of the same
// bytes (struct, big-endian).
TEST(SrtmTile, TheRealTileReadsAsPythonReadsIt) {
  SKYBENCH_REQUIRE_REAL_FILES();
  test::TempDir dir;
  // The script prints the byte count, the lowest and highest sample, the row and column of the
  // first highest sample, and the number of -32768 voids. It then prints one line with the value
  // for each "row,column" argument.
  const std::string script =
      "import struct, sys\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "v = struct.unpack('>%dh' % (len(d) // 2), d)\n"
      "top = max(v)\n"
      "print(len(d), min(v), top, v.index(top) // 1201, v.index(top) % 1201, v.count(-32768))\n"
      "for rc in sys.argv[2:]:\n"
      "    r, c = map(int, rc.split(','))\n"
      "    print(r, c, v[r * 1201 + c])\n";
  // The four corners, the centre and a few inner points are read by both sides.
  const std::vector<std::pair<std::size_t, std::size_t>> where = {
      {0, 0}, {0, 1200}, {1200, 0}, {1200, 1200}, {600, 600}, {875, 836}, {17, 1003}, {1073, 1198}};
  std::vector<std::string> args = {"/usr/bin/python3", "-c", script, kRealTile};
  for (const auto& [r, c] : where) args.push_back(std::to_string(r) + "," + std::to_string(c));
  const std::string out = dir.Path() + "/python.txt";
  ASSERT_EQ(test::RunTool(args, out), 0);
  std::ifstream in(out);
  std::size_t size = 0, topRow = 0, topColumn = 0, voids = 0;
  int lowest = 0, highest = 0;
  in >> size >> lowest >> highest >> topRow >> topColumn >> voids;
  ASSERT_TRUE(in);
  // What the file is known to hold: 115 to 1908 m, no voids, the summit of
  // Mount Washington (44.2706 N, 71.3033 W) as the highest sample.
  EXPECT_EQ(size, kSrtmTileBytes);
  EXPECT_EQ(lowest, 115);
  EXPECT_EQ(highest, 1908);
  EXPECT_EQ(voids, 0u);
  // Row 0 lies at 45 N and each row is 1/1200 degree further south, so the highest sample must
  // land within one step of the known summit latitude.
  EXPECT_NEAR(45.0 - topRow / 1200.0, 44.2706, 1.0 / 1200);
  EXPECT_NEAR(-72.0 + topColumn / 1200.0, -71.3033, 1.0 / 1200);

  const SrtmTile tile = ReadSrtmTile(kRealTile);
  ASSERT_EQ(tile.Samples.size(), kSrtmTileSamples);
  EXPECT_EQ(tile.LeadingVoids, 0u);
  EXPECT_EQ(*std::min_element(tile.Samples.begin(), tile.Samples.end()), lowest);
  const auto top = std::max_element(tile.Samples.begin(), tile.Samples.end());
  EXPECT_EQ(*top, highest);
  // max_element and python's index both find the first highest sample, so the two positions must
  // agree.
  EXPECT_EQ(static_cast<std::size_t>(top - tile.Samples.begin()), topRow * 1201 + topColumn);
  for (std::size_t k = 0; k < where.size(); ++k) {
    std::size_t r = 0, c = 0;
    int v = 0;
    in >> r >> c >> v;
    ASSERT_TRUE(in);
    EXPECT_EQ(tile.Samples[r * 1201 + c], v) << r << "," << c;
  }
  // The same bytes decoded from memory.
  std::ifstream file(kRealTile, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  // Decoding the file's bytes in memory must give exactly the samples that ReadSrtmTile gives from
  // its path.
  EXPECT_EQ(DecodeSrtmTile(bytes.str()).Samples, tile.Samples);
}

// A void as the published format has it: the bytes 0x80 0x00.
constexpr std::int16_t kVoid = -32768;

// A void takes the sample before it in file order, so a void at the start of a row takes the last
// sample of the row above. Voids before any elevation stay -32768 and are counted in LeadingVoids.
TEST(SrtmTile, AVoidTakesTheSampleBeforeItAcrossRows) {
  const auto sample = [](std::size_t r, std::size_t c) -> std::int16_t {
    // Only the exact bytes 0x80 0x00 mark a void. The neighbouring value -32767 and the void's
    // bytes in swapped order are ordinary samples.
    if (r == 20 && c == 20) return -32767;  // 0x80 0x01: the lowest elevation, no void
    if (r == 20 && c == 21) return 0x0080;  // 0x00 0x80: a void's bytes swapped, no void
    return static_cast<std::int16_t>(r * 10 + c % 7 - 500);
  };
  const auto isVoid = [](std::size_t r, std::size_t c) {
    return (r == 0 && c < 5)                  // before any elevation
           || (r == 3 && (c == 7 || c == 8))  // within a row
           || (r == 10 && c == 0)             // at the start of a row
           || (r == 1200 && c == 1200);       // the last sample
  };
  test::TempDir dir;
  const std::string bytes = test::TileFileBytes(sample, isVoid);
  // Five leading voids come first. The sixth sample is 0*10 + 5%7 - 500 = -495, which is 0xFE11 in
  // big-endian order.
  EXPECT_EQ(bytes.substr(0, 12),
            std::string("\x80\x00\x80\x00\x80\x00\x80\x00\x80\x00\xFE\x11", 12));
  std::ofstream(dir.Path() + "/N45E009.hgt", std::ios::binary) << bytes;
  const SrtmTile tile = DecodeSrtmTile(bytes);
  EXPECT_EQ(ReadSrtmTile(dir.Path() + "/N45E009.hgt").Samples, tile.Samples);
  const auto at = [&](std::size_t r, std::size_t c) { return tile.Samples[r * 1201 + c]; };
  EXPECT_EQ(tile.LeadingVoids, 5u);
  for (std::size_t c = 0; c < 5; ++c) EXPECT_EQ(at(0, c), kVoid);
  EXPECT_EQ(at(0, 5), sample(0, 5));
  EXPECT_EQ(at(3, 7), sample(3, 6));
  // Two voids in a row both take (3,6), the last real sample, and do not chain from each other.
  EXPECT_EQ(at(3, 8), sample(3, 6));
  // (10,0) is the first sample of its row, so it takes the last sample of row 9.
  EXPECT_EQ(at(10, 0), sample(9, 1200));
  EXPECT_EQ(at(1200, 1200), sample(1200, 1199));
  EXPECT_EQ(tile.Last(), sample(1200, 1199));
  EXPECT_EQ(at(500, 17), sample(500, 17));
  // -500 + 7*10 + 3%7 = -427, which can only come out if the bytes are swapped into host order.
  EXPECT_EQ(at(7, 3), -500 + 70 + 3);  // row and column in host order
  EXPECT_EQ(at(20, 20), -32767);
  EXPECT_EQ(at(20, 21), 128);
  EXPECT_EQ(at(20, 22), sample(20, 22));

  // Samples (0,0), (0,1) and (3,7) void: two leading voids, and (3,7) takes
  // the value of (3,6).
  const SrtmTile three = DecodeSrtmTile(test::TileFileBytes(
      sample, [](std::size_t r, std::size_t c) { return r == 0 ? c < 2 : r == 3 && c == 7; }));
  EXPECT_EQ(three.LeadingVoids, 2u);
  EXPECT_EQ(three.Samples[0], kVoid);
  EXPECT_EQ(three.Samples[1], kVoid);
  EXPECT_EQ(three.Samples[2], sample(0, 2));
  EXPECT_EQ(three.Samples[3 * 1201 + 7], sample(3, 6));
  EXPECT_EQ(three.Samples[3 * 1201 + 8], sample(3, 8));

  // A tile of voids alone.
  const SrtmTile empty = DecodeSrtmTile(test::VoidTileBytes());
  // When every sample is a void, all of them count as leading and Last() returns the void value.
  EXPECT_EQ(empty.LeadingVoids, kSrtmTileSamples);
  EXPECT_EQ(empty.Last(), kVoid);
}

TEST(SrtmTile, ATileOfAnyOtherSizeIsRefused) {
  test::TempDir dir;
  const std::string tile = test::TileFileBytes([](std::size_t, std::size_t) { return 7; });
  // Sizes one or two bytes off either way, and zero, throw FileError both when decoding bytes and
  // when reading a file.
  for (const std::size_t size : {std::size_t{0}, kSrtmTileBytes - 1, kSrtmTileBytes + 1,
                                 kSrtmTileBytes - 2, kSrtmTileBytes + 2}) {
    std::string bytes = tile;
    bytes.resize(size, '\0');
    EXPECT_THROW(DecodeSrtmTile(bytes), FileError) << size;
    const std::string path = dir.Path() + "/N45E009.hgt";
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_THROW(ReadSrtmTile(path), FileError) << size;
  }
  // A missing file and a folder path throw FileError as well.
  EXPECT_THROW(ReadSrtmTile(dir.Path() + "/N00E000.hgt"), FileError);
  EXPECT_THROW(ReadSrtmTile(dir.Path()), FileError);  // a folder
}

}  // namespace
}  // namespace sky
