#pragma once
// The airspace classes: the OpenAir class code texts with the names the grid,
// the class filter and the KML export show. TAirSpace::ClassCode is the
// 1-based row of SUAClasses; 0 stands for a class text that matched no row.
#include <array>
#include <string_view>

namespace sky {

struct SUAClass {
  std::string_view Code;  // OpenAir class text, compared by its start
  std::string_view Name;  // display name
};

// Looked up in this order: CTR (row 4) before C (row 7), GP (row 9) before G.
inline constexpr std::array<SUAClass, 17> SUAClasses = {{
    {"R", "Restrict"},
    {"Q", "Danger"},
    {"P", "Prohibited"},
    {"CTR", "CTR"},
    {"A", "Class A"},
    {"B", "Class B"},
    {"C", "Class C"},
    {"D", "Class D"},
    {"GP", "No Glider"},
    {"W", "Wave"},
    {"E", "Class E"},
    {"F", "Class F"},
    {"G", "Class G"},
    {"TMZ", "Class TMZ"},
    {"UKN", "Class UKN"},
    {"O", "Class UKN"},
    {"Z", "Class UKN"},
}};

// Every class code of this row or above is stored as this row ("Class UKN").
inline constexpr int kClassUnknown = 15;

// The name shown for a class code without a row: no name of the class
// filter, so the filter never hides such airspaces.
inline constexpr std::string_view kNoClassName = "Other";

// The fifteen items of the class filter, in the order the tab lists them;
// every display name of SUAClasses is one of them.
inline constexpr std::array<std::string_view, 15> AirspaceFilterClasses = {
    "CTR",     "Restrict", "Danger",  "Prohibited", "Class A",   "Class B",   "Class C", "Class D",
    "Class E", "Class F",  "Class G", "Class TMZ",  "Class UKN", "No Glider", "Wave"};

// The display name of a class code: its SUAClasses row, kNoClassName for 0
// and for any code outside the table.
std::string_view AirspaceClassName(int classCode);

}  // namespace sky
