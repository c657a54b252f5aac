/*
 * Each GoldenParam row names a parameter by Code and lists where its value sits in the
 * configuration image. GoldenRow finds a row by that code, and GoldenRowBytes turns the row's
 * Offsets into every byte offset the value covers. GoldenScale gives the factor between a shown
 * value and its stored integer. GoldenWrittenBack tells, for one byte offset, whether any of
 * kGoldenUploadRanges covers it. The helpers read only the constant tables here and keep no other
 * state, so they may be called in any order.
 */
#pragma once
// The instrument's configuration layout written out by hand, row by row, and
// the byte ranges an upload writes back: what the instrument expects, kept
// apart from data/ConfigParams.cpp and data/MemoryMap.h. Tests compare those
// tables with this one and place or read configuration bytes at these
// offsets, so that a wrong offset in our tables cannot hide in an expected
// value made from the same table.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sky::test {

// One hand-written parameter row. The brace lists in kGoldenParams fill its fields by position, so
// reordering the fields would silently shift every row's values.
struct GoldenParam {
  // Not contiguous: rows jump from 7 to 13 and from 38 to 101, and the three CE rows step by three
  // (111, 114, 117), one id per offset.
  int Id;
  // This is the key GoldenRow matches, and it can differ from the caption's prefix, as "RDS"
  // against "R.DS" and "UAL" against "U-AL".
  const char* Code;
  const char* Caption;
  // The offsets are not always adjacent: P2 spans 172, 174 and then 196, so no code may assume a
  // row's values sit side by side.
  std::vector<int> Offsets;  // one per 16-bit value ("SP", "CB", "CE") or character ("ED")
  // "float" and "dec" pick a scale of 100 or 10 in GoldenScale; "int" and the empty string on CB,
  // ED and CE rows both give 1.
  const char* ValueType;
  // Min and Max are 0 on every row whose Control is not "SP"; only SP rows carry a real range.
  double Min;
  double Max;
  // Multiplied by GoldenScale it gives the stored integer, e.g. VUP's 0.1 under "float" becomes
  // 10.
  double Default;
  // "SP", "CB", "ED" or "CE"; only "ED" makes GoldenRowBytes take one byte per offset instead of
  // two.
  const char* Control;
  // CB rows list their choices separated by commas. CE rows hold three dot-separated four-digit
  // groups, matching their three Offsets. Other rows leave it empty.
  const char* Items;
  const char* UnitText;
};

// clang-format off
inline const std::vector<GoldenParam> kGoldenParams = {
    {1, "CTRS", "CTRS - Display contrast", {26}, "int", 1, 99, 36, "SP", "", "%"},  // 0
    {2, "LANG", "LANG - Language selection", {138}, "", 0, 0, 1, "CB", "USR,UK,ITA,ESP,DEU,FRA,CZE,HUN,PLN,GRK,TRK,LN1,LN2,LN3", ""},  // 1
    {3, "RECM", "RECM - Recorder mode selection", {272}, "", 0, 0, 2, "CB", "OFF,ALW,AUT", ""},  // 2
    {4, "RDS", "R.DS - Meters variation start autorecorder", {28}, "dec", 0.1, 5, 0.5, "SP", "", "*/s"},  // 3
    {5, "RTI", "R.TI - Seconds variation start autorecorder", {30}, "int", 1, 30, 3, "SP", "", "sec."},  // 4
    {6, "RECR", "RECR - Recorder rate", {154}, "int", 1, 60, 3, "SP", "", "sec."},  // 5
    {7, "UTCO", "UTCO - Time zone difference", {236}, "int", -15, 15, 2, "SP", "", "Hours."},  // 6
    {13, "UAL", "U-AL - Altimeter units", {46}, "", 0, 0, 0, "CB", "MT,FT", ""},  // 7
    {14, "USP", "U-SP - Speed units", {48}, "", 0, 0, 0, "CB", "KMH,MPH", ""},  // 8
    {15, "PILO", "PILO - Pilot's name (6 char)", {32, 33, 34, 35, 36, 37}, "", 0, 0, 0, "ED", "", ""},  // 9
    {16, "GTYP", "GTYP - Glider type (6 char)", {242, 243, 244, 245, 246, 247}, "", 0, 0, 0, "ED", "", ""},  // 10
    {17, "GID", "GID - Glider ID (6 char)", {248, 249, 250, 251, 252, 253}, "", 0, 0, 0, "ED", "", ""},  // 11
    {18, "ELVM", "ELVM - Elevation mode", {256}, "int", 0, 3, 0, "SP", "", ""},  // 12
    {19, "ELVB", "ELVB - Elevation base", {50}, "int", 0, 4000, 0, "SP", "", ""},  // 13
    {20, "ELVS", "ELVS - Elevation step", {258}, "int", 10, 1000, 100, "SP", "", "mt"},  // 14
    {21, "CTRM", "CTRM - CTR mode", {260}, "int", 0, 1, 0, "SP", "", ""},  // 15
    {22, "CTRD", "CTRD - CTR distance warning", {262}, "int", 0, 9999, 400, "SP", "", "mt"},  // 16
    {23, "CTRH", "CTRH - CTR vertical separation warning", {264}, "int", 0, 999, 400, "SP", "", "mt"},  // 17
    {24, "A2AU", "A2AU - Auto zero Altimeter 2", {70}, "", 0, 0, 1, "CB", "OFF,ON", ""},  // 18
    {25, "PG01", "PG01 - Page 1 mode", {134}, "", 0, 0, 0, "CB", "OFF,STD,USR", ""},  // 19
    {26, "PG02", "PG02 - Page 2 mode", {136}, "", 0, 0, 0, "CB", "OFF,STD,USR", ""},  // 20
    {27, "PG03", "PG03 - Page 3 mode", {140}, "", 0, 0, 0, "CB", "OFF,STD,USR", ""},  // 21
    {28, "PG04", "PG04 - Page 4 mode", {142}, "", 0, 0, 0, "CB", "OFF,STD,USR", ""},  // 22
    {29, "PG05", "PG05 - Page 5 mode", {144}, "", 0, 0, 0, "CB", "OFF,STD,USR", ""},  // 23
    {30, "PG06", "PG06 - Page 6 mode", {146}, "", 0, 0, 0, "CB", "OFF,STD,USR", ""},  // 24
    {31, "PG07", "PG07 - Page 7 mode", {124}, "", 0, 0, 1, "CB", "OFF,STD,USR", ""},  // 25
    {32, "PG08", "PG08 - Page 8 mode", {126}, "", 0, 0, 1, "CB", "OFF,STD,USR", ""},  // 26
    {33, "PG09", "PG09 - Page 9 mode", {128}, "", 0, 0, 1, "CB", "OFF,STD,USR", ""},  // 27
    {34, "PG10", "PG10 - Page 10 mode", {130}, "", 0, 0, 1, "CB", "OFF,STD,USR", ""},  // 28
    {35, "PG11", "PG11 - Page 11 mode", {132}, "", 0, 0, 1, "CB", "OFF,STD,USR", ""},  // 29
    {36, "PG12", "PG12 - Page 12 mode", {164}, "", 0, 0, 1, "CB", "OFF,STD,USR", ""},  // 30
    {37, "AGLD", "AGLD - Aerolume auto glide/thermal", {148}, "", 0, 0, 1, "CB", "OFF,ON", ""},  // 31
    {38, "ALUM", "ALUM - Aerolume enable", {150}, "", 0, 0, 2, "CB", "OFF,CMP,XC", ""},  // 32
    {101, "PITO", "PITO - Pitot tube enable", {52}, "", 0, 0, 0, "CB", "OFF,IAS,TAS", ""},  // 33
    {102, "SDIF", "SDIF - Speed difference enabled", {74}, "", 0, 0, 0, "CB", "OFF,ON", ""},  // 34
    {103, "OFSP", "OFSP - Pitot tube calibration", {14}, "int", 0, 4000, 0, "SP", "", ""},  // 35
    {104, "KIAS", "KIAS - Air speed calibration", {18}, "int", 50, 200, 100, "SP", "", "%"},  // 36
    {105, "KBAR", "KBAR - Barometer calibration", {20}, "dec", -20, 20, 0, "SP", "", "mbar."},  // 37
    {106, "GCAL", "GCAL - AHRS calibration", {54}, "int", 0, 4, 0, "SP", "", ""},  // 38
    {107, "GPOS", "GPOS - AHRS position", {56}, "int", 0, 2, 0, "SP", "", ""},  // 39
    {108, "EFF", "EFF - Real time average glide ratio", {158}, "int", 1, 30, 3, "SP", "", "sec."},  // 40
    {109, "EFFA", "EFFA - Average glide ratio for HW calc", {160}, "int", 1, 99, 15, "SP", "", "sec."},  // 41
    {110, "POLA", "POLA - Polar selection", {156}, "", 0, 0, 0, "CB", "OFF,P1,P2,P3", ""},  // 42
    {111, "P1", "P1 - Polar A.B.C values with heading zeros", {166, 168, 170}, "", 0, 0, 0, "CE", "0905.1599.0833", ""},  // 43
    {114, "P2", "P2 - Polar A.B.C values with heading zeros", {172, 174, 196}, "", 0, 0, 0, "CE", "0167.0278.0215", ""},  // 44
    {117, "P3", "P3 - Polar A.B.C values with heading zeros", {198, 200, 202}, "", 0, 0, 0, "CE", "0176.0343.0256", ""},  // 45
    {120, "MCRA", "MCRA - McCready average time", {152}, "dec", 0.2, 30, 10, "SP", "", "min."},  // 46
    {121, "MCRE", "MCRE - McCready equiv average time", {162}, "dec", 0.1, 3, 0.4, "SP", "", "sec."},  // 47
    {122, "WSEN", "WSEN - Wind calculator sensibility", {218}, "int", 3, 15, 5, "SP", "", ""},  // 48
    {123, "COOR", "COOR - GPS coordinates type lat lon", {224}, "", 0, 0, 1, "CB", "DMM,DMS,UTM", ""},  // 49
    {124, "SKPW", "SKPW - Skip waypoint shortcut", {268}, "", 0, 0, 0, "CB", "OFF,ON", ""},  // 50
    {125, "TELE", "TELE - Telemetry output enable", {266}, "", 0, 0, 0, "CB", "OFF,CAR,FL1,FL2,FL3,FL4,FL5,FL6,FL7", ""},  // 51
    {126, "BLUT", "BLUT - Bluetooth module enable", {226}, "", 0, 0, 0, "CB", "OFF,ON", ""},  // 52
    {201, "VUP", "V.UP - Acoustic vario lift settings", {4}, "float", 0, 2, 0.1, "SP", "", "*/s"},  // 53
    {202, "VPT", "V.PT - Acoustic vario pre-thermal settings", {58}, "float", 0, 15, 0.5, "SP", "", "*/s"},  // 54
    {203, "VDN", "V.DN - Acoustic vario sink settings", {6}, "float", 0, 25, 2.5, "SP", "", "*/s"},  // 55
    {204, "PROF", "PROF - Acoustic vario profile", {8}, "", 0, 0, 5, "CB", "SFT,STD,FAS,US1,US2,MAN", ""},  // 56
    {205, "STYL", "STYL - Rythm style tone in lift", {60}, "int", 0, 2, 1, "SP", "", ""},  // 57
    {206, "MODH", "MODH - Frequency modulation in lift", {62}, "int", 1, 30, 4, "SP", "", ""},  // 58
    {207, "PITC", "PITC - Tone rythm in lift", {64}, "int", 1, 8, 4, "SP", "", ""},  // 59
    {208, "UPHZ", "UPHZ - Base frequency in lift", {66}, "int", 500, 1400, 700, "SP", "", "Hz"},  // 60
    {209, "DWHZ", "DWHZ - Base frequency in sink", {68}, "int", 350, 1000, 600, "SP", "", "Hz"},  // 61
    {210, "RVAR", "RVAR - Acoustic vario sensitivity", {10}, "int", 1, 20, 10, "SP", "", ""},  // 62
    {211, "INTE", "INTE - Integrator vario delay", {12}, "int", 5, 60, 10, "SP", "", "sec."},  // 63
    {212, "DSEL", "DSEL - Vario bargraph mode", {22}, "int", 0, 4, 0, "SP", "", ""},  // 64
    {213, "TECM", "TECM - TEC Mode", {24}, "", 0, 0, 0, "CB", "OFF,ON,FUL", ""},  // 65
    {214, "TEC", "TEC - Total energy compensation", {16}, "int", 0, 100, 50, "SP", "", "%"},  // 66
    {215, "TECA", "TECA - TEC Average", {72}, "int", 0, 99, 80, "SP", "", ""},  // 67
    {216, "CRUT", "CRUT - Glide detect time threshold", {230}, "int", 2, 20, 15, "SP", "", "sec."},  // 68
    {217, "THET", "THET - Thermal detect time threshold", {232}, "int", 1, 30, 2, "SP", "", "sec."},  // 69
    {218, "THEZ", "THEZ - Thermal tutor zoom level", {254}, "int", 1, 100, 1, "SP", "", ""},  // 70
    {219, "THEA", "THEA - Thermal assist zoom level", {82}, "int", 1, 20, 5, "SP", "", ""},  // 71
    {220, "SIMV", "SIMV - Vario simulator", {80}, "", 0, 0, 0, "CB", "OFF,ON,FUL", ""},  // 72
    {221, "AUTV", "AUTV - Automatic acoustic vario", {76}, "", 0, 0, 1, "CB", "OFF,ON,FUL", ""},  // 73
};
// clang-format on

struct GoldenRange {
  int Offset;
  // A byte count over a half-open range, so {4, 20} covers 4 to 23, as the trailing comments show.
  int Length;
};

// The configuration ranges an upload writes, in the order they are sent.
inline constexpr std::array<GoldenRange, 15> kGoldenUploadRanges = {{
    {4, 20},    // 4 to 23
    {26, 14},   // 26 to 39
    {46, 4},    // 46 to 49
    {50, 28},   // 50 to 77
    {80, 2},    // 80 to 81
    {124, 42},  // 124 to 165
    {166, 10},  // 166 to 175
    {196, 8},   // 196 to 203
    {218, 2},   // 218 to 219
    {224, 4},   // 224 to 227
    {230, 4},   // 230 to 233
    {236, 2},   // 236 to 237
    {242, 24},  // 242 to 265
    {266, 4},   // 266 to 269
    {272, 2},   // 272 to 273
}};

// A linear search that returns the first row whose Code equals code. The comparison goes through
// string_view, so it compares characters, not pointers.
inline const GoldenParam& GoldenRow(std::string_view code) {
  for (const GoldenParam& row : kGoldenParams)
    if (row.Code == code) return row;
  // An unknown code throws out_of_range naming it, so a mistyped code fails the test instead of
  // yielding some row.
  throw std::out_of_range("no configuration row " + std::string(code));
}

// Stored integer per shown unit: 100 "float", 10 "dec", 1 otherwise.
inline int GoldenScale(const GoldenParam& row) {
  const std::string_view type = row.ValueType;
  // E.g. RDS ("dec") with default 0.5 is stored as 5, VUP ("float") 0.1 as 10, and CTRS ("int") 36
  // as 36.
  return type == "float" ? 100 : type == "dec" ? 10 : 1;
}

// The bytes a row occupies, in offset order: two per 16-bit value (high byte
// first), one per text character.
inline std::vector<int> GoldenRowBytes(const GoldenParam& row) {
  std::vector<int> bytes;
  // P1 at {166, 168, 170} yields 166 through 171, P2 yields 172, 173, 174, 175, 196, 197, and PILO
  // at 32..37 yields just those six.
  for (int off : row.Offsets) {
    bytes.push_back(off);
    // Control is wrapped in string_view so its text is compared rather than its pointer.
    if (std::string_view(row.Control) != "ED") bytes.push_back(off + 1);
  }
  return bytes;
}
// The same bytes, looked up by code; an unknown code throws from GoldenRow.
inline std::vector<int> GoldenRowBytes(std::string_view code) {
  return GoldenRowBytes(GoldenRow(code));
}

// True when an upload writes the configuration byte at offset.
inline bool GoldenWrittenBack(int offset) {
  // Each range is tested as half-open: offset 23 is inside {4, 20} and 24 is not.
  for (const GoldenRange& r : kGoldenUploadRanges)
    if (offset >= r.Offset && offset < r.Offset + r.Length) return true;
  // No range covers the offset. For example, TECM's bytes 24 and 25 fall between the first two
  // ranges, and THEA's 82 and 83 lie just past {80, 2}.
  return false;
}

}  // namespace sky::test
