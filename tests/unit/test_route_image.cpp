// The route page: its header, the image built from the route grid (golden bytes built here byte
// by byte) and the grid decoded from a page.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/RouteGrid.h"
#include "data/RouteImage.h"
#include "tests/support/NumberText.h"
#include "tests/support/RouteGrids.h"
#include "tests/support/WaypointBytes.h"

namespace sky {
namespace {

using test::RecordFields;
using test::RouteFields;
using test::RoutePointBytes;

// The cells 1 to 15 of one route row.
using Row = std::vector<std::string>;

// The 17-byte page header: one count byte, so counts up to 255 fit, followed by the 16-byte name
// as given.
std::string Header(int count, const std::string& name16) {
  return std::string(1, static_cast<char>(count)) + name16;
}

// A start on entering, a turnpoint whose number cells 9 to 15 are empty, a goal line.
const std::vector<Row> kTask = {
    {"START", "46.100000", "N", "07.600000", "E", "1200", "Take-off", "A", "2000", "150", "E", "12",
     "30", "3", "10"},
    {"TP1", "45.500000", "S", "07.250000", "W", "-12", "below sea", " ", "", "", "", "", "", "",
     ""},
    {"GOAL", "46.200000", "N", "07.700000", "E", "480", "Landing field 17 chars", "Landing", "400",
     "100", "L", "", "", "", ""},
};

// The expected page for kTask: three 44-byte records after the header. The type cell goes out as a
// number: 65 and 32 are the character codes of "A" and the blank, and 1 is the value sent for
// "Landing". TP1's empty radius and near go out as 400 and 100, and the 22-character goal comment
// is cut to its first 16.
std::string TaskBytes(const std::string& name16) {
  return Header(3, name16) +
         RoutePointBytes({"START", 46.1, 7.6, 1200, 65, "Take-off", 2000, 150},
                         {'E', 12, 30, 3, 10}) +
         RoutePointBytes({"TP1", -45.5, -7.25, -12, 32, "below sea", 400, 100}, {}) +
         RoutePointBytes({"GOAL", 46.2, 7.7, 480, 1, "Landing field 17", 400, 100}, {'L'});
}

// Short names are padded with blanks and long ones are cut to 16; the count byte round-trips even
// at 200.
TEST(RouteHeader, NameCutOrPaddedTo16) {
  struct Case {
    int count;
    std::string name, bytes;
  } const cases[] = {
      {3, "ABC", Header(3, "ABC             ")},
      {200, "TWENTY CHARACTERS!!!", Header(200, "TWENTY CHARACTER")},
      {0, "", Header(0, std::string(16, ' '))},
  };
  for (const Case& c : cases) {
    // Two bytes already in the stream and a seek past them show that the header is written at the
    // current position; reading it back ends at 2 + 17 = 19.
    MemoryStream stream("xy");
    stream.Seek(2);
    WriteRouteHeader(static_cast<std::uint8_t>(c.count), c.name, stream);
    EXPECT_EQ(stream.Bytes(), "xy" + c.bytes) << c.name;
    stream.Seek(2);
    const RouteHeader back = ReadRouteHeader(stream);
    EXPECT_EQ(back.PointCount, c.count);
    EXPECT_EQ(back.Name, c.bytes.substr(1));  // trailing blanks kept
    EXPECT_EQ(stream.Position(), 19u);
  }
}

// Reads stop where the bytes run out, giving as much count and name as exist. An all-0xFF page
// reads as count 255. A name whose bytes are all 0xFF reads as empty, while one with any other
// byte keeps its 0xFF bytes as they are.
TEST(RouteHeader, ErasedAndShortHeaders) {
  struct Case {
    std::string bytes;
    int count;
    std::string name;
  } const cases[] = {
      {std::string(4096, '\xFF'), 255, ""},
      {"", 0, ""},
      {"\x05", 5, ""},
      {"\x05"
       "AB",
       5, "AB"},
      {"\x02\xFF\xFF", 2, ""},
      {"\x01" + std::string(15, '\xFF') + "A", 1, std::string(15, '\xFF') + "A"},
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.bytes);
    const RouteHeader header = ReadRouteHeader(stream);
    EXPECT_EQ(header.PointCount, c.count) << c.bytes.size();
    EXPECT_EQ(header.Name, c.name) << c.bytes.size();
  }
}

// 17 header bytes plus 44 per point make 149, and the stream is left at 0 so it can be read from
// the start.
TEST(RouteImageBuild, GoldenBytesOfATask) {
  const RouteImage image = BuildRouteImage(test::RouteGridOf(kTask), "MY TASK");
  ASSERT_TRUE(image.Ok()) << image.Refusal;
  EXPECT_EQ(image.Image.Bytes(), TaskBytes("MY TASK         "));
  EXPECT_EQ(image.Image.Size(), 17u + 3 * 44);
  EXPECT_EQ(image.Image.Position(), 0u);
}

TEST(RouteImageBuild, StartGoalCodesAndDefaults) {
  // Only a blank, "E", "X" and "L" go out as they are; every other code as a blank. Empty
  // start cells take 13, 0, 1, 15 whatever the code.
  struct Case {
    std::string code, hour, minute, gates, interval;
    RouteFields sent;
  } const cases[] = {
      {"", "", "", "", "", {}},
      {"R", "7", "8", "9", "20", {' ', 7, 8, 9, 20}},
      {"C", "", "", "", "", {}},
      {"X", "24", "59", "10", "60", {'X', 24, 59, 10, 60}},
      {"E", "", "", "", "", {'E'}},
      {"L", "0", "0", "0", "0", {'L', 0, 0, 0, 0}},
      {" ", "255", "+1", " 2 ", "0", {' ', 255, 1, 2, 0}},
      {"e", "", "", "", "", {}},
      {"EX", "", "", "", "", {}},
  };
  // Radius 0 and near 65535 are the two ends of their allowed range; only the record after the 17
  // header bytes is compared.
  for (const Case& c : cases) {
    const RouteImage image = BuildRouteImage(
        test::RouteGridOf({{"P", "01.000000", "N", "02.000000", "E", "0", "", " ", "0", "65535",
                            c.code, c.hour, c.minute, c.gates, c.interval}}),
        "");
    ASSERT_TRUE(image.Ok()) << c.code << ": " << image.Refusal;
    EXPECT_EQ(image.Image.Bytes().substr(17),
              RoutePointBytes({"P", 1, 2, 0, 32, "", 0, 65535}, c.sent))
        << "code \"" << c.code << "\"";
  }
}

TEST(RouteImageBuild, RefusedRoutesNameTheRow) {
  const Row good = {"OK", "01.000000", "N", "02.000000", "E", "100", "", " ",
                    "",   "",          "",  "",          "",  "",    ""};
  struct Case {
    const char* what;
    int col;  // 1-based cell of the second row to change
    std::string cell, message;
  } const cases[] = {
      {"latitude not a number", 2, "4x", "Route point 2 \"BAD\": the latitude \"4x\""},
      {"latitude over 90", 2, "90.5", "the latitude \"90.5\" is not a number from 0 to 90."},
      {"latitude with a comma", 2, "45,5", "the latitude"},
      {"longitude empty", 4, "", "the longitude \"\""},
      {"letter", 3, "n", "the latitude's letter \"n\" is not N or S."},
      {"longitude letter", 5, "", "the longitude's letter"},
      {"altitude empty", 6, "", "the altitude \"\" is not a whole number of metres"},
      {"altitude 32768", 6, "32768", "the altitude \"32768\""},
      {"altitude decimal", 6, "12.5", "the altitude"},
      {"radius negative", 9, "-1",
       "the radius \"-1\" is not a whole number of metres from 0 to 65535."},
      {"radius 65536", 9, "65536", "the radius"},
      {"near not a number", 10, "abc", "the near distance \"abc\""},
      {"hour 256", 12, "256", "the start hour \"256\" is not a whole number from 0 to 255."},
      {"minute decimal", 13, "1.5", "the start minute"},
      {"gates negative", 14, "-1", "the number of gates"},
      {"interval letters", 15, "ten", "the gate interval \"ten\""},
  };
  // Each case changes one cell of the middle row, renamed "BAD", so every refusal must name row 2
  // and that name, and a refused build leaves the image empty.
  for (const Case& c : cases) {
    std::vector<Row> rows = {good, good, good};
    rows[1][0] = "BAD";
    // col counts from 1, while Row holds cells 1 to 15 from index 0, hence col - 1.
    rows[1][static_cast<std::size_t>(c.col - 1)] = c.cell;
    const RouteImage image = BuildRouteImage(test::RouteGridOf(rows), "R");
    EXPECT_FALSE(image.Ok()) << c.what;
    EXPECT_NE(image.Refusal.find(c.message), std::string::npos) << c.what << ": " << image.Refusal;
    EXPECT_NE(image.Refusal.find("Route point 2 \"BAD\""), std::string::npos) << image.Refusal;
    EXPECT_EQ(image.Image.Size(), 0u);
  }
}

TEST(RouteImageBuild, EmptyRoutesAndTheLimitOf92) {
  // An initialised grid with only its empty row and a cleared grid with no rows both count as
  // empty.
  StringGrid empty;
  InitRouteGrid(empty);
  EXPECT_EQ(BuildRouteImage(empty, "X").Refusal, "The selected route list is empty.");
  StringGrid cleared;
  EXPECT_EQ(BuildRouteImage(cleared, "X").Refusal, "The selected route list is empty.");

  // 92 points make 17 + 44 × 92 = 4065 bytes, inside a 4096-byte page, while 93 would need 4109;
  // 91 and 300 check both sides well beyond the edge.
  for (int count : {1, 91, 92, 93, 300}) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i)
      rows.push_back({"P" + std::to_string(i), "45.000000", "N", "07.000000", "E", "1", "", " ", "",
                      "", "", "", "", "", ""});
    const RouteImage image = BuildRouteImage(test::RouteGridOf(rows), "LONG");
    if (count <= 92) {
      ASSERT_TRUE(image.Ok()) << count;
      EXPECT_EQ(image.Image.Size(), 17u + 44u * static_cast<unsigned>(count));
      // The count byte equals the number of rows sent.
      EXPECT_EQ(static_cast<unsigned char>(image.Image.Bytes()[0]), count);
      EXPECT_LE(image.Image.Size(), 4096u);
    } else {
      EXPECT_EQ(image.Refusal, "Route points limit reached. 92 Allowed.") << count;
    }
  }
}

// The grid text of a coordinate as the record stores it: float32 radians back in degrees,
// unsigned, six decimals.
std::string Stored(double degrees) {
  const double pi = 3.14159265358979323846;
  // The value goes through float radians and back as the stored record does, so the expected text
  // carries the same rounding in its last decimals rather than the typed input; fabs drops the
  // sign because the hemisphere letter carries it.
  const float radians = static_cast<float>(degrees * pi / 180.0);
  return test::FixedText(std::fabs(static_cast<double>(radians) / pi * 180.0), 6, 9);
}

// The expected cells 0 to 15 of a decoded row.
void ExpectRow(const StringGrid& grid, int row, const std::vector<std::string>& cells) {
  // Column 0 is included, and the decode fills it with the point's number.
  ASSERT_EQ(cells.size(), 16u);
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(grid.Cell(c, row), cells[static_cast<std::size_t>(c)])
        << "row " << row << " column " << c;
}

TEST(RouteImageDecode, ATaskPage) {
  std::string page = TaskBytes("MY TASK         ");
  // The rest of the page is filled with 0xFF as an erased page would be, and the decode must treat
  // it as the end of the route.
  page.resize(4096, '\xFF');
  MemoryStream stream(page);
  StringGrid grid;
  grid.SetCurrentRow(0);
  EXPECT_EQ(DecodeRoutePage(stream, grid), "MY TASK         ");
  // Decoding rebuilds the grid as a title row plus one row per point. Names come back blank-padded
  // to six characters and comments to sixteen, and TP1's empty radius and near return as the 400
  // and 100 that were sent.
  ASSERT_EQ(grid.RowCount(), 4);
  ASSERT_EQ(grid.ColCount(), 16);
  EXPECT_EQ(grid.Cell(rtcol::kStartGoal, 0), "S/G");
  ExpectRow(grid, 1,
            {"1", "START ", Stored(46.1), "N", Stored(7.6), "E", "1200", "Take-off        ", "A",
             "2000", "150", "E", "12", "30", "3", "10"});
  ExpectRow(grid, 2,
            {"2", "TP1   ", Stored(45.5), "S", Stored(7.25), "W", "-12", "below sea       ", " ",
             "400", "100", "", "", "", "", ""});
  ExpectRow(grid, 3,
            {"3", "GOAL  ", Stored(46.2), "N", Stored(7.7), "E", "480", "Landing field 17",
             "Landing", "400", "100", "L", "", "", "", ""});
}

// Four records with types R, C, X and Q all carry start fields. Only the X row keeps its code and
// four numbers in the grid; the others get all five cells empty.
TEST(RouteImageDecode, PointTypesBeyondThoseSent) {
  std::string page = Header(4, "T               ");
  const int types[] = {'R', 'C', 'X', 'Q'};
  for (int t : types) page += RoutePointBytes({"P", 1, 2, 3, 32, "", 5, 6}, {t, 7, 8, 9, 10});
  MemoryStream stream(page);  // ends right after the last record
  StringGrid grid;
  DecodeRoutePage(stream, grid);
  ASSERT_EQ(grid.RowCount(), 5);
  const std::vector<std::string> expected[] = {
      {"", "", "", "", ""}, {"", "", "", "", ""}, {"X", "7", "8", "9", "10"}, {"", "", "", "", ""}};
  for (int r = 1; r <= 4; ++r)
    for (int c = 0; c < 5; ++c)
      EXPECT_EQ(grid.Cell(rtcol::kStartGoal + c, r), expected[r - 1][static_cast<std::size_t>(c)])
          << "row " << r;
}

// Decoding stops at the first record that starts with three 0xFF bytes or is cut short, whatever
// the header's count says. A page with no whole record gives the empty route and an empty name,
// even when the header holds one.
TEST(RouteImageDecode, WhereARouteEnds) {
  const std::string point = RoutePointBytes({"P", 10, 20, 30, 32, "", 400, 100}, {});
  std::string full = Header(92, "FULL            ");
  for (int i = 0; i < 92; ++i) full += point;
  full.resize(4096, '\xFF');
  struct Case {
    const char* what;
    std::string page;
    int points;
    std::string name;
  } const cases[] = {
      {"an erased page", std::string(4096, '\xFF'), 0, ""},
      {"a page of 92 points and its erased tail", full, 92, "FULL            "},
      {"a point count the records do not have",
       Header(200, "COUNT           ") + point + point + std::string(44, '\xFF') + point, 2,
       "COUNT           "},
      {"a partial record after the last",
       Header(1, "P               ") + point + point.substr(0, 43), 1, "P               "},
      {"only the header", Header(1, "H               "), 0, ""},
      {"an end mark of three 0xFF bytes",
       Header(3, "E               ") + point + "\xFF\xFF\xFF" + point.substr(3), 1,
       "E               "},
      {"a short page", "\x01", 0, ""},
  };
  for (const Case& c : cases) {
    MemoryStream stream(c.page);
    StringGrid grid;
    InitRouteGrid(grid);
    // A stale row 1 shows that decoding replaces whatever the grid held.
    grid.SetCell(rtcol::kName, 1, "OLD");
    EXPECT_EQ(DecodeRoutePage(stream, grid), c.name) << c.what;
    if (c.points == 0) {
      // The empty route: the title row and one empty row.
      ASSERT_EQ(grid.RowCount(), 2) << c.what;
      for (int col = 0; col < 16; ++col) EXPECT_EQ(grid.Cell(col, 1), "") << c.what;
    } else {
      ASSERT_EQ(grid.RowCount(), c.points + 1) << c.what;
      // The number cell of the last row equals its row index, and names come back padded to six
      // characters.
      EXPECT_EQ(grid.Cell(rtcol::kNumber, c.points), std::to_string(c.points));
      EXPECT_EQ(grid.Cell(rtcol::kName, c.points), "P     ");
    }
  }
}

// Build, decode and build again must give identical bytes, because the defaults and padded names
// that come back re-encode to what was sent.
TEST(RouteImageDecode, ABuiltImageDecodesToItsRows) {
  const RouteImage image = BuildRouteImage(test::RouteGridOf(kTask), "ROUND");
  ASSERT_TRUE(image.Ok());
  MemoryStream stream(image.Image.Bytes());
  StringGrid grid;
  EXPECT_EQ(DecodeRoutePage(stream, grid), "ROUND           ");
  ASSERT_EQ(grid.RowCount(), 4);
  // Empty radius and near come back as the defaults sent; the goal line keeps its "L".
  EXPECT_EQ(grid.Cell(rtcol::kRadius, 2), "400");
  EXPECT_EQ(grid.Cell(rtcol::kNear, 2), "100");
  EXPECT_EQ(grid.Cell(rtcol::kStartGoal, 3), "L");
  const RouteImage again = BuildRouteImage(grid, "ROUND");
  ASSERT_TRUE(again.Ok()) << again.Refusal;
  EXPECT_EQ(again.Image.Bytes(), image.Image.Bytes());
}

}  // namespace
}  // namespace sky
