// The waypoint lists through the real termios port against the simulator, under every reading
// of the flash writes the instrument leaves open: whether a write at offset 0 erases its page,
// and what a write past the page end does. Expected page bytes are built byte by byte here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/WaypointGrid.h"
#include "data/WaypointPageImages.h"
#include "protocol/Sentence.h"
#include "protocol/TermiosSerialPort.h"
#include "protocol/WaypointPages.h"
#include "tests/support/FlashReadings.h"
#include "tests/support/NumberText.h"
#include "tests/support/VyrSim.h"
#include "tests/support/WaypointBytes.h"

namespace sky {
namespace {

using test::RecordBytes;

// One record slot in its erased state; records are 44 bytes, so a 4096-byte page holds 93 of them
// (4092 bytes) with 4 bytes to spare. An erased slot right after the records is what ends a list.
const std::string kErased(44, '\xFF');

// Waypoint i of a test list, as grid cells and as the bytes the instrument must hold.
struct TestPoint {
  std::string name, comment;
  double lat, lon;  // signed degrees
  // kind is the code byte the record must hold; kindText is the grid cell it comes from.
  int alt, kind, radius, nearDist;
  std::string kindText;
};

// Builds waypoint i of list seed so that every field varies with i. For example, i = 3, seed = 9
// gives name "S9P3", lat -(10 + 0.75 + 1.125) = -11.875 (negative because 3 % 3 == 0), lon +101.5,
// alt 111, kind "0" with code 48, radius 403 and nearDist 65532. The signs on i % 3 and i % 4
// cover all four hemisphere pairs, and every fifth altitude is negative.
TestPoint Point(int i, int seed) {
  static const char* const kinds[] = {" ", "A", "Landing", "0", "7", "Flag", ""};
  // codes[k] is the byte expected for kinds[k]; "Flag" and the empty cell, like the blank, expect
  // code 32.
  static const int codes[] = {32, 65, 1, 48, 55, 32, 32};
  TestPoint p;
  p.name = "S" + std::to_string(seed) + "P" + std::to_string(i);
  p.comment = "point " + std::to_string(i) + " of list " + std::to_string(seed);
  p.lat = (i % 3 == 0 ? -1 : 1) * std::fmod(10 + 0.25 * i + 0.125 * seed, 85);
  p.lon = (i % 4 == 1 ? -1 : 1) * std::fmod(100 + 0.5 * i, 179);
  p.alt = i % 5 == 0 ? -12 * i : 37 * i;
  p.kindText = kinds[i % 7];
  p.kind = codes[i % 7];
  p.radius = 400 + i;
  p.nearDist = 65535 - i;
  return p;
}

// The grid holds unsigned degrees; the sign is carried by the hemisphere cell instead.
std::string Fixed6(double v) { return test::FixedText(std::fabs(v), 6, 9); }

// Row 0 stays the header set up by InitWaypointGrid, and point i goes to row i + 1 with its number
// as the first cell.
StringGrid GridOf(const std::vector<TestPoint>& points) {
  StringGrid grid;
  InitWaypointGrid(grid);
  grid.SetRowCount(static_cast<int>(points.size()) + 1);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TestPoint& p = points[i];
    const int r = static_cast<int>(i) + 1;
    // One text per column in wpcol order; the loop below reads wpcol::kCount entries from it.
    const std::string cells[] = {std::to_string(r),
                                 p.name,
                                 Fixed6(p.lat),
                                 p.lat < 0 ? "S" : "N",
                                 Fixed6(p.lon),
                                 p.lon < 0 ? "W" : "E",
                                 std::to_string(p.alt),
                                 p.comment,
                                 p.kindText,
                                 std::to_string(p.radius),
                                 std::to_string(p.nearDist)};
    for (int c = 0; c < wpcol::kCount; ++c) grid.SetCell(c, r, cells[c]);
  }
  return grid;
}

// Points are numbered from 1, so a list of count points uses i = 1..count.
std::vector<TestPoint> Points(int count, int seed) {
  std::vector<TestPoint> points;
  for (int i = 1; i <= count; ++i) points.push_back(Point(i, seed));
  return points;
}

std::string Bytes(const TestPoint& p) {
  return RecordBytes({p.name, p.lat, p.lon, p.alt, p.kind, p.comment, p.radius, p.nearDist});
}

// id is six digits; digits 3 to 5 give latitude and digits 0 to 2 longitude, as degrees, minutes
// and seconds. For example, "012345" gives lat 3 + 4/60 + 5/3600 ≈ 3.0681 and lon 0 + 1/60 +
// 2/3600 ≈ 0.0172, with comment "COMPID 012345" when name is "COMPID".
std::string IdBytes(const std::string& name, const std::string& id) {
  const auto d = [&](int i) { return static_cast<double>(id[i] - '0'); };
  return RecordBytes({name, d(3) + d(4) / 60 + d(5) / 3600, d(0) + d(1) / 60 + d(2) / 3600, 0, 32,
                      name + " " + id, 0, 0});
}

// Each test runs once for each reading of the flash writes, with the simulator set up by
// OptionsFor.
class WaypointPagesVyrSim : public ::testing::TestWithParam<test::FlashReadings> {
 protected:
  test::VyrSimOptions Options() const { return test::OptionsFor(GetParam()); }
  // Only under this reading is everything past the written records sure to read back as 0xFF.
  bool ErasesOnEveryOffset0Write() const { return std::get<0>(GetParam()) == "offset0"; }

  // What the Waypoints tab does: the page images are built (and the list checked) before the
  // port is opened; a refused list never connects.
  std::string Upload(test::VyrSim& sim, const WaypointPageImages& built, WaypointList list) {
    // A refused list returns its refusal text without opening the port, so the simulator receives
    // nothing.
    if (!built.Ok()) return built.Refusal;
    WaypointPageImages images;
    images.First = built.First;
    images.Second = built.Second;
    port.Connect(sim.DevicePath());
    EXPECT_TRUE(port.IsOpen());
    const int result = UploadWaypoints(port, images.First, images.Second, list, {});
    port.Close();
    // A nonzero transfer code becomes "result N", so a failed ASSERT_EQ against "" shows the code.
    return result == 0 ? "" : "result " + std::to_string(result);
  }

  StringGrid Download(test::VyrSim& sim, WaypointList list) {
    port.Connect(sim.DevicePath());
    MemoryStream first, second;
    EXPECT_EQ(DownloadWaypoints(port, first, second, list, {}), 0);
    port.Close();
    // Both streams are rewound so the decoder reads them from their start.
    first.Rewind();
    second.Rewind();
    StringGrid grid;
    DecodeWaypointPages(grid, first, second);
    return grid;
  }

  // The page holds `records` from offset 0 and then ends the list.
  void ExpectPage(const test::VyrSim& sim, int page, const std::string& records) {
    const std::string bytes = sim.FlashPage(page);
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.substr(0, records.size()), records) << "page " << page;
    // A full page of 93 records has only 4 bytes left, so no erased slot can follow it.
    if (records.size() < 93 * 44) {
      EXPECT_EQ(bytes.substr(records.size(), 44), kErased) << "page " << page;
    }
    // Under the other readings, stale bytes past the end slot may survive, like the seeded tail on
    // page 230.
    if (ErasesOnEveryOffset0Write()) {
      EXPECT_EQ(bytes.substr(records.size()), std::string(4096 - records.size(), '\xFF'));
    }
  }

  // Every write since `from` stays inside its page and touches only the list's two pages.
  void ExpectWritesInside(const test::VyrSim& sim, std::size_t from,
                          const std::vector<std::string>& pages) {
    // The page, offset and length are fields 2, 3 and 4 of a PKXFWMM sentence, as in
    // "PKXFWMM,1,231,0,1,FF"; offset plus length must not pass 4096.
    const auto lines = sim.ReceivedSentences();
    for (std::size_t i = from; i < lines.size(); ++i) {
      const NMEADataArray f = SplitSentence(lines[i]);
      if (f[0] != "PKXFWMM") continue;
      ASSERT_EQ(f.size(), 6u) << lines[i];
      EXPECT_LE(std::stoi(f[3]) + std::stoi(f[4]), 4096) << lines[i];
      EXPECT_TRUE(f[2] == pages[0] || f[2] == pages[1]) << lines[i];
    }
  }

  // Counts the sentences since from whose body, after StripSentence, equals body exactly.
  static int Count(const std::vector<std::string>& lines, std::size_t from,
                   const std::string& body) {
    int n = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
      std::string b = lines[i];
      StripSentence(b);
      if (b == body) ++n;
    }
    return n;
  }

  // Each test gets a fresh directory. The one port is connected and closed again for each Upload
  // and Download.
  test::TempDir dir;
  TermiosSerialPort port;
};

TEST_P(WaypointPagesVyrSim, UserListsOfEverySizeOverAStaleList) {
  // A stale list of 186 other waypoints, page 230 ending with four bytes that are not 0xFF.
  std::string stale;
  // Seed 9 gives a stale list unlike any list uploaded below. Its 93 first records plus four
  // non-0xFF bytes fill page 230 to exactly 4096 bytes.
  for (const auto& p : Points(186, 9)) stale += Bytes(p);
  std::ofstream(dir.Path() + "/230.bin", std::ios::binary)
      << stale.substr(0, 93 * 44) << std::string("\x00\x11\x22\x33", 4);
  std::ofstream(dir.Path() + "/231.bin", std::ios::binary) << stale.substr(93 * 44);
  test::VyrSimOptions options = Options();
  options.extraArgs = {"--page", "230=" + dir.Path() + "/230.bin", "--page",
                       "231=" + dir.Path() + "/231.bin"};
  test::VyrSim sim(dir.Path() + "/sim", options);

  // 186 fills both pages, 94 puts one record on page 231, 93 fills page 230 exactly and leaves 231
  // empty, and 1 and 92 follow longer lists. Each upload writes over the one before it, and seed =
  // count makes each list differ from the last.
  for (int count : {186, 94, 93, 1, 92}) {
    SCOPED_TRACE(count);
    const auto points = Points(count, count);
    const StringGrid grid = GridOf(points);
    const std::size_t from = sim.ReceivedSentences().size();
    ASSERT_EQ(Upload(sim, UserUploadImages(grid), WaypointList::User), "");

    std::string first, second;
    // Records 0 to 92 go on the first page and the rest on the second.
    for (int i = 0; i < count; ++i) (i < 93 ? first : second) += Bytes(points[i]);
    ExpectPage(sim, 230, first);
    ExpectPage(sim, 231, second);
    const auto lines = sim.ReceivedSentences();
    // The second page is erased with the one-byte write only when it stays empty.
    EXPECT_EQ(Count(lines, from, "PKXFWMM,1,231,0,1,FF"), count <= 93 ? 1 : 0);
    ExpectWritesInside(sim, from, {"230", "231"});

    const StringGrid back = Download(sim, WaypointList::User);
    ASSERT_EQ(back.RowCount(), count + 1);
    for (int r = 1; r <= count; ++r) {
      const TestPoint& p = points[r - 1];
      std::string name = p.name;
      // Names come back cut or padded to six characters: "S186P100" reads as "S186P1" and "S1P1"
      // reads as "S1P1  ".
      name.resize(6, ' ');
      EXPECT_EQ(back.Cell(wpcol::kName, r), name);
      EXPECT_NEAR(sky::test::ParseDouble(back.Cell(wpcol::kLat, r)), std::fabs(p.lat), 1e-5);
      EXPECT_EQ(back.Cell(wpcol::kLatHemisphere, r), p.lat > 0 ? "N" : "S");
      EXPECT_NEAR(sky::test::ParseDouble(back.Cell(wpcol::kLon, r)), std::fabs(p.lon), 1e-5);
      EXPECT_EQ(back.Cell(wpcol::kLonHemisphere, r), p.lon > 0 ? "E" : "W");  // 0.0 reads as west
      EXPECT_EQ(back.Cell(wpcol::kAlt, r), std::to_string(p.alt));
      // Codes 32, 65 and 1 read back as their texts; the others used here (48, 55) read as their
      // own character, "0" and "7".
      EXPECT_EQ(back.Cell(wpcol::kKind, r), p.kind == 32   ? " "
                                            : p.kind == 65 ? "A"
                                            : p.kind == 1
                                                ? "Landing"
                                                : std::string(1, static_cast<char>(p.kind)));
      EXPECT_EQ(back.Cell(wpcol::kRadius, r), std::to_string(p.radius));
      EXPECT_EQ(back.Cell(wpcol::kNear, r), std::to_string(p.nearDist));
    }
  }
  // The neighbouring pages were never written.
  EXPECT_EQ(sim.FlashPage(229), std::string(4096, '\xFF'));
  EXPECT_EQ(sim.FlashPage(232), std::string(4096, '\xFF'));

  // 187 waypoints are refused before any connection: the instrument hears nothing.
  const std::size_t before = sim.ReceivedSentences().size();
  EXPECT_EQ(Upload(sim, UserUploadImages(GridOf(Points(187, 1))), WaypointList::User),
            "Waypoints limit reached. 186 Allowed.");
  EXPECT_EQ(sim.ReceivedSentences().size(), before);
}

// The competition list goes on pages 228 and 229 and gets two ID records after its waypoints. So
// 184 waypoints make 186 records, and 92 or 93 waypoints spill one or two records onto page 229.
TEST_P(WaypointPagesVyrSim, CompetitionIdsLandOnPagesOfAtMost93Records) {
  test::VyrSim sim(dir.Path() + "/sim", Options());
  for (int count : {10, 92, 93, 184, 1}) {
    SCOPED_TRACE(count);
    const auto points = Points(count, 3);
    StringGrid grid = GridOf(points);
    const std::size_t from = sim.ReceivedSentences().size();
    ASSERT_EQ(
        Upload(sim, CompetitionUploadImages(grid, "012345", "4711"), WaypointList::Competition),
        "");
    std::vector<std::string> records;
    for (const auto& p : points) records.push_back(Bytes(p));
    records.push_back(IdBytes("COMPID", "012345"));
    // The short CIVL ID "4711" is expected on the page as "004711".
    records.push_back(IdBytes("CIVLID", "004711"));
    std::string first, second;
    for (std::size_t i = 0; i < records.size(); ++i) (i < 93 ? first : second) += records[i];
    ExpectPage(sim, 228, first);
    ExpectPage(sim, 229, second);
    ExpectWritesInside(sim, from, {"228", "229"});
    // Page 230 belongs to the user list and must stay untouched.
    EXPECT_EQ(sim.FlashPage(230), std::string(4096, '\xFF'));
  }
  // 185 waypoints plus the two ID records make 187 records, one over the limit.
  EXPECT_EQ(Upload(sim, CompetitionUploadImages(GridOf(Points(185, 3)), "012345", "004711"),
                   WaypointList::Competition),
            "Waypoints limit reached. 186 Allowed.");
}

// The kind text the instrument's code stands for.
std::string KindText(int code) {
  // Codes 6 to 15 and 48 to 57 both give digits: 10 and 52 each read as "4". Any code not listed
  // reads as an empty cell.
  if (code == 0 || (code >= 2 && code <= 5) || code == 32) return " ";
  if (code == 1) return "Landing";
  if (code >= 6 && code <= 15) return std::to_string(code - 6);
  if (code >= 48 && code <= 57) return std::to_string(code - 48);
  if (code == 65) return "A";
  return "";
}

TEST_P(WaypointPagesVyrSim, DownloadsBothDemoListsAndReplacesTheIdRecords) {
  test::VyrSimOptions options = Options();
  const std::string description = dir.Path() + "/waypoints.tsv";
  options.extraArgs = {"--waypoints", "demo", "--waypoints-list", description};
  test::VyrSim sim(dir.Path() + "/sim", options);
  const auto stored = test::ReadSimWaypoints(description);

  StringGrid competition;
  for (const WaypointList list : {WaypointList::Competition, WaypointList::User}) {
    // The list's enum value, taken as a character, is the list letter used in the simulator's
    // description file; 'C' is the competition list.
    const char letter = static_cast<char>(list);
    std::vector<test::SimWaypoint> expected;
    for (const auto& w : stored)
      if (w.list == letter) expected.push_back(w);
    ASSERT_EQ(expected.size(), letter == 'C' ? 42u : 96u);
    const StringGrid grid = Download(sim, list);
    ASSERT_EQ(grid.RowCount(), static_cast<int>(expected.size()) + 1) << letter;
    for (int r = 1; r < grid.RowCount(); ++r) {
      const test::SimWaypoint& w = expected[r - 1];
      SCOPED_TRACE(std::string(1, letter) + " row " + std::to_string(r));
      EXPECT_EQ(grid.Cell(wpcol::kNumber, r), std::to_string(r));
      EXPECT_EQ(grid.Cell(wpcol::kName, r), w.name);
      // The tolerance is tighter than in the upload test because these values come straight from
      // the simulator's own description.
      EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(wpcol::kLat, r)), std::fabs(w.lat), 6e-7);
      EXPECT_EQ(grid.Cell(wpcol::kLatHemisphere, r), w.lat > 0 ? "N" : "S");
      EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(wpcol::kLon, r)), std::fabs(w.lon), 6e-7);
      EXPECT_EQ(grid.Cell(wpcol::kLonHemisphere, r), w.lon > 0 ? "E" : "W");
      EXPECT_EQ(grid.Cell(wpcol::kAlt, r), std::to_string(w.alt));
      EXPECT_EQ(grid.Cell(wpcol::kComment, r), w.comment);
      EXPECT_EQ(grid.Cell(wpcol::kKind, r), KindText(w.kind));
      EXPECT_EQ(grid.Cell(wpcol::kRadius, r), std::to_string(w.radius));
      EXPECT_EQ(grid.Cell(wpcol::kNear, r), std::to_string(w.nearDist));
    }
    if (list == WaypointList::Competition) competition = grid;
  }
  // The demo competition list ends with its two ID records, which the download keeps as ordinary
  // rows.
  ASSERT_EQ(competition.Cell(wpcol::kName, 41), "COMPID");
  ASSERT_EQ(competition.Cell(wpcol::kName, 42), "CIVLID");

  // Uploaded again with new IDs: the downloaded ID records give way to the new ones.
  const WaypointPageImages images = CompetitionUploadImages(competition, "000777", "123456");
  ASSERT_TRUE(images.Ok()) << images.Refusal;
  ASSERT_EQ(Upload(sim, images, WaypointList::Competition), "");
  const StringGrid back = Download(sim, WaypointList::Competition);
  // The downloaded ID rows do not stay alongside the new ones: the list is still 42 rows.
  ASSERT_EQ(back.RowCount(), 43);
  for (int r = 1; r <= 40; ++r)
    EXPECT_EQ(back.Cell(wpcol::kName, r), competition.Cell(wpcol::kName, r));
  EXPECT_EQ(back.Cell(wpcol::kName, 41), "COMPID");
  // The comment reads back padded with spaces to 16 characters: 13 characters of text and 3
  // blanks.
  EXPECT_EQ(back.Cell(wpcol::kComment, 41), "COMPID 000777   ");
  EXPECT_EQ(back.Cell(wpcol::kName, 42), "CIVLID");
  EXPECT_EQ(back.Cell(wpcol::kComment, 42), "CIVLID 123456   ");
  // Offset 40 * 44 = 1760 is record 41, the first ID record; 88 bytes cover both ID records.
  EXPECT_EQ(sim.FlashPage(228).substr(40 * 44, 88),
            IdBytes("COMPID", "000777") + IdBytes("CIVLID", "123456"));
}

// Every TEST_P above runs once for each reading, named by FlashReadingsName.
INSTANTIATE_TEST_SUITE_P(Readings, WaypointPagesVyrSim, test::AllFlashReadings(),
                         test::FlashReadingsName);

TEST(WaypointPagesTimeOut, SilenceMidUploadEndsItWithTheTimeOut) {
  test::TempDir dir;
  test::VyrSimOptions options;
  // The simulator stops answering from its tenth received sentence on.
  options.extraArgs = {"--silent-from", "10"};
  test::VyrSim sim(dir.Path(), options);
  // 150 points need both pages, so a silenced transfer cannot have finished page 230.
  WaypointPageImages images = UserUploadImages(GridOf(Points(150, 2)));
  ASSERT_TRUE(images.Ok());
  TermiosSerialPort port;
  port.Connect(sim.DevicePath());
  ASSERT_TRUE(port.IsOpen());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(UploadWaypoints(port, images.First, images.Second, WaypointList::User, {}), -9997);
  // The upload ends only after the wait for an answer runs out, about three seconds here.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
  EXPECT_EQ(port.LastError(), 0);  // cleared for the end of the transfer
  EXPECT_TRUE(port.IsOpen());
  port.Close();
  EXPECT_EQ(sim.ReceivedSentences().size(), 10u);  // nothing sent after the silent sentence
  // The nine acknowledged chunks are on the page; the rest of the list never went out.
  EXPECT_EQ(sim.FlashPage(230).substr(0, 9 * 110), images.First.Bytes().substr(0, 9 * 110));
  EXPECT_EQ(sim.FlashPage(231), std::string(4096, '\xFF'));
}

}  // namespace
}  // namespace sky
