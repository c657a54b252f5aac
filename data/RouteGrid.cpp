/*
 * Sets up, clears and reads the route grid, with row 0 as titles and one route point per later
 * row. RoutePointPosition checks a row's coordinate cells and gives signed degrees, and
 * RoutePointProblem words any refusal. RouteLengthKm sums the legs between consecutive rows and
 * throws the problem of the first row it cannot read.
 */
#include "data/RouteGrid.h"

#include "data/CellNumbers.h"
#include "data/Coordinates.h"
#include "data/Errors.h"
#include "data/ShownText.h"
#include "data/TextHelpers.h"

namespace sky {

void InitRouteGrid(StringGrid& grid) {
  GridUpdate update(grid);
  grid.SetColCount(rtcol::kCount);
  grid.SetRowCount(2);
  for (int r = 0; r < 2; ++r) grid.ClearRow(r);
  static const char* const kTitles[rtcol::kCount] = {"  ",  "Name",    "Lat", "E",  "Lon", "E",
                                                     "Alt", "Comment", "Typ", "Ra", "Ne",  "S/G",
                                                     "HH",  "MM",      "Gat", "Gap"};
  for (int c = 0; c < rtcol::kCount; ++c) grid.SetCell(c, 0, kTitles[c]);
}

void ClearRouteGrid(StringGrid& grid) { ClearGrid(grid); }

bool HasRoutePoints(const StringGrid& grid) {
  // A cleared grid has no columns, so there is no name cell to read; row 0 is skipped because it
  // holds the titles.
  if (grid.ColCount() <= rtcol::kName) return false;
  for (int r = 1; r < grid.RowCount(); ++r)
    if (!grid.Cell(rtcol::kName, r).empty()) return true;
  return false;
}

std::string RoutePointProblem(const StringGrid& grid, int row, std::string_view what, int col,
                              std::string_view expected) {
  return "Route point " + std::to_string(row) + " " +
         Quoted(TrimTrailingBlanks(grid.Cell(rtcol::kName, row))) + ": the " + std::string(what) +
         " " + Quoted(grid.Cell(col, row)) + " is not " + std::string(expected) + ".";
}

std::string RoutePointPosition(const StringGrid& grid, int row, RoutePosition& position) {
  const auto lat = CoordinateMagnitude(grid.Cell(rtcol::kLat, row), 90);
  if (!lat) return RoutePointProblem(grid, row, "latitude", rtcol::kLat, "a number from 0 to 90");
  const std::string& ns = grid.Cell(rtcol::kLatHemisphere, row);
  if (ns != "N" && ns != "S")
    return RoutePointProblem(grid, row, "latitude's letter", rtcol::kLatHemisphere, "N or S");
  const auto lon = CoordinateMagnitude(grid.Cell(rtcol::kLon, row), 180);
  if (!lon) return RoutePointProblem(grid, row, "longitude", rtcol::kLon, "a number from 0 to 180");
  const std::string& ew = grid.Cell(rtcol::kLonHemisphere, row);
  if (ew != "E" && ew != "W")
    return RoutePointProblem(grid, row, "longitude's letter", rtcol::kLonHemisphere, "E or W");
  // The position is written only after all four cells pass, so a refused row leaves it as it was.
  position.Lat = ns == "S" ? -*lat : *lat;
  position.Lon = ew == "W" ? -*lon : *lon;
  return {};
}

double RouteLengthKm(const StringGrid& grid) {
  double total = 0;
  // Two rows are the titles and at most one point, so there is no leg to measure.
  if (grid.RowCount() <= 2) return total;
  RoutePosition previous;
  for (int r = 1; r < grid.RowCount(); ++r) {
    RoutePosition here;
    const std::string problem = RoutePointPosition(grid, r, here);
    if (!problem.empty()) throw ConversionError(problem);
    // Every row is read, the first one too, so a bad first row still throws; legs start at the
    // second row.
    if (r > 1) total += Distance(kKilometres, previous.Lat, previous.Lon, here.Lat, here.Lon);
    previous = here;
  }
  return total;
}

}  // namespace sky
