/*
 * Fills one grid row from a record read from the instrument, splitting each signed coordinate into
 * an unsigned text and a hemisphere letter.
 */
#include "data/WaypointRecordRow.h"

#include <cmath>
#include <string>

#include "data/NumberFormat.h"
#include "data/WaypointGrid.h"

namespace sky {

void SetRecordCells(StringGrid& grid, int row, const WaypointRecord& record) {
  // Column 0 takes the row's own index as its number.
  grid.SetCell(wpcol::kNumber, row, std::to_string(row));
  grid.SetCell(wpcol::kName, row, record.Name);
  grid.SetCell(wpcol::kLat, row, FormatPattern("00.000000", std::fabs(record.Lat)));
  // The test is strictly above 0, so latitude 0 shows as "00.000000" "S".
  grid.SetCell(wpcol::kLatHemisphere, row, record.Lat > 0 ? "N" : "S");
  grid.SetCell(wpcol::kLon, row, FormatPattern("00.000000", std::fabs(record.Lon)));
  grid.SetCell(wpcol::kLonHemisphere, row, record.Lon > 0 ? "E" : "W");
  // Alt is signed, so a negative altitude keeps its minus sign.
  grid.SetCell(wpcol::kAlt, row, std::to_string(record.Alt));
  grid.SetCell(wpcol::kComment, row, record.Comment);
  grid.SetCell(wpcol::kKind, row, record.Kind);
  grid.SetCell(wpcol::kRadius, row, std::to_string(record.Radius));
  grid.SetCell(wpcol::kNear, row, std::to_string(record.Near));
}

}  // namespace sky
