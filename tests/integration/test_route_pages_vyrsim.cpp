// Route slots through the real termios port against the simulator, under every reading of the
// flash writes the instrument leaves open: whether a write at offset 0 erases its page, and what
// a write past the page end does. Expected page bytes are built byte by byte here.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "data/RouteGrid.h"
#include "data/RouteImage.h"
#include "protocol/RoutePages.h"
#include "protocol/Sentence.h"
#include "protocol/TermiosSerialPort.h"
#include "tests/support/FlashReadings.h"
#include "tests/support/NumberText.h"
#include "tests/support/RouteGrids.h"
#include "tests/support/VyrSim.h"
#include "tests/support/WaypointBytes.h"

namespace sky {
namespace {

using test::RouteFields;
using test::RoutePointBytes;
using Row = std::vector<std::string>;  // cells 1 to 15

std::string Fixed6(double v) { return test::FixedText(std::fabs(v), 6, 9); }

// The grid cells of a point that reads back as it was sent: six-character name, sixteen-character
// comment, six-decimal unsigned coordinates.
Row PointRow(int i, const std::string& code, const std::vector<std::string>& start) {
  const double lat = (i % 2 ? -1 : 1) * (45.25 + 0.125 * i);
  const double lon = (i % 3 ? 1 : -1) * (7.5 + 0.0625 * i);
  char name[16], comment[24];
  std::snprintf(name, sizeof name, "TP%04d", i);
  std::snprintf(comment, sizeof comment, "turnpoint %06d", i);
  Row row = {name,
             Fixed6(lat),
             lat < 0 ? "S" : "N",
             Fixed6(lon),
             lon < 0 ? "W" : "E",
             std::to_string(i % 4 ? 300 + 7 * i : -5 - i),
             comment,
             i % 2 ? "A" : "5",
             std::to_string(400 + i),
             std::to_string(100 + i),
             code};
  row.insert(row.end(), start.begin(), start.end());
  row.resize(15);
  return row;
}

// The record a route row must become, built from the row's texts here.
std::string ExpectedRecord(const Row& row) {
  const auto number = [](const std::string& cell, int fallback) {
    return cell.empty() ? fallback : std::stoi(cell);
  };
  const double lat = sky::test::ParseDouble(row[1]) * (row[2] == "S" ? -1 : 1);
  const double lon = sky::test::ParseDouble(row[3]) * (row[4] == "W" ? -1 : 1);
  const int kind = row[7] == "A" ? 65 : row[7][0];
  const std::string& code = row[10];
  const int type = code == "E" || code == "X" || code == "L" ? code[0] : ' ';
  return RoutePointBytes(
      {row[0], lat, lon, std::stoi(row[5]), kind, row[6], number(row[8], 400), number(row[9], 100)},
      {type, number(row[11], 13), number(row[12], 0), number(row[13], 1), number(row[14], 15)});
}

class RoutePagesVyrSim : public ::testing::TestWithParam<test::FlashReadings> {
 protected:
  test::VyrSimOptions Options() const { return test::OptionsFor(GetParam()); }

  // What the Routes tab does: the image is built (and the route checked) before the port is
  // opened; a refused route never connects.
  std::string Upload(test::VyrSim& sim, const StringGrid& grid, const std::string& name, int slot) {
    RouteImage built = BuildRouteImage(grid, name);
    if (!built.Ok()) return built.Refusal;
    port.Connect(sim.DevicePath());
    EXPECT_TRUE(port.IsOpen());
    const int result =
        UploadRoutePage(port, built.Image, static_cast<std::uint16_t>(RouteSlotPage(slot)), {});
    port.Close();
    return result == 0 ? "" : "result " + std::to_string(result);
  }

  StringGrid Download(test::VyrSim& sim, int slot, std::string& name) {
    port.Connect(sim.DevicePath());
    MemoryStream page;
    EXPECT_EQ(DownloadRoutePage(port, page, static_cast<std::uint16_t>(RouteSlotPage(slot)), {}),
              0);
    port.Close();
    EXPECT_EQ(page.Size(), 4096u);
    page.Rewind();
    StringGrid grid;
    name = DecodeRoutePage(page, grid);
    return grid;
  }

  test::TempDir dir;
  TermiosSerialPort port;
};

TEST_P(RoutePagesVyrSim, TaskRoundTripsEveryCellOverALongerStaleRoute) {
  // Slot 12 (page 225) holds a stale route of 10 points.
  std::vector<Row> staleRows;
  for (int i = 0; i < 10; ++i) staleRows.push_back(PointRow(100 + i, "", {}));
  std::string stale = std::string(1, '\x0A') + "OLD ROUTE       ";
  for (const Row& row : staleRows) stale += ExpectedRecord(row);
  std::ofstream(dir.Path() + "/225.bin", std::ios::binary) << stale;
  test::VyrSimOptions options = Options();
  options.extraArgs = {"--page", "225=" + dir.Path() + "/225.bin"};
  test::VyrSim sim(dir.Path() + "/sim", options);

  // A start with its gates, a turnpoint with empty radius, near and start cells, a goal line.
  std::vector<Row> rows = {PointRow(1, "E", {"12", "30", "3", "10"}), PointRow(2, "", {}),
                           PointRow(3, "L", {})};
  rows[1][8] = rows[1][9] = "";
  const std::size_t from = sim.ReceivedSentences().size();
  ASSERT_EQ(Upload(sim, test::RouteGridOf(rows), "Day 3", 11), "");

  // The page: the header, the three records, and the route ends after them.
  std::string expected = std::string(1, '\x03') + "Day 3           ";
  for (const Row& row : rows) expected += ExpectedRecord(row);
  const std::string page = sim.FlashPage(225);
  ASSERT_EQ(page.size(), 4096u);
  EXPECT_EQ(page.substr(0, expected.size()), expected);
  EXPECT_EQ(page.substr(expected.size(), 44), std::string(44, '\xFF'));
  // Every write stays inside page 225.
  const auto lines = sim.ReceivedSentences();
  for (std::size_t i = from; i < lines.size(); ++i) {
    const NMEADataArray f = SplitSentence(lines[i]);
    ASSERT_EQ(f[0], "PKXFWMM") << lines[i];
    EXPECT_EQ(f[2], "225");
    EXPECT_LE(std::stoi(f[3]) + std::stoi(f[4]), 4096) << lines[i];
  }
  EXPECT_EQ(sim.FlashPage(224), std::string(4096, '\xFF'));

  std::string name;
  const StringGrid back = Download(sim, 11, name);
  EXPECT_EQ(name, "Day 3           ");
  ASSERT_EQ(back.RowCount(), 4);
  rows[1][8] = "400";  // what was sent for the empty cells
  rows[1][9] = "100";
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(back.Cell(rtcol::kNumber, r), std::to_string(r));
    for (int c = 1; c < rtcol::kCount; ++c) {
      const std::string& want =
          rows[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
      if (c == rtcol::kLat || c == rtcol::kLon)
        EXPECT_NEAR(sky::test::ParseDouble(back.Cell(c, r)), sky::test::ParseDouble(want), 5e-6)
            << "column " << c;
      else
        EXPECT_EQ(back.Cell(c, r), want) << "column " << c;
    }
  }
  // Uploaded again as downloaded, the page is the same.
  ASSERT_EQ(Upload(sim, back, name, 11), "");
  EXPECT_EQ(sim.FlashPage(225).substr(0, expected.size() + 44),
            page.substr(0, expected.size() + 44));
}

TEST_P(RoutePagesVyrSim, FullPageErasedSlotAndRefusals) {
  test::VyrSim sim(dir.Path() + "/sim", Options());
  // An erased slot downloads as the empty route with an empty name.
  std::string name = "x";
  const StringGrid empty = Download(sim, 0, name);
  EXPECT_EQ(name, "");
  StringGrid initialised;
  InitRouteGrid(initialised);
  ASSERT_EQ(empty.RowCount(), 2);
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(empty.Cell(c, 0), initialised.Cell(c, 0));
    EXPECT_EQ(empty.Cell(c, 1), "");
  }

  // 92 points fill the page to byte 4065.
  std::vector<Row> rows;
  for (int i = 0; i < 92; ++i)
    rows.push_back(PointRow(i, i == 0 ? "X" : "", i == 0 ? Row{"9", "5", "2", "30"} : Row{}));
  ASSERT_EQ(Upload(sim, test::RouteGridOf(rows), "A NAME LONGER THAN 16", 5), "");
  std::string expected = std::string(1, '\x5C') + "A NAME LONGER TH";
  for (const Row& row : rows) expected += ExpectedRecord(row);
  ASSERT_EQ(expected.size(), 4065u);
  EXPECT_EQ(sim.FlashPage(219).substr(0, 4065), expected);
  const StringGrid back = Download(sim, 5, name);
  EXPECT_EQ(name, "A NAME LONGER TH");
  ASSERT_EQ(back.RowCount(), 93);
  EXPECT_EQ(back.Cell(rtcol::kName, 92), rows[91][0]);
  EXPECT_EQ(back.Cell(rtcol::kStartGoal, 1), "X");
  EXPECT_EQ(back.Cell(rtcol::kGateInterval, 1), "30");

  // 93 points are refused before any connection: the instrument hears nothing.
  rows.push_back(PointRow(92, "", {}));
  const std::size_t before = sim.ReceivedSentences().size();
  EXPECT_EQ(Upload(sim, test::RouteGridOf(rows), "N", 6),
            "Route points limit reached. 92 Allowed.");
  rows.pop_back();
  rows[4][5] = "40000";
  EXPECT_EQ(Upload(sim, test::RouteGridOf(rows), "N", 6).substr(0, 20), "Route point 5 \"TP000");
  EXPECT_EQ(sim.ReceivedSentences().size(), before);
  EXPECT_EQ(sim.FlashPage(220), std::string(4096, '\xFF'));
}

INSTANTIATE_TEST_SUITE_P(Readings, RoutePagesVyrSim, test::AllFlashReadings(),
                         test::FlashReadingsName);

TEST(RoutePagesDemo, DownloadsEveryDemoRoute) {
  test::TempDir dir;
  test::VyrSimOptions options;
  const std::string description = dir.Path() + "/routes.tsv";
  options.extraArgs = {"--routes", "demo", "--routes-list", description};
  test::VyrSim sim(dir.Path() + "/sim", options);
  const std::vector<test::SimRoute> routes = test::ReadSimRoutes(description);
  ASSERT_EQ(routes.size(), 4u);
  TermiosSerialPort port;
  for (const test::SimRoute& route : routes) {
    SCOPED_TRACE("slot " + std::to_string(route.slot));
    port.Connect(sim.DevicePath());
    MemoryStream page;
    ASSERT_EQ(DownloadRoutePage(port, page, static_cast<std::uint16_t>(route.page), {}), 0);
    port.Close();
    page.Rewind();
    StringGrid grid;
    const std::string name = DecodeRoutePage(page, grid);
    EXPECT_EQ(name, route.name.find_first_not_of('\xFF') == std::string::npos ? "" : route.name);
    ASSERT_EQ(grid.RowCount(), static_cast<int>(route.points.size()) + 1);
    for (int r = 1; r < grid.RowCount(); ++r) {
      const test::SimRoutePoint& p = route.points[static_cast<std::size_t>(r - 1)];
      SCOPED_TRACE("row " + std::to_string(r));
      EXPECT_EQ(grid.Cell(rtcol::kNumber, r), std::to_string(r));
      EXPECT_EQ(grid.Cell(rtcol::kName, r), p.name);
      EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(rtcol::kLat, r)), std::fabs(p.lat), 6e-7);
      EXPECT_EQ(grid.Cell(rtcol::kLatHemisphere, r), p.lat > 0 ? "N" : "S");
      EXPECT_NEAR(sky::test::ParseDouble(grid.Cell(rtcol::kLon, r)), std::fabs(p.lon), 6e-7);
      EXPECT_EQ(grid.Cell(rtcol::kLonHemisphere, r), p.lon > 0 ? "E" : "W");
      EXPECT_EQ(grid.Cell(rtcol::kAlt, r), std::to_string(p.alt));
      EXPECT_EQ(grid.Cell(rtcol::kComment, r), p.comment);
      EXPECT_EQ(grid.Cell(rtcol::kRadius, r), std::to_string(p.radius));
      EXPECT_EQ(grid.Cell(rtcol::kNear, r), std::to_string(p.nearDist));
      const bool start = p.pointType == 'E' || p.pointType == 'X';
      const std::string code =
          start || p.pointType == 'L' ? std::string(1, static_cast<char>(p.pointType)) : "";
      EXPECT_EQ(grid.Cell(rtcol::kStartGoal, r), code);
      EXPECT_EQ(grid.Cell(rtcol::kStartHour, r), start ? std::to_string(p.startHour) : "");
      EXPECT_EQ(grid.Cell(rtcol::kStartMinute, r), start ? std::to_string(p.startMinute) : "");
      EXPECT_EQ(grid.Cell(rtcol::kGates, r), start ? std::to_string(p.gates) : "");
      EXPECT_EQ(grid.Cell(rtcol::kGateInterval, r), start ? std::to_string(p.gateInterval) : "");
    }
  }
  // The demo covers what it claims: a start of each kind, a goal line, types R, C and Q, a
  // count that is not the number of points, a full page.
  EXPECT_EQ(routes[2].count, 200);
  EXPECT_EQ(routes[2].points.size(), 2u);
  EXPECT_EQ(routes[1].points.size(), 92u);
  EXPECT_EQ(routes[0].points[0].pointType, 'E');
  EXPECT_EQ(routes[3].points[0].pointType, 'X');
}

TEST(RoutePagesTimeOut, SilenceMidUploadEndsItWithTheTimeOut) {
  test::TempDir dir;
  test::VyrSimOptions options;
  options.extraArgs = {"--silent-from", "3"};
  test::VyrSim sim(dir.Path(), options);
  std::vector<Row> rows;
  for (int i = 0; i < 20; ++i) rows.push_back(PointRow(i, "", {}));
  RouteImage image = BuildRouteImage(test::RouteGridOf(rows), "T");
  ASSERT_TRUE(image.Ok());
  TermiosSerialPort port;
  port.Connect(sim.DevicePath());
  ASSERT_TRUE(port.IsOpen());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(UploadRoutePage(port, image.Image, 214, {}), -9997);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
  EXPECT_EQ(port.LastError(), 0);
  port.Close();
  EXPECT_EQ(sim.ReceivedSentences().size(), 3u);
  EXPECT_EQ(sim.FlashPage(214).substr(0, 220), image.Image.Bytes().substr(0, 220));
}

}  // namespace
}  // namespace sky
