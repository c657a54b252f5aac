// Waypoint lists as the instrument's two page images: building them from the grid with every
// row checked, the competition ID records, and decoding downloaded pages into the grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/CompetitionIds.h"
#include "data/MemoryStream.h"
#include "data/WaypointGrid.h"
#include "data/WaypointPageImages.h"
#include "tests/support/NumberText.h"
#include "tests/support/WaypointBytes.h"

namespace sky {
namespace {

using test::RecordBytes;
using test::RecordFields;

// Default cells for one row. A blank kind " " is expected to become kind byte 32 in GridRecord.
struct Row {
  std::string name, lat = "45.500000", ns = "N", lon = "07.250000", ew = "E", alt = "1200",
                    comment = "Comment", kind = " ", radius = "400", nearDist = "100";
};

// Writes r as the number cell and the Row fields after it, in wpcol order.
void SetRow(StringGrid& grid, int r, const Row& row) {
  const std::string cells[] = {std::to_string(r), row.name,   row.lat,     row.ns,
                               row.lon,           row.ew,     row.alt,     row.comment,
                               row.kind,          row.radius, row.nearDist};
  for (int c = 0; c < wpcol::kCount; ++c) grid.SetCell(c, r, cells[c]);
}

// A waypoint grid of `count` rows named W1, W2, ... with the default cells.
StringGrid Grid(int count, const std::vector<std::string>& names = {}) {
  // Each altitude is its row number, so every record differs. A name comes from names while that
  // list lasts, and is "W" plus the row number after it.
  StringGrid grid;
  InitWaypointGrid(grid);
  grid.SetRowCount(count + 1);
  for (int r = 1; r <= count; ++r) {
    Row row;
    row.name = r - 1 < static_cast<int>(names.size()) ? names[r - 1] : "W" + std::to_string(r);
    row.alt = std::to_string(r);
    SetRow(grid, r, row);
  }
  return grid;
}

// The expected bytes of the default row `r` of Grid().
std::string GridRecord(int r, const std::string& name = {}) {
  // The 32 and the altitude r match the blank kind and the altitudes that Grid() writes.
  return RecordBytes(
      {name.empty() ? "W" + std::to_string(r) : name, 45.5, 7.25, r, 32, "Comment", 400, 100});
}

// Each record is 44 bytes, so integer division leaves a trailing partial record out of the count.
int Records(const MemoryStream& image) { return static_cast<int>(image.Size() / 44); }

std::string Record(const MemoryStream& image, int index) {
  return image.Bytes().substr(static_cast<std::size_t>(index) * 44, 44);
}

// A page holds at most 93 records, so 186 in all. Example: 94 rows give 93 on the first page, and
// row 94 opens the second. The 92 and 93 cases check the edge. Position 0 shows the first image is
// at its start, ready to be read.
TEST(WaypointUpload, RowsFillTheFirstPageThenTheSecond) {
  struct Case {
    int rows, first, second;
  } const cases[] = {{1, 1, 0},   {92, 92, 0},   {93, 93, 0},
                     {94, 93, 1}, {150, 93, 57}, {186, 93, 93}};
  for (const auto& c : cases) {
    const StringGrid grid = Grid(c.rows);
    const WaypointPageImages images = UserUploadImages(grid);
    ASSERT_TRUE(images.Ok()) << images.Refusal;
    EXPECT_EQ(images.First.Size(), static_cast<std::size_t>(c.first) * 44) << c.rows;
    EXPECT_EQ(images.Second.Size(), static_cast<std::size_t>(c.second) * 44) << c.rows;
    EXPECT_EQ(images.First.Position(), 0u);
    EXPECT_EQ(Record(images.First, 0), GridRecord(1));
    EXPECT_EQ(Record(images.First, c.first - 1), GridRecord(c.first));
    if (c.second > 0) {
      EXPECT_EQ(Record(images.Second, 0), GridRecord(94));
      EXPECT_EQ(Record(images.Second, c.second - 1), GridRecord(c.rows));
    }
  }
}

// 187 rows are one past 186 and are refused. So is a grid whose only row below the title is empty.
// A refused result carries no bytes in either image.
TEST(WaypointUpload, TooManyOrNoWaypointsAreRefused) {
  EXPECT_EQ(UserUploadImages(Grid(187)).Refusal, "Waypoints limit reached. 186 Allowed.");
  EXPECT_EQ(UserUploadImages(Grid(400)).Refusal, "Waypoints limit reached. 186 Allowed.");
  StringGrid empty;
  InitWaypointGrid(empty);  // the title row and one empty row
  EXPECT_EQ(UserUploadImages(empty).Refusal, "The selected waypoints list is empty.");
  empty.SetRowCount(1);
  EXPECT_EQ(UserUploadImages(empty).Refusal, "The selected waypoints list is empty.");
  const WaypointPageImages refused = UserUploadImages(Grid(187));
  EXPECT_EQ(refused.First.Size() + refused.Second.Size(), 0u);
}

// Row 2 shows the clipping. The name is cut to six characters and the comment to sixteen. Only an
// upper-case "S" or "W" makes a coordinate negative, so "s" leaves 0.0 and W negates the
// longitude. "Landing" becomes kind 1, and 65535 is the largest radius. Row 3 shows that " +7 " is
// read as 7 despite its spaces and plus sign, and that "Flag" gives the same kind byte, 32, as a
// blank.
TEST(WaypointUpload, RowBecomesItsRecord) {
  StringGrid grid = Grid(3);
  Row row;
  row.name = "LONGNAME";
  row.lat = "00.000000";
  row.ns = "s";  // only "S" itself means south
  row.lon = "123.456789";
  row.ew = "W";
  row.alt = "-12";
  row.comment = "A comment longer than sixteen";
  row.kind = "Landing";
  row.radius = "65535";
  row.nearDist = "0";
  SetRow(grid, 2, row);
  Row south;
  south.name = "SOUTH";
  south.lat = "33.9";
  south.ns = "S";
  south.ew = "w";
  south.alt = " +7 ";
  south.kind = "Flag";
  SetRow(grid, 3, south);
  const WaypointPageImages images = UserUploadImages(grid);
  ASSERT_TRUE(images.Ok()) << images.Refusal;
  EXPECT_EQ(Record(images.First, 1),
            RecordBytes({"LONGNA", 0.0, -123.456789, -12, 1, "A comment longer", 65535, 0}));
  EXPECT_EQ(Record(images.First, 2),
            RecordBytes({"SOUTH", -33.9, 7.25, 7, 32, "Comment", 400, 100}));
}

// Each case changes one cell of row 3. The refusal names the row number and the name with trailing
// spaces trimmed: "TP03  " becomes "TP03". Coordinates need a dot decimal, so "45,5", NAN and
// 1e999 fail. Spaces around a number are allowed. Altitude, radius and near distance must be whole
// numbers in range, so "12.5", "+-5", "1 2" and "4e2" fail.
TEST(WaypointUpload, EveryRowIsCheckedAndTheRefusalNamesIt) {
  struct Case {
    const char* cell;  // which cell of row 3 is changed
    std::string text;
    std::string refusal;  // empty: accepted
  } const cases[] = {
      {"lat", "", "the latitude \"\" is not a number from 0 to 90."},
      {"lat", "abc", "the latitude \"abc\" is not a number from 0 to 90."},
      {"lat", "90.000001", "the latitude \"90.000001\" is not a number from 0 to 90."},
      {"lat", "-1", "the latitude \"-1\" is not a number from 0 to 90."},
      {"lat", "45,5", "the latitude \"45,5\" is not a number from 0 to 90."},
      {"lat", "NAN", "the latitude \"NAN\" is not a number from 0 to 90."},
      {"lat", "90", ""},
      {"lat", " 0 ", ""},
      {"lon", "180.5", "the longitude \"180.5\" is not a number from 0 to 180."},
      {"lon", "1e999", "the longitude \"1e999\" is not a number from 0 to 180."},
      {"lon", "180", ""},
      {"alt", "12.5",
       "the altitude \"12.5\" is not a whole number of metres from -32768 to 32767."},
      {"alt", "", "the altitude \"\" is not a whole number of metres from -32768 to 32767."},
      {"alt", "32768",
       "the altitude \"32768\" is not a whole number of metres from -32768 to 32767."},
      {"alt", "-32769",
       "the altitude \"-32769\" is not a whole number of metres from -32768 to 32767."},
      {"alt", "+-5", "the altitude \"+-5\" is not a whole number of metres from -32768 to 32767."},
      {"alt", "99999999999999999999",
       "the altitude \"99999999999999999999\" is not a whole number of metres from -32768 to "
       "32767."},
      {"alt", "1 2", "the altitude \"1 2\" is not a whole number of metres from -32768 to 32767."},
      {"alt", "-32768", ""},
      {"alt", "32767", ""},
      {"radius", "65536", "the radius \"65536\" is not a whole number of metres from 0 to 65535."},
      {"radius", "-1", "the radius \"-1\" is not a whole number of metres from 0 to 65535."},
      {"radius", "4e2", "the radius \"4e2\" is not a whole number of metres from 0 to 65535."},
      {"radius", "65535", ""},
      {"near", "x", "the near distance \"x\" is not a whole number of metres from 0 to 65535."},
      {"near", "70000",
       "the near distance \"70000\" is not a whole number of metres from 0 to 65535."},
      {"near", "0", ""},
  };
  for (const auto& c : cases) {
    // The grid is rebuilt for every case so that an earlier changed cell cannot affect a later
    // case.
    StringGrid grid = Grid(5, {"A", "B", "TP03  "});
    Row row;
    row.name = "TP03  ";
    // The conditional chooses which Row member to assign. Any name not listed, here "near", falls
    // through to nearDist.
    const std::string which = c.cell;
    (which == "lat"      ? row.lat
     : which == "lon"    ? row.lon
     : which == "alt"    ? row.alt
     : which == "radius" ? row.radius
                         : row.nearDist) = c.text;
    SetRow(grid, 3, row);
    const WaypointPageImages images = UserUploadImages(grid);
    if (c.refusal.empty()) {
      EXPECT_TRUE(images.Ok()) << c.cell << " " << c.text << ": " << images.Refusal;
    } else {
      EXPECT_EQ(images.Refusal, "Waypoint 3 \"TP03\": " + c.refusal);
      // A refusal leaves the first image with no bytes.
      EXPECT_EQ(images.First.Size(), 0u);
      // The competition upload checks the same way.
      EXPECT_EQ(CompetitionUploadImages(grid, "000000", "000000").Refusal,
                "Waypoint 3 \"TP03\": " + c.refusal);
    }
  }
}

// The ID record as the instrument expects it: d1..d6 of the ID give the longitude d1 degrees d2
// minutes d3 seconds east and the latitude d4 degrees d5 minutes d6 seconds north.
std::string IdRecord(const std::string& name, const std::string& id) {
  // Turns the digit character at position i into its value. The ID is expected to be already
  // padded to six digits.
  const auto d = [&](int i) { return static_cast<double>(id[i] - '0'); };
  // For "012345": latitude = 3 + 4/60 + 5/3600, longitude = 0 + 1/60 + 2/3600. Altitude, radius
  // and near distance are 0, kind is 32, and the comment is the name, a space and the ID.
  return RecordBytes({name, d(3) + d(4) / 60 + d(5) / 3600, d(0) + d(1) / 60 + d(2) / 3600, 0, 32,
                      name + " " + id, 0, 0});
}

// A CIVL ID of "000000" adds no record, so 10 rows give 11 records. Bytes 17 to 32 hold the
// comment padded with spaces to 16, and bytes 0 to 5 hold the name.
TEST(CompetitionUpload, TenRowsAndACompetitionIdGiveElevenRecords) {
  const WaypointPageImages images = CompetitionUploadImages(Grid(10), "012345", "000000");
  ASSERT_TRUE(images.Ok()) << images.Refusal;
  ASSERT_EQ(Records(images.First), 11);
  EXPECT_EQ(images.Second.Size(), 0u);
  EXPECT_EQ(Record(images.First, 9), GridRecord(10));
  const std::string id = Record(images.First, 10);
  EXPECT_EQ(id.substr(0, 6), "COMPID");
  EXPECT_EQ(id.substr(17, 16), "COMPID 012345   ");
  // 3 degrees 4 minutes 5 seconds north, 0 degrees 1 minute 2 seconds east
  EXPECT_EQ(id, RecordBytes({"COMPID", 3 + 4 / 60.0 + 5 / 3600.0, 1 / 60.0 + 2 / 3600.0, 0, 32,
                             "COMPID 012345", 0, 0}));
}

// ID records are counted against the 186 limit and flow from page one into page two. 92 rows plus
// both IDs make 94 records, split 93 and 1. With CompID "000000", only the CIVL ID is added, so 93
// and 0. 185 rows plus CompID "1", padded to "000001", make 186. "0" and "00" pad to "000000",
// which means no record. At the limit: 185 + 2 and 186 + 1 are refused, and 186 + 0 is accepted.
TEST(CompetitionUpload, IdRecordsFollowTheRowsAndNoPageHoldsMoreThan93) {
  struct Case {
    int rows;
    std::string comp, civl;
    int first, second;  // records per page
  } const cases[] = {
      {10, "012345", "004711", 12, 0},   {91, "012345", "004711", 93, 0},
      {92, "012345", "004711", 93, 1},   {92, "000000", "004711", 93, 0},
      {93, "012345", "004711", 93, 2},   {94, "012345", "000000", 93, 2},
      {184, "012345", "004711", 93, 93}, {185, "1", "000000", 93, 93},
      {5, "000000", "000000", 5, 0},     {5, "0", "00", 5, 0},
  };
  for (const auto& c : cases) {
    const WaypointPageImages images = CompetitionUploadImages(Grid(c.rows), c.comp, c.civl);
    ASSERT_TRUE(images.Ok()) << c.rows << ": " << images.Refusal;
    EXPECT_EQ(Records(images.First), c.first) << c.rows << " " << c.comp << " " << c.civl;
    EXPECT_EQ(Records(images.Second), c.second) << c.rows << " " << c.comp << " " << c.civl;
    // The list in order: the rows, then COMPID, then CIVLID.
    std::vector<std::string> expected;
    for (int r = 1; r <= c.rows; ++r) expected.push_back(GridRecord(r));
    // IDs are padded before the "000000" check, so a short ID such as "0" also counts as none.
    const std::string comp = PadCompetitionId(c.comp), civl = PadCompetitionId(c.civl);
    if (comp != "000000") expected.push_back(IdRecord("COMPID", comp));
    if (civl != "000000") expected.push_back(IdRecord("CIVLID", civl));
    std::vector<std::string> actual;
    for (int i = 0; i < Records(images.First); ++i) actual.push_back(Record(images.First, i));
    for (int i = 0; i < Records(images.Second); ++i) actual.push_back(Record(images.Second, i));
    EXPECT_EQ(actual, expected) << c.rows;
  }
  EXPECT_EQ(CompetitionUploadImages(Grid(185), "012345", "004711").Refusal,
            "Waypoints limit reached. 186 Allowed.");
  EXPECT_EQ(CompetitionUploadImages(Grid(186), "012345", "000000").Refusal,
            "Waypoints limit reached. 186 Allowed.");
  EXPECT_TRUE(CompetitionUploadImages(Grid(186), "000000", "000000").Ok());
}

// Only rows named exactly "COMPID" or "CIVLID" are dropped, so "compid" and "COMPID " stay. New ID
// records follow the rows that remain.
TEST(CompetitionUpload, IdRowsOfADownloadAreLeftOut) {
  // A downloaded competition list ends with its ID records; exactly those names are left out.
  const std::vector<std::string> names = {"A", "COMPID", "compid", "B", "CIVLID", "COMPID "};
  const StringGrid grid = Grid(6, names);
  for (const auto& ids : std::vector<std::pair<std::string, std::string>>{
           {"000000", "000000"}, {"012345", "000000"}, {"012345", "987654"}}) {
    const WaypointPageImages images = CompetitionUploadImages(grid, ids.first, ids.second);
    ASSERT_TRUE(images.Ok()) << images.Refusal;
    std::vector<std::string> expected = {GridRecord(1, "A"), GridRecord(3, "compid"),
                                         GridRecord(4, "B"), GridRecord(6, "COMPID ")};
    if (ids.first != "000000") expected.push_back(IdRecord("COMPID", ids.first));
    if (ids.second != "000000") expected.push_back(IdRecord("CIVLID", ids.second));
    std::vector<std::string> actual;
    for (int i = 0; i < Records(images.First); ++i) actual.push_back(Record(images.First, i));
    EXPECT_EQ(actual, expected) << ids.first << " " << ids.second;
  }
  // The user upload keeps every row.
  EXPECT_EQ(Records(UserUploadImages(grid).First), 6);
  // 186 waypoints besides two downloaded ID rows still take two new IDs only up to 186.
  std::vector<std::string> many(186, "WP");
  many.push_back("COMPID");
  many.push_back("CIVLID");
  // The limit counts rows after the drop: 188 - 2 = 186 is accepted, and one new ID makes 187,
  // which is refused.
  EXPECT_TRUE(CompetitionUploadImages(Grid(188, many), "000000", "000000").Ok());
  EXPECT_EQ(CompetitionUploadImages(Grid(188, many), "000001", "000000").Refusal,
            "Waypoints limit reached. 186 Allowed.");
  // A grid of nothing but downloaded ID rows and no new IDs leaves nothing to upload.
  EXPECT_EQ(CompetitionUploadImages(Grid(2, {"COMPID", "CIVLID"}), "000000", "000000").Refusal,
            "The selected waypoints list is empty.");
  // Once the two ID rows are dropped, a single new ID is enough to make an upload.
  EXPECT_TRUE(CompetitionUploadImages(Grid(2, {"COMPID", "CIVLID"}), "000042", "000000").Ok());
}

// Each ID must be one to six ASCII digits, with no sign, space or dot. The CompID is checked
// first, so when both are bad only its message appears.
TEST(CompetitionUpload, IdsMustBeOneToSixDigits) {
  struct Case {
    std::string comp, civl, refusal;
  } const cases[] = {
      {"", "000000", "The CompID must be a numeric value."},
      {"1234567", "000000", "The CompID must be a numeric value."},
      {"-12345", "000000", "The CompID must be a numeric value."},
      {"+12345", "000000", "The CompID must be a numeric value."},
      {"12a", "000000", "The CompID must be a numeric value."},
      {" 12", "000000", "The CompID must be a numeric value."},
      {"1.5", "000000", "The CompID must be a numeric value."},
      {"12", "x", "The CIVLID must be a numeric value."},
      {"12", "", "The CIVLID must be a numeric value."},
      {"abc", "x", "The CompID must be a numeric value."},  // the competition ID first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompetitionIdsProblem(c.comp, c.civl), c.refusal) << c.comp << "/" << c.civl;
    EXPECT_EQ(CompetitionUploadImages(Grid(3), c.comp, c.civl).Refusal, c.refusal);
  }
  EXPECT_EQ(CompetitionIdsProblem("0", "999999"), "");
  // Both IDs are valid here, yet this grid, built without InitWaypointGrid, is refused as empty.
  EXPECT_EQ(CompetitionUploadImages(StringGrid(11, 1), "1", "2").Refusal,
            "The selected waypoints list is empty.");  // before the IDs are looked at
}

TEST(CompetitionIds, PaddingAndTheNoIdValue) {
  // Short IDs get zeros on the left up to six digits. Longer IDs are returned unchanged, and the
  // digit check refuses them separately.
  EXPECT_EQ(PadCompetitionId(""), "000000");
  EXPECT_EQ(PadCompetitionId("42"), "000042");
  EXPECT_EQ(PadCompetitionId("123456"), "123456");
  EXPECT_EQ(PadCompetitionId("1234567"), "1234567");
  EXPECT_TRUE(NoCompetitionIds("000000", "000000"));
  // Only both IDs being exactly "000000" means no IDs. Empty strings do not count as that.
  EXPECT_FALSE(NoCompetitionIds("", ""));  // not yet asked: the dialog shows
  EXPECT_FALSE(NoCompetitionIds("000000", "000001"));
  for (const char* text : {"0", "9", "000000", "123456", "42"})
    EXPECT_TRUE(IsCompetitionIdText(text)) << text;
  // Only ASCII digits count, so a digit from another script is refused.
  for (const char* text : {"", "1234567", "-1", "1 ", "٣", "0x1"})
    EXPECT_FALSE(IsCompetitionIdText(text)) << text;
  // "4711" is padded to "004711". Its first three digits 0,0,4 give a longitude of 4 seconds, and
  // 7,1,1 give the latitude. The kind is "Flag".
  const WaypointRecord record = CompetitionIdRecord("CIVLID", "4711");
  EXPECT_EQ(record.Comment, "CIVLID 004711");
  EXPECT_DOUBLE_EQ(record.Lat, 7 + 1 / 60.0 + 1 / 3600.0);
  EXPECT_DOUBLE_EQ(record.Lon, 0 + 0 / 60.0 + 4 / 3600.0);
  EXPECT_EQ(record.Kind, "Flag");
}

// --- decoding downloaded pages ---

std::vector<std::string> RowCells(const StringGrid& grid, int r) {
  // Copies row r's cells in column order, so a whole row can be compared in one check.
  std::vector<std::string> cells;
  for (int c = 0; c < wpcol::kCount; ++c) cells.push_back(grid.Cell(c, r));
  return cells;
}

using Cells = std::vector<std::string>;

// A record of 44 0xFF bytes ends a page. Records after it, such as HIDDEN below, are not read.
const std::string kEnd(44, '\xFF');

// The "00.000000" pattern: at least two digits, ".", six digits.
bool IsGridCoordinate(const std::string& text) {
  const auto dot = text.find('.');
  // Needs at least two digits before the dot and exactly six after it. The loop then checks that
  // every other character is a digit.
  if (dot == std::string::npos || dot < 2 || text.size() != dot + 7) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != dot && (text[i] < '0' || text[i] > '9')) return false;
  return true;
}

TEST(DecodeWaypointPages, RowsShowTheStoredFields) {
  MemoryStream first(RecordBytes({"AB", 0.0, 0.0, -12, 1, "Hi", 400, 100}) +
                     RecordBytes({"TP02X", 45.5, -7.25, 1200, 7, "Comment", 65535, 0}) +
                     RecordBytes({"S", -12.3456789, 123.25, 0, 200, "", 0, 5}) + kEnd +
                     RecordBytes({"HIDDEN", 1, 1, 1, 32, "", 0, 0}));
  MemoryStream second;
  StringGrid grid;
  int resets = 0;
  // The second listener callback counts resets. A decode is expected to cause exactly one.
  grid.SetListener({nullptr, [&] { ++resets; }});
  DecodeWaypointPages(grid, first, second);
  EXPECT_EQ(resets, 1);  // one update bracket
  ASSERT_EQ(grid.RowCount(), 4);
  ASSERT_EQ(grid.ColCount(), 11);
  EXPECT_EQ(RowCells(grid, 0),
            (Cells{"  ", "Name", "Lat", "E", "Lon", "E", "Alt", "Comment", "Typ", "Ra", "Ne"}));
  // A latitude of zero shows "S" and a longitude of zero shows "W". The name is padded to 6
  // characters and the comment to 16. Kind 1 shows "Landing".
  EXPECT_EQ(RowCells(grid, 1), (Cells{"1", "AB    ", "00.000000", "S", "00.000000", "W", "-12",
                                      "Hi              ", "Landing", "400", "100"}));
  // float32 radians hold the degrees to a few millionths: the texts are compared as numbers
  struct Expected {
    Cells cells;
    double lat, lon;
  } const rows[] = {
      {{"2", "TP02X ", "", "N", "", "W", "1200", "Comment         ", "1", "65535", "0"},
       45.5,
       7.25},
      {{"3", "S     ", "", "S", "", "E", "0", std::string(16, ' '), "", "0", "5"},
       12.3456789,
       123.25},
  };
  for (int r = 2; r <= 3; ++r) {
    const Expected& e = rows[r - 2];
    Cells cells = RowCells(grid, r);
    for (int c : {wpcol::kLat, wpcol::kLon}) {
      EXPECT_TRUE(IsGridCoordinate(cells[c])) << cells[c];
      EXPECT_NEAR(sky::test::ParseDouble(cells[c]), c == wpcol::kLat ? e.lat : e.lon, 1e-5) << r;
      // Once a coordinate has been checked as a number it is cleared, so the exact row comparison
      // below covers only the other cells.
      cells[c].clear();
    }
    EXPECT_EQ(cells, e.cells);
  }
}

// Each page gives at most 93 records, whatever bytes follow them. 93 from page one plus 2 from
// page two make 95 rows. Reading page1 twice makes 186 rows, ending at "P93". An end record at the
// start of page one still lets page two be read. 2*44+43 bytes give two rows, because the partial
// record is skipped. Three 0xFF bytes are less than one record and give none.
TEST(DecodeWaypointPages, NinetyThreeRecordsFromAPageWhateverItsLastFourBytes) {
  std::string page1;
  for (int i = 1; i <= 94; ++i)  // a 94th record where the page's last 4 bytes would be
    page1 += RecordBytes({"P" + std::to_string(i), 1, 1, i, 32, "", 0, 0});
  std::string page2 = RecordBytes({"Q1", 2, 2, 1, 32, "", 0, 0}) +
                      RecordBytes({"Q2", 2, 2, 2, 32, "", 0, 0}) + kEnd;
  struct Case {
    std::string first, second;
    int rows;
    std::string last;
  } const cases[] = {
      {page1.substr(0, 93 * 44) + "\x00\x11\x22\x33", page2, 95, "Q2    "},
      {page1, page2, 95, "Q2    "},
      {page1, page1, 186, "P93   "},  // at most 93 from each page
      {page1.substr(0, 93 * 44) + std::string(4, '\xFF'), "", 93, "P93   "},
      {kEnd + page1, page2, 2, "Q2    "},  // an empty first page: the second still read
      {page1.substr(0, 2 * 44 + 43), "", 2, "P2    "},  // a partial record gives none
      {"", "", 0, ""},
      {"\xFF\xFF\xFF", "", 0, ""},
  };
  for (const auto& c : cases) {
    MemoryStream first(c.first), second(c.second);
    StringGrid grid;
    DecodeWaypointPages(grid, first, second);
    ASSERT_EQ(grid.RowCount(), c.rows + 1);
    if (c.rows == 0) continue;
    EXPECT_EQ(grid.Cell(wpcol::kName, c.rows), c.last);
    // Row numbers carry on across the two pages and always equal the grid row.
    EXPECT_EQ(grid.Cell(wpcol::kNumber, c.rows), std::to_string(c.rows));
  }
}

// Decoding starts at each stream's current position. The first stream skips the four bytes of
// "junk", and the second is already at its end, so it gives nothing. The five old rows are
// replaced, not added to.
TEST(DecodeWaypointPages, ReadsFromTheStreamPositionsAndReplacesTheGrid) {
  StringGrid grid = Grid(5);
  MemoryStream first("junk" + RecordBytes({"X", 1, 1, 1, 32, "", 0, 0}));
  first.Seek(4);
  MemoryStream second(RecordBytes({"Y", 1, 1, 1, 32, "", 0, 0}));
  second.Seek(44);
  DecodeWaypointPages(grid, first, second);
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(wpcol::kName, 1), "X     ");
}

TEST(DecodeWaypointPages, FloatsThatAreNoNumberShowAsSuchAndAreNotUploaded) {
  std::string record = RecordBytes({"BAD", 0, 0, 0, 32, "", 0, 0});
  // After the six name bytes, bytes 6 and 10 start the latitude and longitude floats.
  record.replace(6, 4, std::string("\x00\x00\xC0\x7F", 4));   // NaN
  record.replace(10, 4, std::string("\x00\x00\x80\x7F", 4));  // +infinity
  MemoryStream first(record), second;
  StringGrid grid;
  DecodeWaypointPages(grid, first, second);
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Cell(wpcol::kLat, 1), "NAN");
  EXPECT_EQ(grid.Cell(wpcol::kLon, 1), "INF");
  // Decoding turns these into "NAN" and "INF", which the upload's coordinate check refuses.
  EXPECT_FALSE(UserUploadImages(grid).Ok());
}

// 120 rows fill page one and spill onto page two, and the changed row 100 sits on the second page.
// Names are compared after padding to 6. Comments are left out of the comparison, and coordinates
// are compared as numbers because the stored floats round them.
TEST(DecodeWaypointPages, UploadedListReadsBackAsTheSameGrid) {
  StringGrid grid = Grid(120);
  Row row;
  row.name = "WEST";
  row.lat = "12.345678";
  row.ns = "S";
  row.lon = "170.000001";
  row.ew = "W";
  row.alt = "-12";
  row.kind = "Landing";
  row.comment = "Sixteen chars ok";
  SetRow(grid, 100, row);
  WaypointPageImages images = UserUploadImages(grid);
  ASSERT_TRUE(images.Ok()) << images.Refusal;
  StringGrid back;
  DecodeWaypointPages(back, images.First, images.Second);
  ASSERT_EQ(back.RowCount(), grid.RowCount());
  for (int r = 1; r < grid.RowCount(); ++r) {
    for (int c : {wpcol::kNumber, wpcol::kLatHemisphere, wpcol::kLonHemisphere, wpcol::kAlt,
                  wpcol::kKind, wpcol::kRadius, wpcol::kNear})
      EXPECT_EQ(back.Cell(c, r), grid.Cell(c, r)) << r << "," << c;
    std::string name = grid.Cell(wpcol::kName, r);
    name.resize(6, ' ');
    EXPECT_EQ(back.Cell(wpcol::kName, r), name);
    // float32 radians keep the degrees to a few millionths
    for (int c : {wpcol::kLat, wpcol::kLon}) {
      EXPECT_TRUE(IsGridCoordinate(back.Cell(c, r))) << back.Cell(c, r);
      EXPECT_NEAR(sky::test::ParseDouble(back.Cell(c, r)), sky::test::ParseDouble(grid.Cell(c, r)),
                  1e-5)
          << r;
    }
  }
}

}  // namespace
}  // namespace sky
