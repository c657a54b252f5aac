#pragma once
// The discard-changes guard: before data that was edited or loaded but not
// saved is replaced (or the window closes), the user is asked per kind.
#include <functional>
#include <string>

#include "app/SharedState.h"
#include "data/Prompter.h"

namespace sky::app {

// Asks, in the guard's order (waypoints, route, audio, map, airspaces, flight,
// help, configuration), about every unsaved kind that `kind` names ("all" names
// every kind). A Yes shows that kind's tab through showTab and goes on; a No
// stops at once. Returns true when the caller may go on, false after a No.
// The flags are never changed here.
bool CheckDiscardChanges(const std::string& kind, const SharedState& state, Prompter& prompter,
                         const std::function<void(TabIndex)>& showTab);

// The kind text of a data kind ("waypoints", "route", ...).
const char* DataKindText(DataKind kind);

}  // namespace sky::app
