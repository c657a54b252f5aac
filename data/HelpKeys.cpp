/*
 * Holds the help-text table, each row pairing an Id, a code and the byte offset of its 32-byte
 * slot, with two lookups over it. HelpPageOf picks a row's help page from its Id range alone.
 * FindHelpKey resolves a code in two passes over the table, exact spelling first and SameCode
 * second. It returns a pointer into the table itself, so callers can turn it back into a row
 * position.
 */
#include "data/HelpKeys.h"

#include "data/ConfigParams.h"

namespace sky {

// clang-format off
const std::array<THelp, HelpKeyCount> HelpKeys = {{
    {1, "CTRS", 1856},  // 0
    {2, "LANG", 1536},  // 1
    {3, "RECM", 480},  // 2
    {4, "R_DS", 512},  // 3
    {5, "R_TI", 544},  // 4
    {6, "RECR", 1248},  // 5
    {7, "UTCO", 960},  // 6
    {8, "HOUR", 320},  // 7
    {9, "MIN", 352},  // 8
    {10, "DAY", 384},  // 9
    {11, "MONTH", 416},  // 10
    {12, "YEAR", 448},  // 11
    {13, "U_AL", 704},  // 12
    {14, "U_SP", 736},  // 13
    {15, "PILO", 640},  // 14
    {16, "GTYP", 1408},  // 15
    {17, "GID", 1440},  // 16
    {18, "ELVM", 96},  // 17
    {19, "ELVB", 864},  // 18
    {20, "ELVS", 128},  // 19
    {21, "CTRM", 608},  // 20
    {22, "CTRD", 768},  // 21
    {23, "CTRH", 832},  // 22
    {24, "A2AU", 1120},  // 23
    {25, "PG01", 1600},  // 24
    {26, "PG02", 1632},  // 25
    {27, "PG03", 1664},  // 26
    {28, "PG04", 1696},  // 27
    {29, "PG05", 1728},  // 28
    {30, "PG06", 2496},  // 29
    {31, "PG07", 2528},  // 30
    {32, "PG08", 2560},  // 31
    {33, "PG09", 2592},  // 32
    {34, "PG10", 2624},  // 33
    {35, "PG11", 2656},  // 34
    {36, "PG12", 2752},  // 35
    {37, "AGLD", 2688},  // 36
    {38, "ALUM", 2720},  // 37
    {101, "PITO", 1792},  // 38
    {102, "SDIF", 1216},  // 39
    {103, "OFSP", 192},  // 40
    {104, "KIAS", 256},  // 41
    {105, "KBAR", 288},  // 42
    {106, "GCAL", 2112},  // 43
    {107, "GPOS", 2144},  // 44
    {108, "EFF", 1152},  // 45
    {109, "EFFA", 1184},  // 46
    {110, "POLA", 992},  // 47
    {111, "P123", 1024},  // 48
    {112, "MCRA", 1056},  // 49
    {113, "MCRE", 1088},  // 50
    {114, "WSEN", 1376},  // 51
    {115, "COOR", 1760},  // 52
    {116, "SKPW", 2432},  // 53
    {117, "TELE", 1984},  // 54
    {118, "BLUT", 2048},  // 55
    {201, "V_UP", 0},  // 56
    {202, "V_PT", 2176},  // 57
    {203, "V_DN", 32},  // 58
    {204, "PROF", 1824},  // 59
    {205, "STYL", 2208},  // 60
    {206, "MODH", 2240},  // 61
    {207, "PITC", 2272},  // 62
    {208, "UPHZ", 2304},  // 63
    {209, "DWHZ", 2336},  // 64
    {210, "RVAR", 1888},  // 65
    {211, "INTE", 160},  // 66
    {212, "DSEL", 576},  // 67
    {213, "TECM", 2368},  // 68
    {214, "TEC", 224},  // 69
    {215, "TECA", 2400},  // 70
    {216, "CRUT", 896},  // 71
    {217, "THET", 928},  // 72
    {218, "THEZ", 64},  // 73
    {219, "THEA", 2464},  // 74
    {220, "SIMV", 2016},  // 75
    {221, "AUTV", 672},  // 76
    {222, "ALTI", 800},  // 77
}};
// clang-format on

HelpPage HelpPageOf(const THelp& row) {
  // The tests run in order, so each needs only an upper bound: the rows' Ids 1 to 38 give Main,
  // 101 to 118 give Advanced, and 201 to 222, like any Id above 199, give Variometer.
  if (row.Id <= 99) return HelpPage::Main;
  if (row.Id <= 199) return HelpPage::Advanced;
  return HelpPage::Variometer;
}

const THelp* FindHelpKey(std::string_view code) {
  // The codec asks with the table's own spelling: look for that first.
  for (const THelp& row : HelpKeys)
    if (row.Code == code) return &row;
  // Reached only when no Code matches byte for byte; the first row SameCode accepts wins, so table
  // order settles any tie.
  for (const THelp& row : HelpKeys)
    if (SameCode(row.Code, code)) return &row;
  // An unknown code gives nullptr; MapHelpEditor turns that into std::out_of_range.
  return nullptr;
}

}  // namespace sky
