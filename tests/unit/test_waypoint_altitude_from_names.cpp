// Altitudes coded in waypoint names (characters 4 to 6, tens of metres).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/WaypointGrid.h"
#include "formats/WaypointAltitudeFromNames.h"
#include "tests/support/ScriptedPrompter.h"

namespace sky {
namespace {

using test::ScriptedPrompter;

StringGrid ListOfNames(const std::vector<std::string>& names, const std::string& altitude) {
  StringGrid grid;
  InitWaypointGrid(grid);
  grid.SetRowCount(static_cast<int>(names.size()) + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    grid.SetCell(wpcol::kNumber, r, std::to_string(r));
    grid.SetCell(wpcol::kName, r, names[i]);
    grid.SetCell(wpcol::kAlt, r, altitude);
  }
  return grid;
}

std::vector<std::string> Altitudes(const StringGrid& grid) {
  std::vector<std::string> out;
  for (int r = 1; r < grid.RowCount(); ++r) out.push_back(grid.Cell(wpcol::kAlt, r));
  return out;
}

TEST(WaypointAltitudeFromNames, WhichNamesCodeAnAltitude) {
  struct Case {
    std::string name;
    std::string expect;  // "" for none
  };
  const std::vector<Case> cases = {
      {"LAN052", "0520"},
      {"TOP123", "1230"},
      {"LAN052X", "0520"},  // characters 4 to 6,
                            // whatever follows
      {"LAN000", "0000"},
      {"LAN0A2", ""},
      {"AB", ""},
      {"", ""},
      {"LAN05", ""},          // only two characters there
      {"LAN05 ", ""},         // as the instrument pads it: still two
      {"LAN052   ", "0520"},  // trailing blanks removed first
      {"LAN 52", ""},
      {"LAN1e3", ""},  // a number to the numeric syntax, but not three
                       // digits
      {"LAN+12", ""},
      {"LAN.52", ""},
      {"LAN-12", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(AltitudeFromName(c.name), c.expect);
  }
}

TEST(WaypointAltitudeFromNames, YesFillsTheCodedAltitudesAndCountsTheChangedCells) {
  StringGrid grid = ListOfNames({"LAN052", "LAN0A2", "AB", "TOP123", "SAM052"}, "999");
  grid.SetCell(wpcol::kAlt, 5, "0520");  // already what its name says
  ScriptedPrompter prompter({true});
  EXPECT_EQ(ExtractAltitudeFromNames(grid, prompter), 2);
  EXPECT_EQ(prompter.questions, std::vector<std::string>{kExtractAltitudeQuestion});
  EXPECT_EQ(Altitudes(grid), (std::vector<std::string>{"0520", "999", "999", "1230", "0520"}));
}

TEST(WaypointAltitudeFromNames, NoChangesNothingAndAnEmptyListIsNotAsked) {
  StringGrid grid = ListOfNames({"LAN052"}, "999");
  ScriptedPrompter no({false});
  EXPECT_EQ(ExtractAltitudeFromNames(grid, no), 0);
  EXPECT_EQ(Altitudes(grid), std::vector<std::string>{"999"});

  StringGrid empty;
  InitWaypointGrid(empty);
  ScriptedPrompter none;  // a question would throw
  EXPECT_EQ(ExtractAltitudeFromNames(empty, none), 0);
  EXPECT_TRUE(none.questions.empty());
}

}  // namespace
}  // namespace sky
