// The OpenAir reader: the real national files (counts, names, classes,
// limits and shapes worked out from their text, arcs against Python), the
// three kinds of line ends, every record error with its line, the faults the
// reader mends, and a failed import that leaves the loaded list alone.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/AirspaceClasses.h"
#include "data/FileIO.h"
#include "data/GridOperations.h"
#include "formats/AirspaceGrid.h"
#include "formats/OpenAirReader.h"
#include "tests/support/NumberText.h"
#include "tests/support/PythonNumbers.h"
#include "tests/support/PythonSphere.h"
#include "tests/support/RealFiles.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/VyrSim.h"

namespace sky {
namespace {

using test::kPythonSphere;
using test::PythonNumbers;

// Turns degrees, minutes and seconds into decimal degrees, the form the expected values are
// written in; minutes may carry decimals, as in dms(15, 40.365, 0).
constexpr double dms(double d, double m, double s) { return d + m / 60 + s / 3600; }
// Metres in one nautical mile, as the reader scales radii: DC 2 is expected as 3703.92 m and DC 1
// as 1851.96 m.
constexpr double kNm = 1851.96;

// Reads one of the national files from the test data folder; every test that calls it first calls
// SKYBENCH_REQUIRE_REAL_FILES.
std::string RealFile(const std::string& name) {
  return ReadWholeFile(std::string(SKYBENCH_TESTDATA_DIR) + "/openair/" + name);
}

// Splits text at CR, LF or a CR LF pair, so a file in any of the three line ends gives the same
// list. Empty lines between two ends are kept, so text joined again keeps its line numbering.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(line);
      line.clear();
      // A CR directly followed by LF is one line end; without this skip each CR LF line would be
      // followed by an extra empty line.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += text[i];
    }
  }
  // Text after the last line end becomes a line only when it is not empty, so a file that ends in
  // a line end adds no empty last line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Every line, the last included, gets the end appended, so the rebuilt text always ends in a line
// end.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string out;
  for (const std::string& line : lines) out += line + end;
  return out;
}

// The class texts of the file's AC records, as written.
std::vector<std::string> AcClasses(const std::string& text) {
  std::vector<std::string> classes;
  for (const std::string& line : SplitLines(text))
    if (line.rfind("AC ", 0) == 0) {
      // Trailing blanks are dropped, so a class written "C  " still matches the key "C" of the
      // class name map.
      std::string c = line.substr(3);
      while (!c.empty() && c.back() == ' ') c.pop_back();
      classes.push_back(c);
    }
  return classes;
}

// Returns the first airspace with exactly this name. When there is none it records a test failure
// and returns null, so each caller asserts the pointer before using it.
const TAirSpace* Find(const AirSpaceList& list, const std::string& name) {
  for (const TAirSpace& a : list)
    if (a.Name == name) return &a;
  ADD_FAILURE() << "no airspace " << name;
  return nullptr;
}

// Text that reads back as the same double, so the Python scripts compute from the exact values the
// reader produced.
std::string Num(double v) { return test::RoundTripText(v); }

// A Python tuple for one point, used to build expected point lists inside the scripts.
std::string Pt(double lat, double lon) { return "(" + Num(lat) + ", " + Num(lon) + ")"; }

void ExpectLimit(const TSUAAltitude& got, const TSUAAltitude& expected) {
  EXPECT_EQ(got.Alt, expected.Alt);
  EXPECT_EQ(got.FL, expected.FL);
  EXPECT_EQ(got.AGL, expected.AGL);
  EXPECT_EQ(got.Ref, expected.Ref);
}

// The expected list is flat, with latitude then longitude for each point, as the Python show
// output prints them. The size check comes first, so a missing or extra point fails before any
// index is read.
void ExpectPoints(const std::vector<TSUAPoint>& got, const std::vector<double>& expected) {
  ASSERT_EQ(2 * got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].Lat, expected[2 * i], 1e-9) << "point " << i;
    EXPECT_NEAR(got[i].Lon, expected[2 * i + 1], 1e-9) << "point " << i;
  }
}

// Metres of a flight level through the standard atmosphere, in Python.
std::int32_t FlightLevelMetres(int fl) {
  // The flight level times 100 feet is turned into metres at 3.28084 feet per metre and capped at
  // 44330 m. It then goes to pressure and back through the standard atmosphere, and Python's round
  // gives whole metres with halves to even.
  const std::vector<double> v =
      PythonNumbers("h = min(" + std::to_string(fl) +
                    " * 100 / 3.28084, 44330)\n"
                    "p = ((44330.8 - h) / 4946.54) ** 5.255882646652266\n"
                    "print(round((1013.25 ** 0.190263 - (p / 100) ** 0.190263) / 8.417286e-5))\n");
  // An empty Python result gives -1, so the limit comparison fails instead of reading past the
  // vector.
  return v.empty() ? -1 : static_cast<std::int32_t>(v[0]);
}

// Each real file must read without error and give as many airspaces as it has AC lines.
TEST(OpenAirReader, RealFilesImportOneAirspacePerAcRecord) {
  SKYBENCH_REQUIRE_REAL_FILES();
  for (const char* name : {"MW-ASP-National-XCSoar.txt", "xcsoar_test_openair.txt",
                           "2026_03_Airspace_Germany_OA1.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = RealFile(name);
    const OpenAirResult result = ParseOpenAir(text);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.airspaces.size(), AcClasses(text).size());
  }
  // The fixed totals pin the counts, because an AC line missed by both the reader and AcClasses
  // would pass the comparison above.
  EXPECT_EQ(ParseOpenAir(RealFile("MW-ASP-National-XCSoar.txt")).airspaces.size(), 17u);
  EXPECT_EQ(ParseOpenAir(RealFile("2026_03_Airspace_Germany_OA1.txt")).airspaces.size(), 678u);
}

TEST(OpenAirReader, GermanFileClassesNamesLimitsAndShapes) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const std::string text = RealFile("2026_03_Airspace_Germany_OA1.txt");
  const OpenAirResult result = ParseOpenAir(text);
  ASSERT_TRUE(result.ok) << result.message;
  const AirSpaceList& list = result.airspaces;

  // Every class text of the file and the name it is shown by.
  const std::map<std::string, std::string> shown = {
      {"C", "Class C"},    {"CTR", "CTR"},       {"D", "Class D"},
      {"G", "Class G"},    {"Q", "Danger"},      {"R", "Restrict"},
      {"RMZ", "Restrict"}, {"TMZ", "Class TMZ"}, {"W", "Wave"}};
  // AC records and airspaces come in the same order, so the i-th class text belongs to the i-th
  // airspace; the sizes must agree before they are paired.
  const std::vector<std::string> classes = AcClasses(text);
  ASSERT_EQ(classes.size(), list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    ASSERT_TRUE(shown.count(classes[i])) << classes[i];
    EXPECT_EQ(AirspaceClassName(list[i].ClassCode), shown.at(classes[i])) << i;
  }

  // The first airspace: a polygon of seven DP lines whose last repeats the first.
  const TAirSpace& first = list.front();
  EXPECT_EQ(first.Name, "EDR PEENEMUENDE (NOTAM)");
  EXPECT_EQ(AirspaceClassName(first.ClassCode), "Restrict");
  ExpectLimit(first.Lower, {0, 0, -1, kRefAgl});    // GND
  ExpectLimit(first.Upper, {1524, 0, 0, kRefMsl});  // 5000ft MSL
  EXPECT_EQ(first.Radius, 0);
  // There are seven points and the last equals the first: a polygon that is already closed gets no
  // extra closing point.
  ASSERT_EQ(first.Points.size(), 7u);
  EXPECT_NEAR(first.Points[0].Lat, dms(54, 10, 15), 1e-12);
  EXPECT_NEAR(first.Points[0].Lon, dms(13, 41, 37), 1e-12);
  EXPECT_NEAR(first.Points[3].Lat, dms(54, 7, 17), 1e-12);
  EXPECT_NEAR(first.Points[3].Lon, dms(13, 55, 30), 1e-12);
  EXPECT_EQ(first.Points[6], first.Points[0]);
  // The box of the points and its centre.
  EXPECT_NEAR(first.MaxLat, dms(54, 20, 26), 1e-12);
  EXPECT_NEAR(first.MinLat, dms(54, 6, 8), 1e-12);
  EXPECT_NEAR(first.MaxLon, dms(13, 55, 30), 1e-12);
  EXPECT_NEAR(first.MinLon, dms(13, 41, 37), 1e-12);
  EXPECT_NEAR(first.CenterLat, (dms(54, 20, 26) + dms(54, 6, 8)) / 2, 1e-12);

  // A circle: V X= then DC 1.30; its upper limit a flight level.
  const TAirSpace* lindenberg = Find(list, "EDR LINDENBERG");
  ASSERT_TRUE(lindenberg);
  // The radius is stored in metres, as the DC value in nautical miles times kNm.
  EXPECT_NEAR(lindenberg->Radius, 1.30 * kNm, 1e-9);
  EXPECT_NEAR(lindenberg->CenterLat, dms(52, 12, 33), 1e-12);
  EXPECT_NEAR(lindenberg->CenterLon, dms(4, 7, 13), 1e-12);
  // A circle keeps no points; its shape is given by its centre and radius alone.
  EXPECT_TRUE(lindenberg->Points.empty());
  ExpectLimit(lindenberg->Upper, {FlightLevelMetres(75), 75, 0, kRefFlightLevel});
  // Heights above ground: 2500ft GND.
  const TAirSpace* klixbuell = Find(list, "EDR KLIXBUELL HX 125.100");
  ASSERT_TRUE(klixbuell);
  ExpectLimit(klixbuell->Upper, {0, 0, 762, kRefAgl});

  // A clockwise DB arc between DP lines.
  const TAirSpace* wannsee = Find(list, "EDR4 WANNSEE H24");
  ASSERT_TRUE(wannsee);
  // DP, then the DB, which repeats its first point, then three DP lines.
  const std::string start = Pt(dms(52, 22, 40), dms(13, 8, 15));
  // db_arc takes the centre, the start point, the end point and 1 for clockwise, and returns the
  // arc's points beginning with the start point itself.
  ExpectPoints(
      wannsee->Points,
      PythonNumbers(kPythonSphere + "show([" + start + "] + db_arc(" + Num(dms(52, 24, 38)) + ", " +
                    Num(dms(13, 7, 46)) + ", " + Num(dms(52, 22, 40)) + ", " + Num(dms(13, 8, 15)) +
                    ", " + Num(dms(52, 24, 33)) + ", " + Num(dms(13, 11, 2)) + ", 1) + [" +
                    Pt(dms(52, 24, 33), dms(13, 11, 2)) + ", " +
                    Pt(dms(52, 23, 8), dms(13, 8, 27)) + ", " + start + "])\n"));

  // A counter-clockwise DB arc (V D=-), with "*" comment lines among the points.
  const TAirSpace* nordhorn = Find(list, "EDR37B NORDHORN MON-FRI");
  ASSERT_TRUE(nordhorn);
  // Here the direction is -1, set by V D=- before the DB, and the three DP lines after the arc end
  // on the first point again.
  ExpectPoints(
      nordhorn->Points,
      PythonNumbers(
          kPythonSphere + "show([" + Pt(dms(52, 43, 3), dms(7, 3, 49)) + ", " +
          Pt(dms(52, 41, 0), dms(7, 15, 10)) + ", " + Pt(dms(52, 29, 31), dms(7, 17, 48)) +
          "] + db_arc(" + Num(dms(52, 26, 0)) + ", " + Num(dms(7, 12, 0)) + ", " +
          Num(dms(52, 29, 31)) + ", " + Num(dms(7, 17, 48)) + ", " + Num(dms(52, 26, 0)) + ", " +
          Num(dms(7, 3, 50)) + ", -1) + [" + Pt(dms(52, 26, 0), dms(7, 3, 39)) + ", " +
          Pt(dms(52, 39, 11), dms(7, 3, 28)) + ", " + Pt(dms(52, 43, 3), dms(7, 3, 49)) + "])\n"));

  // The last airspace of the file.
  EXPECT_EQ(list.back().Name, "TMA LSZH 6A");
  ExpectLimit(list.back().Lower, {2286, 0, 0, kRefMsl});  // 7500ft AMSL
  ExpectLimit(list.back().Upper, {FlightLevelMetres(100), 100, 0, kRefFlightLevel});
}

TEST(OpenAirReader, MalawiFileClassesNamesLimitsAndShapes) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const OpenAirResult result = ParseOpenAir(RealFile("MW-ASP-National-XCSoar.txt"));
  ASSERT_TRUE(result.ok) << result.message;
  const AirSpaceList& list = result.airspaces;
  ASSERT_EQ(list.size(), 17u);

  // A circle with degrees and decimal minutes in the south.
  const TAirSpace& ctr = list[0];
  EXPECT_EQ(ctr.Name, "CHILEKA CTR");
  EXPECT_EQ(AirspaceClassName(ctr.ClassCode), "Class C");
  ExpectLimit(ctr.Lower, {0, 0, -1, kRefAgl});    // SFC
  ExpectLimit(ctr.Upper, {2286, 0, 0, kRefMsl});  // 7500 ft
  EXPECT_NEAR(ctr.Radius, 20 * kNm, 1e-9);
  EXPECT_NEAR(ctr.CenterLat, -dms(15, 40.365, 0), 1e-12);
  EXPECT_NEAR(ctr.CenterLon, dms(34, 54.992, 0), 1e-12);
  EXPECT_TRUE(ctr.Points.empty());
  // These are points 20 NM due north, east, south and west of the centre. The box takes its
  // latitudes from the north and south points and its longitudes from the east and west points,
  // which are entries 0, 3, 4 and 7 of the flat list.
  const std::vector<double> box = PythonNumbers(
      kPythonSphere + "c = (" + Num(-dms(15, 40.365, 0)) + ", " + Num(dms(34, 54.992, 0)) +
      ")\nshow([dest(c[0], c[1], b, " + Num(20 * kNm) + ") for b in (0, 90, 180, 270)])\n");
  ASSERT_EQ(box.size(), 8u);
  EXPECT_NEAR(ctr.MaxLat, box[0], 1e-9);
  EXPECT_NEAR(ctr.MaxLon, box[3], 1e-9);
  EXPECT_NEAR(ctr.MinLat, box[4], 1e-9);
  EXPECT_NEAR(ctr.MinLon, box[7], 1e-9);

  // DP, DP, V X=, DB, DP: a TMA with a clockwise arc, closed.
  const TAirSpace& tma = list[1];
  EXPECT_EQ(tma.Name, "CHILEKA TMA");
  ExpectLimit(tma.Lower, {2286, 0, 0, kRefMsl});
  ExpectLimit(tma.Upper, {FlightLevelMetres(145), 145, 0, kRefFlightLevel});
  const std::string p1 = Pt(-dms(14, 17.417, 0), dms(35, 4.999, 0));
  ExpectPoints(
      tma.Points,
      PythonNumbers(kPythonSphere + "show([" + p1 + ", " +
                    Pt(-dms(15, 13.853, 0), dms(35, 38.934, 0)) + "] + db_arc(" +
                    Num(-dms(15, 40.365, 0)) + ", " + Num(dms(34, 54.992, 0)) + ", " +
                    Num(-dms(15, 13.853, 0)) + ", " + Num(dms(35, 38.934, 0)) + ", " +
                    Num(-dms(15, 14.676, 0)) + ", " + Num(dms(34, 10.506, 0)) + ", 1) + [" +
                    Pt(-dms(14, 55.333, 0), dms(33, 59, 0)) + ", " + p1 + "])\n"));
  EXPECT_EQ(tma.Points.size(), 54u);

  // UNLIM, and DP lines that end in a "; comment".
  const TAirSpace& cta = list[4];
  EXPECT_EQ(cta.Name, "LILONGWE CTA");
  EXPECT_EQ(AirspaceClassName(cta.ClassCode), "Class A");
  ExpectLimit(cta.Lower, {FlightLevelMetres(145), 145, 0, kRefFlightLevel});
  ExpectLimit(cta.Upper, {15240, 0, 0, kRefMsl});
  ASSERT_FALSE(cta.Points.empty());
  EXPECT_NEAR(cta.Points[0].Lat, -dms(11, 20.166, 0), 1e-12);
  EXPECT_NEAR(cta.Points[0].Lon, dms(34, 49.842, 0), 1e-12);

  const TAirSpace& fwd1 = list[5];
  EXPECT_EQ(fwd1.Name, "FWD1 NORTH VIPYA FIRING RANGE - GROUND TO AIR FIRING");
  EXPECT_EQ(AirspaceClassName(fwd1.ClassCode), "Danger");
  EXPECT_NEAR(fwd1.Radius, 5 * kNm, 1e-9);

  // A blank too many before the limit: "AH  FL 110" still reads.
  const TAirSpace& zomba = list[6];
  EXPECT_EQ(zomba.Name, "TRAINING AREA ZOMBA EAST");
  ExpectLimit(zomba.Upper, {FlightLevelMetres(110), 110, 0, kRefFlightLevel});
  ASSERT_EQ(zomba.Points.size(), 5u);
  // Compared exactly rather than within a tolerance: 15:30 S reads as -15.5, and 35:45 E as 35.75.
  EXPECT_EQ(zomba.Points[2], (TSUAPoint{-15.5, dms(35, 45, 0)}));

  const TAirSpace& fwr2 = list[7];
  EXPECT_EQ(fwr2.Name, "FWR2 - KANYIMBI PARACHUTE JUMPING");
  EXPECT_EQ(AirspaceClassName(fwr2.ClassCode), "Restrict");
  ExpectLimit(fwr2.Upper, {0, 0, 381, kRefAgl});  // 1250 ft AGL
  EXPECT_NEAR(fwr2.Radius, 1.5 * kNm, 1e-9);

  EXPECT_EQ(list[16].Name, "FWP11 - MZUZU RESIDENCE OF HE THE PRESIDENT OF THE REPUBLIC OF MALAWI");
  EXPECT_EQ(AirspaceClassName(list[16].ClassCode), "Prohibited");
}

TEST(OpenAirReader, TestFileArcsClassesAndHeights) {
  SKYBENCH_REQUIRE_REAL_FILES();
  const OpenAirResult result = ParseOpenAir(RealFile("xcsoar_test_openair.txt"));
  ASSERT_TRUE(result.ok) << result.message;
  const AirSpaceList& list = result.airspaces;
  ASSERT_EQ(list.size(), 26u);

  // V D=- DA 15, 185, 155 then V D=+ DA 25, 155, 185 around 1 N 1 E.
  const TAirSpace* arc = Find(list, "ARC-TEST");
  ASSERT_TRUE(arc);
  // Neither arc has a point 5 degrees before its end, because once 7.5 degrees or less remain the
  // arc goes straight to its end bearing. So the first arc runs 185 down to 165 and then 155, the
  // second runs 155 up to 175 and then 185, and pts[0] closes the shape.
  ExpectPoints(arc->Points,
               PythonNumbers(kPythonSphere +
                             "r1, r2 = 15 * 1851.96, 25 * 1851.96\n"
                             "pts = [dest(1, 1, b, r1) for b in (185, 180, 175, 170, 165, 155)]\n"
                             "pts += [dest(1, 1, b, r2) for b in (155, 160, 165, 170, 175, 185)]\n"
                             "show(pts + [pts[0]])\n"));

  const TAirSpace* polygon = Find(list, "POLYGON-TEST");
  ASSERT_TRUE(polygon);
  const double a = dms(1, 30, 30);
  // All five points are compared exactly: the four DP corners, with S and W made negative, then
  // the first corner again as the closing point.
  EXPECT_EQ(polygon->Points, (std::vector<TSUAPoint>{{a, -a}, {a, a}, {-a, a}, {-a, -a}, {a, -a}}));

  struct ClassCase {
    const char* name;
    const char* shown;
  };
  for (const ClassCase& c : {ClassCase{"CLASS-A-TEST", "Class A"},
                             {"CLASS-B-TEST", "Class B"},
                             {"CLASS-CTR-TEST", "CTR"},
                             {"CLASS-Q-TEST", "Danger"},
                             {"CLASS-P-TEST", "Prohibited"},
                             {"CLASS-GP-TEST", "No Glider"},
                             {"CLASS-W-TEST", "Wave"},
                             {"CLASS-TMZ-TEST", "Class TMZ"},
                             {"CLASS-RMZ-TEST", "Restrict"},
                             {"CLASS-G-TEST", "Class G"}}) {
    const TAirSpace* airspace = Find(list, c.name);
    ASSERT_TRUE(airspace);
    EXPECT_EQ(AirspaceClassName(airspace->ClassCode), c.shown) << c.name;
    // Every class test airspace is the same 5 NM circle, so only the class differs between them.
    EXPECT_NEAR(airspace->Radius, 5 * kNm, 1e-9);
    EXPECT_NEAR(airspace->CenterLat, dms(1, 5.5, 0), 1e-12);
    EXPECT_NEAR(airspace->CenterLon, dms(0, 5.5, 0), 1e-12);
  }

  struct HeightCase {
    const char* name;
    TSUAAltitude lower, upper;
  };
  // GND and SFC limits are expected with AGL -1, while a height above ground keeps its metres in
  // AGL with Alt at 0.
  const HeightCase heights[] = {
      {"HEIGHT-TEST-1", {0, 0, -1, kRefAgl}, {610, 0, 0, kRefMsl}},
      {"HEIGHT-TEST-2", {0, 0, 0, kRefMsl}, {FlightLevelMetres(65), 65, 0, kRefFlightLevel}},
      {"HEIGHT-TEST-3", {0, 0, 30, kRefAgl}, {15240, 0, 0, kRefMsl}},
      {"HEIGHT-TEST-4", {100, 0, 0, kRefMsl}, {15240, 0, 0, kRefMsl}},
      {"HEIGHT-TEST-5", {0, 0, 100, kRefAgl}, {450, 0, 0, kRefMsl}},
      {"HEIGHT-TEST-6", {0, 0, 15, kRefAgl}, {FlightLevelMetres(164), 164, 0, kRefFlightLevel}},
  };
  for (const HeightCase& h : heights) {
    SCOPED_TRACE(h.name);
    const TAirSpace* airspace = Find(list, h.name);
    ASSERT_TRUE(airspace);
    ExpectLimit(airspace->Lower, h.lower);
    ExpectLimit(airspace->Upper, h.upper);
  }
}

// Each file is split into lines and joined again with each of the three line ends. The airspace
// lists read from the rebuilt texts must equal the list read from the file as stored.
TEST(OpenAirReader, LinesEndAtCrLfLfOrCr) {
  SKYBENCH_REQUIRE_REAL_FILES();
  for (const char* name : {"MW-ASP-National-XCSoar.txt", "xcsoar_test_openair.txt",
                           "2026_03_Airspace_Germany_OA1.txt"}) {
    SCOPED_TRACE(name);
    const std::string text = RealFile(name);
    const OpenAirResult original = ParseOpenAir(text);
    ASSERT_TRUE(original.ok);
    const std::vector<std::string> lines = SplitLines(text);
    for (const char* end : {"\r\n", "\n", "\r"}) {
      const OpenAirResult converted = ParseOpenAir(JoinLines(lines, end));
      ASSERT_TRUE(converted.ok) << converted.message;
      // int(end[0]) prints 13 or 10, which tells the failing line end in the message.
      EXPECT_TRUE(converted.airspaces == original.airspaces) << "line ends " << int(end[0]);
    }
  }
  // A CR left on a line would make a west longitude east.
  const OpenAirResult west = ParseOpenAir(
      "AC R\r\nAN W\r\nAL GND\r\nAH 1000FT\r\nDP 45:00:00 N 001:00:00 W\r\nDP 45:00:00 N "
      "002:00:00 W\r\nDP 46:00:00 N 002:00:00 W\r\n");
  ASSERT_TRUE(west.ok);
  ASSERT_EQ(west.airspaces.size(), 1u);
  // Every point, the closing one included, must lie west of Greenwich.
  for (const TSUAPoint& p : west.airspaces[0].Points) EXPECT_LT(p.Lon, 0);
}

// Four points of a closed square, as DP lines.
const std::string kSquare =
    "DP 45:00:00 N 007:00:00 E\nDP 45:00:00 N 008:00:00 E\nDP 46:00:00 N 008:00:00 E\n"
    "DP 46:00:00 N 007:00:00 E\n";

TEST(OpenAirReader, RecordErrorsNameTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    std::string message;  // after "Parse error at line n" CR LF
  };
  // A marker rather than a message: conversion errors carry their own text, so these cases are
  // only checked for having some text after the head and no token message.
  const std::string conversion = "conversion";  // a conversion error's own message
  const Case cases[] = {
      {"an unknown A record", "AC C\nAN X\nAQ 1\n", 2, "Header token not found."},
      {"a lone A", "AC C\nA\n", 1, "Header token not found."},
      {"the first line", "AB foo\n", 0, "Header token not found."},
      {"an unreadable V X= centre", "AC C\nV X=45:30 N\nDC 1\n", 1, "V token parse error."},
      {"a V X= centre without digits", "* c\nAC C\nV X=\n", 2, "V token parse error."},
      {"two blanks after V", "AC C\nV  X=45 N 7 E\n", 1, "V token parse error."},
      {"an unknown V setting", "AC C\nV Q=1\n", 1, "V token parse error."},
      {"a lone V", "V\n", 0, "V token parse error."},
      {"a DA of two words", "AC C\nV X=45 N 7 E\nDA 1,2\n", 2, "DA token parse error."},
      {"a DB with one point", "AC C\nDB 45 N 7 E\n", 1, "DB token parse error."},
      {"a DB with an unreadable point", "AC C\nDB 45 N 7 E, 46 N\n", 1, "DB token parse error."},
      {"an unreadable DP", "AC C\n\n\nDP 45 N\n", 3, "DP token parse error."},
      {"a DP off the earth", "AC C\nDP 45 N 190 E\n", 1, "DP token parse error."},
      {"a DC that is no number", "AC C\nDC X\n", 1, conversion},
      {"a DC beyond the double range", "AC C\nDC 1e400\n", 1, conversion},
      {"a DC radius of no finite metres", "AC C\nDC 1e306\n", 1, conversion},
      {"a DA word that is no number", "AC C\nDA 1,0,X\n", 1, conversion},
      {"a DA sweep of no finite value", "AC C\nDA 1,-1e308,1e308\n", 1, conversion},
      {"a coordinate piece that is no number", "AC C\nDP 4X5 N 7 E\n", 1, conversion},
      {"an error after airspaces were read", "AC C\n" + kSquare + "AC D\n" + kSquare + "AX 1\nAZ\n",
       11, "Header token not found."},
      // Lines end at CR as well.
      {"CR line ends", "AC C\rAN X\rAQ 1\r", 2, "Header token not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OpenAirResult result = ParseOpenAir(c.text);
    EXPECT_FALSE(result.ok);
    // A failed parse returns no airspaces at all, even when whole airspaces were read before the
    // faulty line.
    EXPECT_TRUE(result.airspaces.empty());
    EXPECT_EQ(result.errorLine, c.line);
    // Every error message begins with this head, ending in CR LF, before the record's own message.
    const std::string head = "Parse error at line " + std::to_string(c.line) + "\r\n";
    ASSERT_EQ(result.message.substr(0, head.size()), head) << result.message;
    if (c.message == conversion) {
      EXPECT_GT(result.message.size(), head.size());
      EXPECT_EQ(result.message.find("token"), std::string::npos) << result.message;
    } else {
      EXPECT_EQ(result.message.substr(head.size()), c.message);
    }
  }
}

// Each case gives a text the reader must accept and a check run on the airspaces it returns.
TEST(OpenAirReader, AcceptedFilesAndWhatTheyGive) {
  using Check = std::function<void(const AirSpaceList&)>;
  struct Case {
    const char* what;
    std::string text;
    Check check;
  };
  const std::string limits = "AL GND\nAH 1000FT\n";
  const Case cases[] = {
      {"lower-case records, names stored in upper case", "ac ctr\nan Foo bar\n" + limits + kSquare,
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(AirspaceClassName(l[0].ClassCode), "CTR");
         EXPECT_EQ(l[0].Name, "FOO BAR");
       }},
      {"a name keeps its blanks; a comment is cut at the star",
       "AC C\nAN  NAME  X * comment\n" + limits + kSquare,
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(l[0].Name, " NAME  X ");
       }},
      {"a line of two characters before a star is skipped",
       "AC C\nAN A\n" + limits + kSquare + "AC*x\nAN B\n",
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(l[0].Name, "B");  // the AN after the skipped line belongs to the first
       }},
      {"a line starting with a tab is ignored", "AC C\nAN A\n" + limits + kSquare + "\tAC D\n",
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(AirspaceClassName(l[0].ClassCode), "Class C");
       }},
      {"class codes",
       "AC O\n" + kSquare + "AC Z\n" + kSquare + "AC X\n" + kSquare + "AC CTA\n" + kSquare +
           "AC GP\n" + kSquare + "AC TMA\n" + kSquare,
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 6u);
         // O and Z give the same code, and so do X and TMA, while CTA and GP each get a code of
         // their own.
         EXPECT_EQ(l[0].ClassCode, 15);
         EXPECT_EQ(l[1].ClassCode, 15);
         EXPECT_EQ(l[2].ClassCode, 0);
         EXPECT_EQ(l[3].ClassCode, 7);
         EXPECT_EQ(l[4].ClassCode, 9);
         EXPECT_EQ(l[5].ClassCode, 0);
       }},
      {"records of the extended format are ignored",
       "AC C\nAY TMA\nAN X\nAG TWR\nAF 118.100\nAR 130.125 MHZ\nAA MON-FRI\nAX 7000\nAT 45 N 7 "
       "E\n" +
           limits + "V Z=9\nV W=2\nV T=1\n" + kSquare,
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         // The square's four DP points plus the closing point: the extended records and the V Z, W
         // and T settings add none.
         EXPECT_EQ(l[0].Points.size(), 5u);
       }},
      {"each AC starts with empty limits", "AC C\n" + limits + kSquare + "AC D\n" + kSquare,
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 2u);
         ExpectLimit(l[0].Lower, {0, 0, -1, kRefAgl});
         ExpectLimit(l[0].Upper, {305, 0, 0, kRefMsl});
         // The second AC has no AL or AH lines, and nothing carries over from the first airspace.
         EXPECT_TRUE(l[1].Lower.IsEmpty());
         EXPECT_TRUE(l[1].Upper.IsEmpty());
       }},
      {"a DP's west longitude stays west after a comment or a colon",
       "AC R\nDP 45:00:00 N 007:00:00 W ; SEE NOTE\nDP 45:00:00 N 008:00:00 W:\nDP 46:00:00 N "
       "008:00:00 W  ::\n",
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         ASSERT_EQ(l[0].Points.size(), 4u);
         for (const TSUAPoint& p : l[0].Points) EXPECT_LT(p.Lon, 0);
       }},
      {"a hemisphere letter joined to the longitude",
       "AC R\nDP 50:24:32 N03:36:50 E\nDP 50:24:32 N04:36:50 E\nDP 51:24:32 N04:36:50 E\n",
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         EXPECT_NEAR(l[0].Points[0].Lat, dms(50, 24, 32), 1e-12);
         EXPECT_NEAR(l[0].Points[0].Lon, dms(3, 36, 50), 1e-12);
       }},
      {"polygons need more than 3 points after closing, at an AC and at the end",
       "AC A\nDP 45 N 7 E\nDP 46 N 7 E\nAC B\nDP 45 N 7 E\nDP 46 N 7 E\nDP 46 N 8 E\n"
       "AC C\nDP 45 N 7 E\nDP 46 N 7 E\n",
       [](const AirSpaceList& l) {
         // AC A ends at the next AC with two points, three once closed, and is dropped; AC C ends
         // at the end of the file in the same way. Only the triangle, four points once closed,
         // stays.
         ASSERT_EQ(l.size(), 1u);  // the triangle, closed to four points
         EXPECT_EQ(AirspaceClassName(l[0].ClassCode), "Class B");
         EXPECT_EQ(l[0].Points.size(), 4u);
       }},
      {"DC 2 is a circle of 3703.92 m around the last V X=; with DP lines it keeps them",
       "AC C\nV X=45 N 7 E\nV X =46 N 8 E\nDC 2\nAC D\nV X=44 N 6 E\nDC 1\nDP 44 N 6 E\n",
       [](const AirSpaceList& l) {
         // The second V X= line, written with a blank before =, replaces the first centre. In AC D
         // the circle keeps its radius, and the DP line after it adds a single point, which
         // closing leaves as it is.
         ASSERT_EQ(l.size(), 2u);
         EXPECT_NEAR(l[0].Radius, 3703.92, 1e-9);
         EXPECT_EQ(l[0].CenterLat, 46);
         EXPECT_EQ(l[0].CenterLon, 8);
         EXPECT_TRUE(l[0].Points.empty());
         EXPECT_NEAR(l[1].Radius, 1851.96, 1e-9);
         EXPECT_EQ(l[1].Points.size(), 1u);
       }},
      {"AN, AL and AH before the first AC are ignored; a DP goes into the first airspace",
       "AN EARLY\nAL 500M\nDP 44 N 6 E\nAC C\n" + kSquare,
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(l[0].Name, "");
         EXPECT_TRUE(l[0].Lower.IsEmpty());
         // The early DP point, the four square points and the closing copy of the early point make
         // six.
         EXPECT_EQ(l[0].Points.size(), 6u);
         EXPECT_EQ(l[0].Points[0], (TSUAPoint{44, 6}));
       }},
      {"V D= settings in every spelling; AC sets clockwise again",
       "AC C\nV X=45 N 7 E\nV D = -\nDA 1,90,0\nAC D\nV X=45 N 7 E\nDA 1,0,90\n",
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 2u);
         // "V D = -" with blanks still sets counter-clockwise, so going from 90 towards 0 the
         // second point lies further north. The next AC resets to clockwise, so going from 0
         // towards 90 it lies further east.
         EXPECT_GT(l[0].Points[1].Lat, l[0].Points[0].Lat);  // 90 towards 0: north
         EXPECT_GT(l[1].Points[1].Lon, l[1].Points[0].Lon);  // 0 towards 90: east
       }},
      {"a UTF-8 byte order mark before the first record",
       "\xEF\xBB\xBF"
       "AC C\n" +
           kSquare,
       [](const AirSpaceList& l) { ASSERT_EQ(l.size(), 1u); }},
      {"a DA that would sweep 1e18 degrees", "AC C\nV X=45 N 7 E\nDA 1,0,1e18\n",
       [](const AirSpaceList& l) {
         ASSERT_EQ(l.size(), 1u);
         EXPECT_EQ(l[0].Points.size(), 57u);  // 55 steps, the end point, closing
       }},
      {"an empty file", "", [](const AirSpaceList& l) { EXPECT_TRUE(l.empty()); }},
      {"comments only", "* a\r\n   * b\r\n\r\n",
       [](const AirSpaceList& l) { EXPECT_TRUE(l.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OpenAirResult result = ParseOpenAir(c.text);
    ASSERT_TRUE(result.ok) << result.message;
    c.check(result.airspaces);
  }
}

// ReadOpenAirAirspaces fills the list and the grid, then warns once for each grid row whose
// airspace has an empty lower or upper limit. Airspaces sit in grid rows from 1, so row 2 is
// airspace B, and row 4, with both limits empty, still gets one warning.
TEST(OpenAirReader, VerificationWarnsOncePerRowWithAnEmptyLimit) {
  const std::string text = "AC C\nAN A\nAL GND\nAH 1000FT\n" + kSquare +  // row 1: good
                           "AC C\nAN B\nAH 1000FT\n" + kSquare +          // row 2: no AL
                           "AC C\nAN C\nAL GND\nAH NOTAM\n" + kSquare +   // row 3: AH unreadable
                           "AC C\nAN D\n" + kSquare;                      // row 4: neither
  AirSpaceList list;
  StringGrid grid;
  test::ScriptedPrompter prompter;
  ASSERT_TRUE(ReadOpenAirAirspaces(text, list, grid, prompter));
  EXPECT_EQ(prompter.warnings,
            (std::vector<std::string>{"Altitude error at row: 2 during airspace verification",
                                      "Altitude error at row: 3 during airspace verification",
                                      "Altitude error at row: 4 during airspace verification"}));
  // After rows were hidden, rows are named by grid row, airspaces by column 0.
  test::ScriptedPrompter again;
  // Deleting grid row 1 removes airspace A's row, so B moves up to row 1 while the list still
  // holds all four airspaces; the three warnings for B, C and D remain.
  DeleteGridRow(grid, 1, false);
  VerifyAirspaceAltitudes(grid, list, again);
  EXPECT_EQ(again.warnings.front(), "Altitude error at row: 1 during airspace verification");
  EXPECT_EQ(again.warnings.size(), 3u);
}

// The Malawi file is read first, then a text that fails. The list and the grid must stay as they
// were, and a later good file must replace both.
TEST(OpenAirReader, AFailedImportLeavesTheLoadedAirspacesAndGrid) {
  SKYBENCH_REQUIRE_REAL_FILES();
  AirSpaceList list;
  StringGrid grid;
  test::ScriptedPrompter prompter;
  ASSERT_TRUE(ReadOpenAirAirspaces(RealFile("MW-ASP-National-XCSoar.txt"), list, grid, prompter));
  ASSERT_EQ(list.size(), 17u);
  // The grid has one row more than there are airspaces: airspace n sits in row n, as the last of
  // 26 in row 26 shows further down.
  ASSERT_EQ(grid.RowCount(), 18);
  EXPECT_TRUE(prompter.warnings.empty());
  const AirSpaceList before = list;
  // A sample row's text is kept so the grid's contents, not only its size, can be checked after
  // the refusal.
  const std::string row5 = grid.RowText(5);

  test::ScriptedPrompter refused;
  EXPECT_FALSE(ReadOpenAirAirspaces("AC C\n" + kSquare + "AC D\n" + kSquare + "DP nowhere\n", list,
                                    grid, refused));
  // The warning is the parse result's message: the head, CR LF, then the record's message.
  EXPECT_EQ(refused.warnings,
            std::vector<std::string>{"Parse error at line 10\r\nDP token parse error."});
  EXPECT_TRUE(list == before);
  EXPECT_EQ(grid.RowCount(), 18);
  EXPECT_EQ(grid.RowText(5), row5);

  // A good file replaces both.
  test::ScriptedPrompter good;
  // LoadOpenAirAirspaces takes a file path and reads the file itself before importing it.
  ASSERT_TRUE(LoadOpenAirAirspaces(
      std::string(SKYBENCH_TESTDATA_DIR) + "/openair/xcsoar_test_openair.txt", list, grid, good));
  EXPECT_EQ(list.size(), 26u);
  EXPECT_EQ(grid.RowCount(), 27);
  EXPECT_EQ(grid.Cell(ascol::kIndex, 26), "26");
  EXPECT_EQ(grid.Cell(ascol::kName, 26), "HEIGHT-TEST-6");
}

}  // namespace
}  // namespace sky
