// The airspace image and own airspace file (.kxs): hand-made golden bytes,
// every field against an encoder written in Python, save and load round
// trips, and every kind of damaged file refused without touching the list.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/Errors.h"
#include "data/FileIO.h"
#include "formats/AirspaceFile.h"
#include "formats/AirspaceGrid.h"
#include "formats/AirspaceImage.h"
#include "formats/OpenAirReader.h"
#include "tests/support/PythonAirspaceImage.h"
#include "tests/support/PythonNumbers.h"
#include "tests/support/RealFiles.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

// Renders each byte as two upper-case hex digits, high half first, so golden bytes read as text;
// e.g. byte 0xB6 gives "B6". Bytes are taken as unsigned char so that values above 0x7F shift to
// 8..F rather than going negative.
std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Reverses Hex: each pair of digits becomes one byte, so "FFFF" gives two 0xFF bytes. An odd last
// digit is dropped because a pair needs i + 1 < size, and a pair that is not hex makes std::stoi
// throw.
std::string Bytes(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// A circle with no points, only a centre and a radius. The upper altitude 70000 does not fit 16
// bits and the radius 9259.8 is not whole, so the byte test shows what the image does to such
// values.
TAirSpace Circle() {
  TAirSpace a;
  a.ClassCode = 4;
  a.Name = "Ctr Test";
  a.Lower = {0, 0, -1, kRefAgl};
  a.Upper = {70000, 95, 0, kRefFlightLevel};
  a.CenterLat = 45.5;
  a.CenterLon = 7.25;
  a.Radius = 9259.8;
  a.MaxLat = 45.583;
  a.MinLat = 45.417;
  a.MaxLon = 7.369;
  a.MinLon = 7.131;
  return a;
}

// A closed polygon south of the equator: five points with the first repeated last, and a box that
// encloses them. Its name is 45 bytes long, so the image has to cut it.
TAirSpace Polygon() {
  TAirSpace a;
  a.ClassCode = 7;
  a.Name = "A POLYGON NAME OF FORTY-FIVE CHARACTERS LONG";  // 45 with the blank below
  a.Name += "!";
  a.Lower = {2286, 0, 0, kRefMsl};
  a.Upper = {2895, 95, 0, kRefFlightLevel};
  a.Points = {{-15.25, 35.5}, {-15.25, 35.75}, {-15.5, 35.75}, {-15.5, 35.5}, {-15.25, 35.5}};
  a.MaxLat = -15.25;
  a.MinLat = -15.5;
  a.MaxLon = 35.75;
  a.MinLon = 35.5;
  a.CenterLat = -15.375;
  a.CenterLon = 35.625;
  return a;
}

TEST(AirspaceImage, EmptySelectionIsTheHeaderAlone) {
  // Version 2; the seeds -91, -181, 91, 181 as float32; count 0.
  EXPECT_EQ(Hex(EncodeAirspaceImage({Circle()}, {})),
            "0200"
            "0000B6C2"
            "000035C3"
            "0000B642"
            "00003543"
            "0000");
  // The extent of an empty selection is the same four seed values the header carries, here in
  // AirspaceBox's field order.
  const AirspaceBox seeds = AirspaceExtent({Circle()}, {});
  EXPECT_EQ(seeds, (AirspaceBox{-181, 181, -91, 91}));
}

TEST(AirspaceImage, CircleAndPolygonRecordsByteForByte) {
  // Layout checked here: a 20-byte header ending in a 16-bit count at byte 18, one 4-byte offset
  // per record, a 94-byte fixed record, and 16 bytes per point.
  const AirSpaceList list = {Circle(), Polygon()};
  const std::string circle = EncodeAirspaceImage(list, {0});
  ASSERT_EQ(circle.size(), 118u);  // 20 + 4 + 94
  EXPECT_EQ(Hex(circle.substr(18, 6)),
            "0100"
            "18000000");  // count 1, record at 24
  const std::string polygon = EncodeAirspaceImage(list, {1});
  ASSERT_EQ(polygon.size(), 198u);  // 20 + 4 + 94 + 80

  // Fields worked out by hand.
  const std::string rec = circle.substr(24);
  EXPECT_EQ(Hex(rec.substr(16, 4)), "2C240000");  // 9259.8 m rounds to 9260, 0x242C
  // The name sits at record offset 38, upper-cased and padded with blanks to 40 bytes.
  EXPECT_EQ(rec.substr(38, 40), "CTR TEST" + std::string(32, ' '));
  EXPECT_EQ(Hex(rec.substr(36, 2)), "0400");  // class code 4
  // Each altitude takes 7 bytes: three 16-bit little-endian fields and one reference byte. The -1
  // is stored as FFFF and AGL as 02.
  EXPECT_EQ(Hex(rec.substr(78, 7)),
            "0000"
            "0000"
            "FFFF"
            "02");  // ground: AGL -1
  // Only the low 16 bits of 70000 (0x11170) are written, then 95 as 5F00, and 03 for the
  // flight-level reference.
  EXPECT_EQ(Hex(rec.substr(85, 7)),
            "7011"
            "5F00"
            "0000"
            "03");  // 70000 keeps 0x1170
  // The point count sits at offset 92; a circle has none, so its record ends at 94.
  EXPECT_EQ(Hex(rec.substr(92, 2)), "0000");
  const std::string poly = polygon.substr(24);
  EXPECT_EQ(poly.substr(38, 40), "A POLYGON NAME OF FORTY-FIVE CHARACTERS ");
  EXPECT_EQ(Hex(poly.substr(92, 2)), "0500");
  float lat = 0;
  std::memcpy(&lat, poly.data() + 94 + 40, 4);  // the first point's latitude
  EXPECT_EQ(lat, -15.25f);

  // Every byte against the Python encoder, for both orders of both records.
  for (const AirSpaceSelection& selection :
       {AirSpaceSelection{0}, AirSpaceSelection{1}, AirSpaceSelection{1, 0, 1}}) {
    // The third selection names the polygon twice. The image follows the selection order and must
    // still match the Python encoder byte for byte.
    EXPECT_EQ(Hex(EncodeAirspaceImage(list, selection)),
              test::PythonAirspaceImage(list, selection));
  }
}

TEST(AirspaceImage, RealFileImageMatchesThePythonEncoder) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const OpenAirResult result = ParseOpenAir(
      ReadWholeFile(std::string(SKYBENCH_TESTDATA_DIR) + "/openair/MW-ASP-National-XCSoar.txt"));
  ASSERT_TRUE(result.ok);
  AirSpaceSelection selection;
  // Selections hold 16-bit indices; every airspace of the file is selected in file order.
  for (std::uint16_t i = 0; i < result.airspaces.size(); ++i) selection.push_back(i);
  EXPECT_EQ(Hex(EncodeAirspaceImage(result.airspaces, selection)),
            test::PythonAirspaceImage(result.airspaces, selection));
}

TEST(AirspaceImage, NamesAreCutToFortyBytesAndUpperCasedInAsciiOnly) {
  EXPECT_EQ(AirspaceImageName("TMA"), "TMA" + std::string(37, ' '));
  EXPECT_EQ(AirspaceImageName(std::string(45, 'x')), std::string(40, 'X'));
  // "ü" is two bytes in UTF-8, "é" one in Latin-1: bytes, not characters.
  EXPECT_EQ(AirspaceImageName("m\xC3\xBCnchen"), "M\xC3\xBCNCHEN" + std::string(32, ' '));
  EXPECT_EQ(AirspaceImageName("caf\xE9"), "CAF\xE9" + std::string(36, ' '));
  // The cut falls inside the two-byte "ü", so only its first byte 0xC3 is kept as byte 40.
  EXPECT_EQ(AirspaceImageName(std::string(39, 'a') + "\xC3\xBC"), std::string(39, 'A') + "\xC3");
  // An empty name becomes 40 blanks.
  EXPECT_EQ(AirspaceImageName(""), std::string(40, ' '));
}

TEST(AirspaceImage, SaveAndLoadGiveTheSameAirspacesInSelectionOrder) {
  // Values a float32 holds exactly, so that nothing is lost on the way.
  TAirSpace a = Circle();
  // Names are given in image form, since a load returns the 40-byte upper-case name and ==
  // compares whole airspaces.
  a.Name = "CTR TEST" + std::string(32, ' ');
  a.Upper.Alt = 4464;  // within 16 bits
  a.Radius = 9260;
  a.MaxLat = 45.625;
  a.MinLat = 45.375;
  a.MaxLon = 7.375;
  a.MinLon = 7.125;
  TAirSpace b = Polygon();
  b.Name = AirspaceImageName(b.Name);
  // A third airspace: the polygon with class code 0 and a sixth point that leaves the ring open.
  TAirSpace c = b;
  c.Name = AirspaceImageName("THIRD");
  c.ClassCode = 0;
  c.Points.push_back({-15.375, 35.625});
  const AirSpaceList list = {a, b, c};

  test::TempDir dir;
  const std::string path = dir.Path() + "/airspaces.kxs";
  // Only c and a are saved, in that order, and b is left out. The load must therefore give two
  // airspaces, with c first.
  SaveAirspaceFile(path, list, {2, 0});
  AirSpaceList loaded;
  StringGrid grid;
  test::ScriptedPrompter prompter;
  ASSERT_TRUE(LoadAirspaceFile(path, loaded, grid, prompter));
  EXPECT_TRUE(prompter.warnings.empty());
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(loaded[0] == c);
  EXPECT_TRUE(loaded[1] == a);
  // Indices 0 and 1 in the new list, shown and numbered in that order.
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(ascol::kIndex, 1), "1");
  EXPECT_EQ(grid.Cell(ascol::kName, 1), c.Name);
  // Row 2 holds a, which has no points and so is shown as a circle.
  EXPECT_EQ(grid.Cell(ascol::kShape, 2), "CIRCLE");
  // What was read writes the same bytes again.
  EXPECT_EQ(EncodeAirspaceImage(loaded, {0, 1}), ReadWholeFile(path));
}

TEST(AirspaceImage, RealFileRoundTripKeepsEveryAirspaceToFloatPrecision) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const OpenAirResult result = ParseOpenAir(ReadWholeFile(
      std::string(SKYBENCH_TESTDATA_DIR) + "/openair/2026_03_Airspace_Germany_OA1.txt"));
  ASSERT_TRUE(result.ok);
  const AirSpaceList& list = result.airspaces;
  AirSpaceSelection selection;
  // Counts down from size - 1 to 0: testing before the decrement lets index 0 through and stops
  // without wrapping the unsigned counter. The reversed order checks that records follow the
  // selection, not the list.
  for (std::size_t i = list.size(); i-- > 0;) selection.push_back(static_cast<std::uint16_t>(i));
  const AirSpaceList back = DecodeAirspaceImage(EncodeAirspaceImage(list, selection));
  ASSERT_EQ(back.size(), list.size());
  for (std::size_t k = 0; k < back.size(); ++k) {
    const TAirSpace& got = back[k];
    const TAirSpace& want = list[selection[k]];
    SCOPED_TRACE(want.Name);
    EXPECT_EQ(got.Name, AirspaceImageName(want.Name));
    EXPECT_EQ(got.ClassCode, want.ClassCode);
    EXPECT_EQ(got.Lower, want.Lower);
    EXPECT_EQ(got.Upper, want.Upper);
    // The image keeps the radius as whole metres, rounded to nearest. Coordinates are kept as
    // float32, so they compare exactly after the same conversion.
    EXPECT_EQ(got.Radius, std::nearbyint(want.Radius));
    EXPECT_EQ(got.CenterLat, static_cast<float>(want.CenterLat));
    EXPECT_EQ(got.MinLon, static_cast<float>(want.MinLon));
    ASSERT_EQ(got.Points.size(), want.Points.size());
    for (std::size_t p = 0; p < got.Points.size(); ++p) {
      EXPECT_EQ(got.Points[p].Lat, static_cast<float>(want.Points[p].Lat));
      EXPECT_EQ(got.Points[p].Lon, static_cast<float>(want.Points[p].Lon));
    }
  }
}

TEST(AirspaceImage, DamagedFilesAreRefusedBeforeAnythingIsReplaced) {
  const AirSpaceList list = {Circle(), Polygon()};
  // The header of 20 bytes plus two 4-byte entries puts the circle at 28, and 28 + 94 puts the
  // polygon at 122. The entry for the second record sits at byte 24.
  const std::string good = EncodeAirspaceImage(list, {0, 1});  // records at 28 and 122
  ASSERT_EQ(good.size(), 28u + 94 + 94 + 80);
  // Returns a copy of the good image with bytes overwritten at the given position; the length
  // stays the same.
  auto with = [&](std::size_t at, const std::string& bytes) {
    std::string s = good;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const std::string version(kAirspaceVersionMessage), damaged(kAirspaceDamagedMessage);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  // Worked offsets: FFFF at byte 18 asks for 65535 entries of 4 bytes. 0x7A is 122, the polygon's
  // own offset, so cutting the file at 200 leaves it unfinished. 0x14 is 20, inside the offset
  // table; 0x1C is 28, the circle's offset; 0x40 is 64, inside the circle. A point count of 1 in
  // the circle runs its 16 bytes into the polygon at 122. 0x7FC00000 is a float32 NaN and
  // 0x7F800000 infinity.
  const Case cases[] = {
      {"an empty file", "", damaged},
      {"one byte", "\x02", damaged},
      {"version 1", with(0, Bytes("0100")), version},
      {"version 3", with(0, Bytes("0300")), version},
      {"a version of 2 in the other byte order", with(0, Bytes("0002")), version},
      {"a cut header", good.substr(0, 19), damaged},
      {"an offset table beyond the file", with(18, Bytes("FFFF")), damaged},
      {"a record beyond the file", with(24, Bytes("FFFFFF00")), damaged},
      {"a record that runs past the end", with(24, Bytes("7A000000")).substr(0, 200), damaged},
      {"a record inside the offset table", with(20, Bytes("14000000")), damaged},
      {"two records at one offset", with(24, Bytes("1C000000")), damaged},
      {"overlapping records", with(24, Bytes("40000000")), damaged},
      {"points beyond the file", with(122 + 92, Bytes("FFFF")), damaged},
      {"a point count past the next record", with(28 + 92, Bytes("0100")), damaged},
      {"a latitude that is no number", with(28, Bytes("0000C07F")), damaged},
      {"a point longitude that is infinite", with(122 + 94 + 40 + 4, Bytes("0000807F")), damaged},
      {"the file cut short", good.substr(0, good.size() - 1), damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      DecodeAirspaceImage(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // Read into a loaded list: one warning, the list and the grid as they were.
    AirSpaceList current = {Polygon()};
    StringGrid grid;
    FillAirspaceGrid(grid, current);
    test::ScriptedPrompter prompter;
    EXPECT_FALSE(ReadAirspaceFile(c.bytes, current, grid, prompter));
    EXPECT_EQ(prompter.warnings, std::vector<std::string>{c.message});
    EXPECT_EQ(current.size(), 1u);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(ascol::kName, 1), Polygon().Name);
  }
  // Bytes after the last record and gaps between records do no harm.
  EXPECT_EQ(DecodeAirspaceImage(good + "trailing").size(), 2u);
  std::string gap = good;
  gap.insert(122, "gap!");
  // Inserting four bytes moves the polygon from 122 to 126 (0x7E), so its offset entry at byte 24
  // is rewritten. The gap then lies between the circle's end and the polygon.
  gap.replace(24, 4, Bytes("7E000000"));
  const AirSpaceList spaced = DecodeAirspaceImage(gap);
  ASSERT_EQ(spaced.size(), 2u);
  EXPECT_EQ(spaced[1].Points.size(), 5u);
}

TEST(AirspaceImage, WritersRefuseWhatTheCountsCannotHold) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/airspaces.kxs";
  // A file already at the path shows that the refused saves leave it unchanged.
  WriteFileAtomic(path, "previous");
  // No airspace selected.
  try {
    SaveAirspaceFile(path, {Circle()}, {});
    ADD_FAILURE() << "saved";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), kEmptySelectionMessage);
  }
  // 65536 entries, or 65536 points in one airspace.
  TAirSpace many = Polygon();
  many.Points.assign(65536, {45, 7});
  // 65536 entries do not fit the 16-bit count at byte 18, nor do 65536 points fit the 16-bit point
  // count, so both saves throw before writing.
  EXPECT_THROW(SaveAirspaceFile(path, {Circle()}, AirSpaceSelection(65536, 0)), FileError);
  EXPECT_THROW(SaveAirspaceFile(path, {many}, {0}), FileError);
  EXPECT_EQ(ReadWholeFile(path), "previous");
  // 65535 points still fit.
  many.Points.resize(65535);
  // 65535, the largest 16-bit count, is still encoded. That is 24 bytes of header and one offset,
  // 94 fixed bytes, and 16 bytes per point.
  EXPECT_EQ(EncodeAirspaceImage({many}, {0}).size(), 24u + 94 + 16 * 65535);
}

}  // namespace
}  // namespace sky
