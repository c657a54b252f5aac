/*
 * Tests for the map file format, which is a 20-byte header followed by int16 samples in row-major
 * order. The header holds float32 north, west, south and east bounds, then uint16 rows and
 * columns, all little-endian. SaveMapFile and EncodeMapFile write this layout, and LoadMapFile and
 * DecodeMapFile read it back. Header builds the bytes by hand and a Python script reads them, so
 * the layout is checked apart from the encoder. The tests also check that damaged input leaves the
 * caller's grid and bounds untouched, and that a failed save keeps the earlier file and leaves no
 * stray file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/MapFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/RunTool.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Returns file names sorted, so a test can compare the whole folder with one expected list and
// catch any temporary file a save leaves behind.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Fills the grid so neighbouring values differ and some are negative. For example, r=0, c=1 gives
// 17-300 = -283. The corners are set to kVoidElevation and 32767 so that the void marker and the
// int16 maximum both make the round trip.
TSIArray SampleGrid(std::size_t rows, std::size_t columns) {
  TSIArray grid(rows, columns);
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < columns; ++c)
      grid(r, c) = static_cast<std::int16_t>((r * 131 + c * 17) % 4000 - 300);
  grid(0, 0) = kVoidElevation;
  grid(rows - 1, columns - 1) = 32767;
  return grid;
}

// A header written out byte by byte: float32 north, west, south, east, then
// uint16 rows and columns, all little-endian.
std::string Header(float north, float west, float south, float east, std::uint16_t rows,
                   std::uint16_t columns) {
  std::string out;
  for (const float f : {north, west, south, east}) {
    const auto v = std::bit_cast<std::uint32_t>(f);
    // Takes the float's bits lowest byte first, so 1.0f (0x3F800000) is written as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  }
  // Writes the low byte first, then the high byte.
  for (const std::uint16_t v : {rows, columns}) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
  }
  return out;
}

TEST(MapFile, WrittenAndReadBack) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/MP-20260105-1012.kxm";
  const MapBounds bounds = {46.2, 45.8, 9.3, 8.7};
  // The shapes cover a single cell, a wide strip and a tall strip.
  for (const auto& [rows, columns] :
       {std::pair<std::size_t, std::size_t>{481, 721}, {1, 1}, {3, 700}, {1201, 2}}) {
    SCOPED_TRACE(rows);
    const TSIArray grid = SampleGrid(rows, columns);
    SaveMapFile(bounds, path, grid);
    // The size is 20 header bytes plus 2 per sample: 481x721 gives 346,801 samples, so 693,622
    // bytes.
    EXPECT_EQ(fs::file_size(path), 20 + rows * columns * 2);
    // The saved bytes must equal the in-memory encoding exactly.
    EXPECT_EQ(ReadWholeFile(path), EncodeMapFile(bounds, grid));
    TSIArray read;
    MapBounds back{};
    LoadMapFile(read, back, path);
    EXPECT_EQ(read, grid);
    // The bounds come back rounded to float32.
    for (std::size_t b = 0; b < 4; ++b) {
      // Bounds are stored as float32, so each one must equal its double rounded to float, which
      // stays within 1e-5 of the input.
      EXPECT_EQ(back[b], static_cast<double>(static_cast<float>(bounds[b])));
      EXPECT_NEAR(back[b], bounds[b], 1e-5);
    }
    TSIArray decoded;
    MapBounds alsoBack{};
    // The second argument is the name DecodeMapFile puts in its error messages.
    DecodeMapFile(ReadWholeFile(path), "map", decoded, alsoBack);
    EXPECT_EQ(decoded, grid);
    EXPECT_EQ(alsoBack, back);
  }
  // Saving four times to one path leaves only that file.
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"MP-20260105-1012.kxm"});
}

// Python reads what we write: the header fields in their order and the
// samples little-endian.
TEST(MapFile, PythonReadsTheLayout) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/map.kxm";
  const TSIArray grid = SampleGrid(5, 7);
  SaveMapFile({-33.0, -33.5, 151.3, 151.1}, path, grid);
  // The script unpacks '<4fHH' at offset 0 and the samples as '<h' from offset 20. With 7 columns,
  // v[7] is grid(1, 0), which confirms row-major order.
  const std::string script =
      "import struct, sys\n"
      "d = open(sys.argv[1], 'rb').read()\n"
      "n, w, s, e, rows, cols = struct.unpack_from('<4fHH', d, 0)\n"
      "v = struct.unpack_from('<%dh' % (rows * cols), d, 20)\n"
      "print('%.4f %.4f %.4f %.4f' % (n, w, s, e), rows, cols, len(d), v[0], v[1], v[7], v[-1])\n";
  ASSERT_EQ(test::RunTool({"/usr/bin/python3", "-c", script, path}, dir.Path() + "/out.txt"), 0);
  std::ifstream in(dir.Path() + "/out.txt");
  std::string north, west, south, east;
  std::size_t rows = 0, columns = 0, size = 0;
  int v0 = 0, v1 = 0, v7 = 0, last = 0;
  in >> north >> west >> south >> east >> rows >> columns >> size >> v0 >> v1 >> v7 >> last;
  ASSERT_TRUE(in);
  EXPECT_EQ(north, "-33.0000");
  EXPECT_EQ(west, "151.1000");
  EXPECT_EQ(south, "-33.5000");
  EXPECT_EQ(east, "151.3000");
  EXPECT_EQ(rows, 5u);
  EXPECT_EQ(columns, 7u);
  EXPECT_EQ(size, 20u + 5 * 7 * 2);
  EXPECT_EQ(v0, grid(0, 0));
  EXPECT_EQ(v1, grid(0, 1));
  EXPECT_EQ(v7, grid(1, 0));
  EXPECT_EQ(last, grid(4, 6));
}

TEST(MapFile, AHandMadeFileReads) {
  std::string bytes = Header(45.5f, 8.25f, 45.0f, 9.75f, 2, 3);
  // These words test byte order and sign: 0x0100 reads as 256, 0xFFFF as -1, and 0x8000 as -32768.
  for (const std::uint16_t v : {0x0001, 0x0100, 0xFFFF, 0x8000, 0x7FFF, 0x03E8}) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>(v >> 8);
  }
  TSIArray grid;
  MapBounds bounds{};
  DecodeMapFile(bytes, "map", grid, bounds);
  EXPECT_EQ(bounds, (MapBounds{45.5, 45.0, 9.75, 8.25}));
  ASSERT_EQ(grid.Rows(), 2u);
  ASSERT_EQ(grid.Columns(), 3u);
  EXPECT_EQ(grid(0, 0), 1);
  EXPECT_EQ(grid(0, 1), 256);
  EXPECT_EQ(grid(0, 2), -1);
  EXPECT_EQ(grid(1, 0), -32768);
  EXPECT_EQ(grid(1, 1), 32767);
  EXPECT_EQ(grid(1, 2), 1000);
  // Row and column counts above 32767 (written as int16, read as uint16).
  const std::string wide = Header(1, 0, 0, 30, 1, 40000) + std::string(80000, '\1');
  DecodeMapFile(wide, "map", grid, bounds);
  EXPECT_EQ(grid.Columns(), 40000u);
  EXPECT_EQ(grid(0, 39999), 0x0101);
  // Encoding the decoded grid reproduces the input bytes exactly.
  EXPECT_EQ(EncodeMapFile(bounds, grid), wide);
}

TEST(MapFile, DamagedFilesAreRefusedBeforeAnythingIsMade) {
  test::TempDir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A valid 2x3 file: the header plus 6 zero samples, 32 bytes in all.
  const std::string good = Header(45.5f, 8.25f, 45.0f, 9.75f, 2, 3) + std::string(12, '\0');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"shorter than the header", good.substr(0, 19)},
      {"the header alone", good.substr(0, 20)},
      {"0 rows", Header(45.5f, 8.25f, 45.0f, 9.75f, 0, 3)},
      {"0 columns", Header(45.5f, 8.25f, 45.0f, 9.75f, 2, 0) + std::string(4, '\0')},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte too long", good + "x"},
      {"one sample too long", good + "xy"},
      {"sizes beyond the file", Header(45.5f, 8.25f, 45.0f, 9.75f, 65535, 65535) + "abcd"},
      {"a bound that is no number", Header(nan, 8.25f, 45.0f, 9.75f, 2, 3) + good.substr(20)},
      {"a latitude beyond 90", Header(45.5f, 8.25f, -91.0f, 9.75f, 2, 3) + good.substr(20)},
      {"a longitude beyond 180", Header(45.5f, 181.0f, 45.0f, 9.75f, 2, 3) + good.substr(20)},
      {"infinite",
       Header(45.5f, 8.25f, 45.0f, std::numeric_limits<float>::infinity(), 2, 3) + good.substr(20)},
  };
  // These are sentinel outputs; every refused case must leave them unchanged.
  const TSIArray before(1, 2, 55);
  const MapBounds kept = {1, 2, 3, 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Path() + "/damaged.kxm";
    WriteFileAtomic(path, c.bytes);
    TSIArray grid = before;
    MapBounds bounds = kept;
    try {
      LoadMapFile(grid, bounds, path);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      // The error message must name the file that was read.
      EXPECT_NE(std::string(e.what()).find("damaged.kxm"), std::string::npos) << e.what();
    }
    EXPECT_EQ(grid, before);
    EXPECT_EQ(bounds, kept);
    EXPECT_THROW(DecodeMapFile(c.bytes, "map", grid, bounds), FileError);
    EXPECT_EQ(grid, before);
    EXPECT_EQ(bounds, kept);
  }
  TSIArray grid;
  MapBounds bounds{};
  // Both a missing path and a directory must raise FileError.
  EXPECT_THROW(LoadMapFile(grid, bounds, dir.Path() + "/none.kxm"), FileError);
  EXPECT_THROW(LoadMapFile(grid, bounds, dir.Path()), FileError);
  // The good one reads.
  WriteFileAtomic(dir.Path() + "/good.kxm", good);
  LoadMapFile(grid, bounds, dir.Path() + "/good.kxm");
  EXPECT_EQ(grid, TSIArray(2, 3, 0));
}

TEST(MapFile, ReversedBoundsAreRefusedWithTheMessageOfCreation) {
  test::TempDir dir;
  const std::string samples(2 * 2 * 3, '\0');
  // Both readers report this same reason. LoadMapFile puts the path in quotes in front of it,
  // while DecodeMapFile puts the given name in front of it unquoted.
  const std::string reason =
      "its bounds are reversed. The north bound must lie north of the south bound and the east "
      "bound east of the west bound.";
  // north, west, south, east
  const struct {
    const char* what;
    float n, w, s, e;
    bool refused;
  } cases[] = {
      {"north south of south", 45.0f, 8.25f, 45.5f, 9.75f, true},
      {"west east of east", 45.5f, 9.75f, 45.0f, 8.25f, true},
      {"both", 45.0f, 9.75f, 45.5f, 8.25f, true},
      {"south of the equator, north below south", -34.0f, 151.1f, -33.5f, 151.3f, true},
      {"across the antimeridian west to east", 1.0f, 179.5f, 0.5f, -179.5f, true},
      {"a hair apart", 45.0f, 8.25f, std::nextafter(45.0f, 46.0f), 9.75f, true},
      {"in order", 45.5f, 8.25f, 45.0f, 9.75f, false},
      {"in order west of Greenwich", -33.5f, -151.3f, -34.0f, -151.1f, false},
  };
  const TSIArray before(1, 2, 55);
  const MapBounds kept = {1, 2, 3, 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = Header(c.n, c.w, c.s, c.e, 2, 3) + samples;
    const std::string path = dir.Path() + "/reversed.kxm";
    WriteFileAtomic(path, bytes);
    TSIArray grid = before;
    MapBounds bounds = kept;
    if (!c.refused) {
      LoadMapFile(grid, bounds, path);
      // The bounds come back in MapBounds order (north, south, east, west), not in the file's
      // order.
      EXPECT_EQ(bounds, (MapBounds{c.n, c.s, c.e, c.w}));
      EXPECT_EQ(grid, TSIArray(2, 3, 0));
      continue;
    }
    try {
      LoadMapFile(grid, bounds, path);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "\"" + path + "\" is not a map file: " + reason);
    }
    EXPECT_EQ(grid, before);
    EXPECT_EQ(bounds, kept);
    try {
      DecodeMapFile(bytes, "map", grid, bounds);
      ADD_FAILURE() << "decoded";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "map is not a map file: " + reason);
    }
    EXPECT_EQ(grid, before);
    EXPECT_EQ(bounds, kept);
  }
}

TEST(MapFile, NoMapIsSavedAndAFailedSaveKeepsTheFile) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/map.kxm";
  const MapBounds bounds = {46.2, 45.8, 9.3, 8.7};
  // The saver refuses an empty grid, zero rows, and 65536 rows (one more than a uint16 holds)
  // before it creates any file.
  EXPECT_THROW(SaveMapFile(bounds, path, TSIArray()), FileError);
  EXPECT_THROW(SaveMapFile(bounds, path, TSIArray(0, 5)), FileError);
  EXPECT_THROW(SaveMapFile(bounds, path, TSIArray(65536, 1)), FileError);
  EXPECT_TRUE(Names(dir.Path()).empty());

  // This earlier save gives a file that the failed saves below must not disturb.
  const TSIArray small = SampleGrid(3, 4);
  SaveMapFile(bounds, path, small);
  const std::string before = ReadWholeFile(path);
  EXPECT_THROW(SaveMapFile(bounds, path, TSIArray()), FileError);
  {
    // A disk that fills up part-way.
    test::FileSizeLimit limit(100000);
    EXPECT_THROW(SaveMapFile(bounds, path, SampleGrid(481, 721)), FileError);
  }
  // After the failed saves, the old contents are intact and no partial or temporary file remains.
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"map.kxm"});
  // Saving into a folder that does not exist raises FileError.
  EXPECT_THROW(SaveMapFile(bounds, dir.Path() + "/missing/map.kxm", small), FileError);
}

}  // namespace
}  // namespace sky
