/*
 * Fills waypoint altitude cells from the digits coded in their names, after asking the user once.
 */
#include "formats/WaypointAltitudeFromNames.h"

#include "data/TextHelpers.h"
#include "data/WaypointGrid.h"

namespace sky {

std::string AltitudeFromName(const std::string& name) {
  const std::string trimmed = TrimTrailingBlanks(name);
  if (trimmed.size() < 6) return {};
  // Characters 4 to 6 are indices 3 to 5: "LAN052" gives "052", then "0520".
  const std::string digits = trimmed.substr(3, 3);
  for (char c : digits)
    if (c < '0' || c > '9') return {};
  return digits + "0";
}

int ExtractAltitudeFromNames(StringGrid& grid, Prompter& prompter) {
  if (!HasWaypoints(grid) || !prompter.AskYesNo(kExtractAltitudeQuestion)) return 0;
  int changed = 0;
  GridUpdate update(grid);
  for (int r = 1; r < grid.RowCount(); ++r) {
    const std::string altitude = AltitudeFromName(grid.Cell(wpcol::kName, r));
    // Cells already equal are skipped, so the count holds only real changes.
    if (altitude.empty() || grid.Cell(wpcol::kAlt, r) == altitude) continue;
    grid.SetCell(wpcol::kAlt, r, altitude);
    ++changed;
  }
  return changed;
}

}  // namespace sky
