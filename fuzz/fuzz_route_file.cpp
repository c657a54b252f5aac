// The own route file (.kxr) read over a route. The first input byte picks the current route
// (a cleared grid, the empty route or a route of two points); the rest is the file. A refused
// file must leave the route as it was; an accepted one must give a numbered route grid that the
// writer writes and the reader reads back to the same cells and name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Errors.h"
#include "data/RouteGrid.h"
#include "data/StringGrid.h"
#include "formats/RouteFile.h"
#include "fuzz/GridFuzz.h"

namespace {

using sky::fuzz::Check;
using sky::fuzz::SameCells;

sky::StringGrid CurrentRoute(int kind) {
  sky::StringGrid grid;
  if (kind == 0) return grid;
  sky::InitRouteGrid(grid);
  if (kind == 1) return grid;
  grid.SetRowCount(3);
  for (int r = 1; r <= 2; ++r) {
    grid.SetCell(sky::rtcol::kNumber, r, std::to_string(r));
    grid.SetCell(sky::rtcol::kName, r, "CUR" + std::to_string(r));
    grid.SetCell(sky::rtcol::kLat, r, "45.500000");
  }
  return grid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  sky::StringGrid grid = CurrentRoute(data[0] % 3);
  const sky::StringGrid before = grid;
  std::string name;
  try {
    name = sky::ReadRouteFile(file, grid);
  } catch (const sky::FileError&) {
    Check(SameCells(grid, before));
    return 0;
  }
  Check(grid.ColCount() == sky::rtcol::kCount && grid.RowCount() >= 2);
  Check(static_cast<std::size_t>(grid.RowCount()) * sky::rtcol::kCount <= file.size() + 32);
  for (int r = 1; r < grid.RowCount(); ++r)
    Check(grid.Cell(sky::rtcol::kNumber, r) == std::to_string(r));

  sky::StringGrid again;
  Check(sky::ReadRouteFile(sky::RouteFileBytes(grid, name), again) == name);
  Check(SameCells(again, grid));
  return 0;
}
