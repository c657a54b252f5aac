#pragma once
// The help image layout written out by hand: which code owns each of the 87
// text slot positions (0 to 2752 in steps of 32), and the order and page Id
// of the help texts. Kept apart from data/HelpKeys.cpp: tests compare that
// table with this one and place or read help bytes at these positions, so a
// wrong offset in our table cannot hide in an expected value made from it.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sky::test {

inline constexpr std::size_t kGoldenHelpSlot = 32;
inline constexpr std::size_t kGoldenHelpImage = 2784;

// By slot position (offset / 32); "" for the nine positions owned by no text.
// clang-format off
inline constexpr std::array<std::string_view, 87> kGoldenHelpSlots = {
    "V_UP", "V_DN", "THEZ", "ELVM", "ELVS", "INTE", "OFSP", "TEC", "KIAS", "KBAR", "HOUR", "MIN",
    "DAY", "MONTH", "YEAR", "RECM", "R_DS", "R_TI", "DSEL", "CTRM", "PILO", "AUTV", "U_AL",
    "U_SP", "CTRD", "ALTI", "CTRH", "ELVB", "CRUT", "THET", "UTCO", "POLA", "P123", "MCRA",
    "MCRE", "A2AU", "EFF", "EFFA", "SDIF", "RECR", "", "", "", "WSEN", "GTYP", "GID", "", "",
    "LANG", "", "PG01", "PG02", "PG03", "PG04", "PG05", "COOR", "PITO", "PROF", "CTRS", "RVAR",
    "", "", "TELE", "SIMV", "BLUT", "", "GCAL", "GPOS", "V_PT", "STYL", "MODH", "PITC", "UPHZ",
    "DWHZ", "TECM", "TECA", "SKPW", "THEA", "PG06", "PG07", "PG08", "PG09", "PG10", "PG11",
    "AGLD", "ALUM", "PG12",
};

struct GoldenHelpRow {
  int Id;
  std::string_view Code;
};

// In the order of the edit lines; Ids 1-38 main page, 101-118 advanced,
// 201-222 variometer.
inline constexpr std::array<GoldenHelpRow, 78> kGoldenHelpRows = {{
    {1, "CTRS"}, {2, "LANG"}, {3, "RECM"}, {4, "R_DS"}, {5, "R_TI"}, {6, "RECR"}, {7, "UTCO"},
    {8, "HOUR"}, {9, "MIN"}, {10, "DAY"}, {11, "MONTH"}, {12, "YEAR"}, {13, "U_AL"}, {14, "U_SP"},
    {15, "PILO"}, {16, "GTYP"}, {17, "GID"}, {18, "ELVM"}, {19, "ELVB"}, {20, "ELVS"},
    {21, "CTRM"}, {22, "CTRD"}, {23, "CTRH"}, {24, "A2AU"}, {25, "PG01"}, {26, "PG02"},
    {27, "PG03"}, {28, "PG04"}, {29, "PG05"}, {30, "PG06"}, {31, "PG07"}, {32, "PG08"},
    {33, "PG09"}, {34, "PG10"}, {35, "PG11"}, {36, "PG12"}, {37, "AGLD"}, {38, "ALUM"},
    {101, "PITO"}, {102, "SDIF"}, {103, "OFSP"}, {104, "KIAS"}, {105, "KBAR"}, {106, "GCAL"},
    {107, "GPOS"}, {108, "EFF"}, {109, "EFFA"}, {110, "POLA"}, {111, "P123"}, {112, "MCRA"},
    {113, "MCRE"}, {114, "WSEN"}, {115, "COOR"}, {116, "SKPW"}, {117, "TELE"}, {118, "BLUT"},
    {201, "V_UP"}, {202, "V_PT"}, {203, "V_DN"}, {204, "PROF"}, {205, "STYL"}, {206, "MODH"},
    {207, "PITC"}, {208, "UPHZ"}, {209, "DWHZ"}, {210, "RVAR"}, {211, "INTE"}, {212, "DSEL"},
    {213, "TECM"}, {214, "TEC"}, {215, "TECA"}, {216, "CRUT"}, {217, "THET"}, {218, "THEZ"},
    {219, "THEA"}, {220, "SIMV"}, {221, "AUTV"}, {222, "ALTI"},
}};
// clang-format on

// The byte offset of a code's slot.
inline std::size_t GoldenHelpOffset(std::string_view code) {
  for (std::size_t p = 0; p < kGoldenHelpSlots.size(); ++p)
    if (kGoldenHelpSlots[p] == code) return p * kGoldenHelpSlot;
  throw std::out_of_range("no help slot for " + std::string(code));
}

}  // namespace sky::test
