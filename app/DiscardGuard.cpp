/*
 * Holds a single table of the data kinds in the guard's order, with each kind's text, question and
 * tab; both functions walk this table.
 */
#include "app/DiscardGuard.h"

#include <array>

namespace sky::app {

namespace {

struct GuardEntry {
  DataKind Kind;
  const char* Text;
  const char* Question;
  TabIndex Tab;
};

// In the order the guard examines them.
constexpr std::array<GuardEntry, kDataKindCount> kGuardTable{{
    {DataKind::Waypoints, "waypoints",
     "Current waypoints file is new. Do you want discart changes?", TabIndex::Waypoints},
    {DataKind::Route, "route", "Current route file is new. Do you want discart changes?",
     TabIndex::Routes},
    {DataKind::Audio, "audio", "Current audio file is new. Do you want discart changes?",
     TabIndex::Audio},
    {DataKind::Map, "map", "Current map file is new. Do you want discart changes?", TabIndex::Maps},
    {DataKind::AirSpaces, "airspaces",
     "Current AirSpaces file is new. Do you want discart changes?", TabIndex::AirSpaces},
    {DataKind::Flight, "flight", "Current flight file is new. Do you want discart changes?",
     TabIndex::Flights},
    {DataKind::Help, "help", "Current help file is new. Do you want discart changes?",
     TabIndex::Helps},
    {DataKind::Configuration, "configuration",
     "Current configuration file is new. Do you want discart changes?", TabIndex::Configuration},
}};

}  // namespace

// A kind that is not in the table gives an empty text.
const char* DataKindText(DataKind kind) {
  for (const GuardEntry& e : kGuardTable)
    if (e.Kind == kind) return e.Text;
  return "";
}

bool CheckDiscardChanges(const std::string& kind, const SharedState& state, Prompter& prompter,
                         const std::function<void(TabIndex)>& showTab) {
  for (const GuardEntry& e : kGuardTable) {
    // A kind text that matches no entry and is not "all" asks nothing, and the call returns true.
    if (kind != e.Text && kind != "all") continue;
    if (state.Saved(e.Kind)) continue;
    if (!prompter.AskYesNo(e.Question)) return false;
    // For example, "all" with route and map unsaved asks about the route and shows Routes on a
    // Yes, then asks about the map; a No there returns false with Routes already shown.
    if (showTab) showTab(e.Tab);
  }
  return true;
}

}  // namespace sky::app
