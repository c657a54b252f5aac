/*
 * Checks the parameter table ConfigParams and the instrument's memory map against hand-written
 * golden data, and against rules the rows must keep among themselves. The tests walk ConfigParams
 * in table order and read each row through ParamOffsets, ParamItems, ParamScale and
 * FindConfigParam, so a change to either the table or a parsing helper fails here. The MemoryMap
 * tests check the upload blocks in CfBlocks, the IsWrittenBack predicate and the page tables for
 * routes, waypoints, audio, help, pages and airspace blocks. No test changes shared state, so the
 * tests can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/ConfigParams.h"
#include "data/MemoryMap.h"
#include "tests/support/ConfigGolden.h"

namespace sky {
namespace {

// Gathers the code of every row the predicate accepts. A set lets the result be compared with an
// expected set whatever the table order. Only capture-free lambdas convert to this
// function-pointer parameter, which is how the tests below call it.
std::set<std::string> CodesWhere(bool (*pred)(const TConfigAddr&)) {
  std::set<std::string> out;
  for (const TConfigAddr& row : ConfigParams)
    if (pred(row)) out.emplace(row.Code);
  return out;
}

using test::GoldenRowBytes;
using test::kGoldenParams;
using test::kGoldenUploadRanges;

// Every row as the instrument lays it out, field by field, against the table
// written out by hand in tests/support/ConfigGolden.h.
TEST(ConfigParams, EveryRowAsTheInstrumentLaysItOut) {
  // The golden size is pinned first, so a shortened golden table cannot let the loop check fewer
  // rows.
  ASSERT_EQ(kGoldenParams.size(), 74u);
  ASSERT_EQ(ConfigParams.size(), kGoldenParams.size());
  for (std::size_t i = 0; i < ConfigParams.size(); ++i) {
    const TConfigAddr& row = ConfigParams[i];
    const test::GoldenParam& want = kGoldenParams[i];
    // Each failure inside the loop then names the row index and its golden code.
    SCOPED_TRACE("row " + std::to_string(i) + " " + want.Code);
    EXPECT_EQ(row.Id, want.Id);
    EXPECT_EQ(row.Code, want.Code);
    EXPECT_EQ(row.Caption, want.Caption);
    std::vector<int> offsets;
    for (std::uint16_t off : ParamOffsets(row)) offsets.push_back(off);
    EXPECT_EQ(offsets, want.Offsets);
    // Rebuilds the comma-and-space text the row stores, so {172, 174, 196} becomes "172, 174,
    // 196". The parsed list and the stored string must therefore agree.
    std::string offsetText;
    for (int off : want.Offsets)
      offsetText += (offsetText.empty() ? "" : ", ") + std::to_string(off);
    EXPECT_EQ(row.Offsets, offsetText);
    EXPECT_EQ(row.ValueType, want.ValueType);
    // The golden limits are cast to float because the row holds floats, and EXPECT_EQ compares
    // them exactly.
    EXPECT_EQ(row.Min, static_cast<float>(want.Min));
    EXPECT_EQ(row.Max, static_cast<float>(want.Max));
    EXPECT_EQ(row.Default, static_cast<float>(want.Default));
    EXPECT_EQ(row.Control, want.Control);
    EXPECT_EQ(row.Items, want.Items);
    EXPECT_EQ(row.UnitText, want.UnitText);
    EXPECT_EQ(ParamScale(row), test::GoldenScale(want));
  }
}

TEST(ConfigParams, KindsAndScalings) {
  EXPECT_EQ(ConfigParams.size(), 74u);
  std::map<std::string, int> kinds;
  for (const TConfigAddr& row : ConfigParams) ++kinds[std::string(row.Control)];
  // 38 + 30 + 3 + 3 = 74, so every row has one of these four controls.
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"SP", 38}, {"CB", 30}, {"CE", 3}, {"ED", 3}}));

  // The 31 int, 4 dec and 3 float rows add up to 38, the number of "SP" rows. The loop at the end
  // of this test ties a non-empty ValueType to exactly those rows.
  EXPECT_EQ(CodesWhere([](const TConfigAddr& r) { return r.ValueType == "int"; }).size(), 31u);
  EXPECT_EQ(CodesWhere([](const TConfigAddr& r) { return r.ValueType == "dec"; }),
            (std::set<std::string>{"RDS", "KBAR", "MCRA", "MCRE"}));
  EXPECT_EQ(CodesWhere([](const TConfigAddr& r) { return r.ValueType == "float"; }),
            (std::set<std::string>{"VUP", "VPT", "VDN"}));
  EXPECT_EQ(CodesWhere([](const TConfigAddr& r) { return r.Control == "CE"; }),
            (std::set<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(CodesWhere([](const TConfigAddr& r) { return r.Control == "ED"; }),
            (std::set<std::string>{"PILO", "GTYP", "GID"}));
  // UsesAltitudeUnit holds for the one dec row RDS and for the three float rows.
  EXPECT_EQ(CodesWhere(UsesAltitudeUnit), (std::set<std::string>{"RDS", "VUP", "VPT", "VDN"}));
  for (const TConfigAddr& row : ConfigParams)
    EXPECT_EQ(row.ValueType.empty(), row.Control != "SP") << row.Code;
}

TEST(ConfigParams, PagesByIdInTableOrder) {
  std::map<ConfigPage, std::vector<int>> ids;
  for (const TConfigAddr& row : ConfigParams) ids[ConfigPageOf(row)].push_back(row.Id);
  std::vector<int> main, advanced, vario;
  // Main holds ids 1 to 7 and 13 to 38 (7 + 26 = 33 rows), advanced holds 11 + 9 = 20 rows and
  // variometer holds 21 rows. The indices 33 and 53 = 33 + 20 checked below are therefore the
  // first rows of the later pages.
  for (int i = 1; i <= 7; ++i) main.push_back(i);
  for (int i = 13; i <= 38; ++i) main.push_back(i);
  for (int i = 101; i <= 111; ++i) advanced.push_back(i);
  for (int i : {114, 117, 120, 121, 122, 123, 124, 125, 126}) advanced.push_back(i);
  for (int i = 201; i <= 221; ++i) vario.push_back(i);
  EXPECT_EQ(ids[ConfigPage::Main], main);  // 33 rows, table order
  EXPECT_EQ(ids[ConfigPage::Advanced], advanced);
  EXPECT_EQ(ids[ConfigPage::Variometer], vario);
  EXPECT_EQ(main.size() + advanced.size() + vario.size(), 74u);
  EXPECT_EQ(ConfigParams[0].Code, "CTRS");
  EXPECT_EQ(ConfigParams[33].Code, "PITO");  // first line of the advanced page
  EXPECT_EQ(ConfigParams[53].Code, "VUP");   // first line of the variometer page
}

TEST(ConfigParams, CodesAndCaptionsAgree) {
  std::set<int> ids;
  std::set<std::string> codes;
  for (const TConfigAddr& row : ConfigParams) {
    // insert().second is false when the value is already in the set, which flags a duplicate Id or
    // code.
    EXPECT_TRUE(ids.insert(row.Id).second) << "duplicate Id " << int(row.Id);
    EXPECT_TRUE(codes.insert(std::string(row.Code)).second) << row.Code;
    EXPECT_GE(row.Code.size(), 2u);
    EXPECT_LE(row.Code.size(), 4u);
    // The caption starts with the instrument's abbreviation, which is the code
    // with an optional point or hyphen, then " - ".
    const std::size_t dash = row.Caption.find(" - ");
    ASSERT_NE(dash, std::string_view::npos) << row.Caption;
    std::string abbrev(row.Caption.substr(0, dash));
    std::erase_if(abbrev, [](char c) { return c == '.' || c == '-'; });
    EXPECT_EQ(abbrev, row.Code) << row.Caption;
    // The lookup must return the address of this very row in the table, not an equal copy.
    EXPECT_EQ(FindConfigParam(row.Code), &row);
  }
  // The lookup ignores case: "rds" finds row 3 and "Pilo" finds row 9. An unknown code gives
  // nullptr.
  EXPECT_EQ(FindConfigParam("rds"), &ConfigParams[3]);
  EXPECT_EQ(FindConfigParam("Pilo"), &ConfigParams[9]);
  EXPECT_EQ(FindConfigParam("NOPE"), nullptr);
}

TEST(ConfigParams, LimitsAndDefaults) {
  for (const TConfigAddr& row : ConfigParams) {
    if (row.Control == "SP") {
      EXPECT_LT(row.Min, row.Max) << row.Code;
      EXPECT_GE(row.Default, row.Min) << row.Code;
      EXPECT_LE(row.Default, row.Max) << row.Code;
      EXPECT_TRUE(row.Items.empty()) << row.Code;
      // Every stored limit fits a signed 16-bit value.
      EXPECT_LE(row.Max * ParamScale(row), 32767) << row.Code;
      EXPECT_GE(row.Min * ParamScale(row), -32767) << row.Code;
    } else if (row.Control == "CB") {
      EXPECT_EQ(row.Min, 0) << row.Code;
      EXPECT_EQ(row.Max, 0) << row.Code;
      // Combo rows carry no numeric range. Default is an index into the item list, so it must lie
      // in [0, item count), and the list needs at least two items.
      const auto items = ParamItems(row);
      EXPECT_GE(items.size(), 2u) << row.Code;
      EXPECT_GE(row.Default, 0) << row.Code;
      EXPECT_LT(row.Default, static_cast<float>(items.size())) << row.Code;
    } else {
      // The remaining controls, "CE" and "ED", keep all three numbers at zero.
      EXPECT_EQ(row.Min, 0);
      EXPECT_EQ(row.Max, 0);
      EXPECT_EQ(row.Default, 0);
    }
  }
  struct DefaultItem {
    const char* code;
    const char* item;
  };
  for (const DefaultItem& d :
       {DefaultItem{"RECM", "AUT"}, DefaultItem{"PROF", "MAN"}, DefaultItem{"ALUM", "XC"},
        DefaultItem{"COOR", "DMS"}, DefaultItem{"LANG", "UK"}, DefaultItem{"POLA", "OFF"}}) {
    const TConfigAddr* row = FindConfigParam(d.code);
    ASSERT_NE(row, nullptr);
    // The float Default is cast to an index. at() throws if it runs past the list, and that
    // exception fails the test.
    EXPECT_EQ(ParamItems(*row).at(static_cast<std::size_t>(row->Default)), d.item) << d.code;
  }
  const TConfigAddr& utco = *FindConfigParam("UTCO");
  EXPECT_EQ(utco.Min, -15);
  EXPECT_EQ(utco.Max, 15);
  const TConfigAddr& kbar = *FindConfigParam("KBAR");
  EXPECT_EQ(kbar.Min, -20);
  EXPECT_EQ(kbar.Max, 20);
  EXPECT_EQ(ParamDecimals(kbar), 1);
  // The P1 to P3 items are compared as the stored text, with no parsing.
  EXPECT_EQ(FindConfigParam("P1")->Items, "0905.1599.0833");
  EXPECT_EQ(FindConfigParam("P2")->Items, "0167.0278.0215");
  EXPECT_EQ(FindConfigParam("P3")->Items, "0176.0343.0256");
}

TEST(ConfigParams, LangItemsAreTheHelpSlots) {
  const auto items = ParamItems(*FindConfigParam("LANG"));
  EXPECT_EQ(items, (std::vector<std::string>{"USR", "UK", "ITA", "ESP", "DEU", "FRA", "CZE", "HUN",
                                             "PLN", "GRK", "TRK", "LN1", "LN2", "LN3"}));
  // One language item per help page: the list has 14 entries, and HelpPages.front() is checked as
  // USR in PagesAndBlocks.
  EXPECT_EQ(items.size(), HelpPages.size());
}

TEST(ConfigParams, OffsetsLayTheImageOut) {
  std::map<int, std::string> owner;
  int lowest = 1000, highest = -1;
  for (const TConfigAddr& row : ConfigParams) {
    const auto offsets = ParamOffsets(row);
    // "CE" rows have 3 offsets, "ED" rows have 6, and every other row has exactly 1.
    const std::size_t expected = row.Control == "CE" ? 3 : row.Control == "ED" ? 6 : 1;
    EXPECT_EQ(offsets.size(), expected) << row.Code;
    // The bytes come from the golden table, not from ParamOffsets. The owner map rejects any byte
    // claimed by two rows and names both codes.
    for (int b : GoldenRowBytes(row.Code)) {
      const auto [it, fresh] = owner.emplace(b, std::string(row.Code));
      EXPECT_TRUE(fresh) << "byte " << b << " of " << row.Code << " also belongs to " << it->second;
      lowest = std::min(lowest, b);
      highest = std::max(highest, b);
    }
  }
  // The parameter bytes span 4 to 273. 274 is also where the last upload block ends, as
  // PagesAndBlocks checks.
  EXPECT_EQ(lowest, 4);
  EXPECT_EQ(highest, 273);
  EXPECT_EQ(ParamOffsets(*FindConfigParam("PILO")),
            (std::vector<std::uint16_t>{32, 33, 34, 35, 36, 37}));
  EXPECT_EQ(ParamOffsets(*FindConfigParam("GTYP")).front(), 242);
  EXPECT_EQ(ParamOffsets(*FindConfigParam("GID")).back(), 253);
  EXPECT_EQ(ParamOffsets(*FindConfigParam("P2")), (std::vector<std::uint16_t>{172, 174, 196}));

  // Every parameter byte is written back to the instrument except TECM's and
  // THEA's; of the written ranges only bytes 38 and 39 belong to no parameter.
  for (const auto& [byte, code] : owner)
    EXPECT_EQ(IsWrittenBack(byte), code != "TECM" && code != "THEA") << byte << " " << code;
  std::vector<int> unowned;
  // Walks every byte of every golden upload range and keeps those that no parameter owns.
  for (const test::GoldenRange& r : kGoldenUploadRanges)
    for (int i = r.Offset; i < r.Offset + r.Length; ++i)
      if (!owner.count(i)) unowned.push_back(i);
  EXPECT_EQ(unowned, (std::vector<int>{38, 39}));
}

TEST(ConfigParams, UnitCaptions) {
  struct Case {
    const char* text;
    int units;
    const char* shown;
  };
  for (const Case& c :
       {Case{"*/s", 0, "mt/s"}, Case{"*/s", 1, "ft/s"}, Case{"*", 1, "ft"}, Case{"mt", 1, "mt"},
        Case{"sec.", 0, "sec."}, Case{"", 1, ""}, Case{"%", 0, "%"}})
    EXPECT_EQ(UnitCaption(c.text, c.units), c.shown) << c.text << " " << c.units;
}

TEST(MemoryMap, UploadRangesAsTheInstrumentTakesThem) {
  ASSERT_EQ(CfBlocks.size(), kGoldenUploadRanges.size());
  for (std::size_t i = 0; i < CfBlocks.size(); ++i) {
    EXPECT_EQ(CfBlocks[i].Offset, kGoldenUploadRanges[i].Offset) << "range " << i + 1;
    EXPECT_EQ(CfBlocks[i].Length, kGoldenUploadRanges[i].Length) << "range " << i + 1;
  }
  // Every byte from 0 to 509 must agree with the golden written-back map.
  for (int b = 0; b < 510; ++b) EXPECT_EQ(IsWrittenBack(b), test::GoldenWrittenBack(b)) << b;
}

TEST(MemoryMap, PagesAndBlocks) {
  EXPECT_EQ(CfBlocks.size(), 15u);
  // There are 15 blocks with 170 bytes in all.
  EXPECT_EQ(CfBlocksTotalLength(), 170u);
  for (std::size_t i = 0; i < CfBlocks.size(); ++i) {
    // Each block stays under 110 bytes, so a block fits in one write.
    EXPECT_LT(CfBlocks[i].Length, 110) << i;  // one write sentence each
    if (i > 0) {
      // Each block starts at or after the end of the one before. The blocks are therefore sorted
      // and never overlap.
      EXPECT_GE(CfBlocks[i].Offset, CfBlocks[i - 1].Offset + CfBlocks[i - 1].Length);
    }
  }
  EXPECT_EQ(CfBlocks.back().Offset + CfBlocks.back().Length, 274);
  // 24, 25, 82 and 83 fall in gaps between blocks, 0 and 3 lie before the first block, and 274 and
  // 509 lie after the last.
  for (int b : {24, 25, 82, 83, 0, 3, 274, 509}) EXPECT_FALSE(IsWrittenBack(b)) << b;

  EXPECT_EQ(HelpPages.front(), 247);  // USR
  EXPECT_EQ(HelpPages.back(), 234);   // LN3
  EXPECT_EQ(RoutePages[11], 225);
  EXPECT_EQ(AirspacePage(0), 256);
  // The airspace pages run from 256 for block 0 to 399 for the last block.
  EXPECT_EQ(AirspacePage(AirspaceBlockCount - 1), 399);

  // The areas never share a page and stay inside 201 to 399.
  std::set<int> pages;
  // A generic lambda, so it takes each page table whatever its type.
  auto add = [&](const auto& table) {
    for (int p : table) {
      EXPECT_TRUE(pages.insert(p).second) << p;
      EXPECT_GE(p, 201);
      EXPECT_LE(p, 399);
    }
  };
  add(RoutePages);
  add(WaypointPages);
  add(AudioPages);
  add(HelpPages);
  add(PagePages);
  for (int i = 0; i < AirspaceBlockCount; ++i) EXPECT_TRUE(pages.insert(AirspacePage(i)).second);
  // 12 route, 4 waypoint, 2 audio, 14 help, 11 page and 144 airspace pages give 187. Because every
  // insert had to be new, this is also the number of distinct pages.
  EXPECT_EQ(pages.size(), 12u + 4 + 2 + 14 + 11 + 144);
}

}  // namespace
}  // namespace sky
