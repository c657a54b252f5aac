// A CompeGPS route file (.rte) read over a route. The first input byte picks the current route
// (a cleared grid, the empty route, one point or three) and the answer to the import question;
// the rest is the file. A refused file must leave the route as it was and ask nothing; an
// accepted one must give a numbered route that the writer writes and the reader reads back to
// the same points (names as CompeGpsWrittenName writes them, every symbol "Flag") and name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/RouteGrid.h"
#include "data/StringGrid.h"
#include "data/TextHelpers.h"
#include "formats/CompeGpsRte.h"
#include "fuzz/CompeGpsNames.h"
#include "fuzz/GridFuzz.h"

namespace {

using sky::fuzz::Check;
using sky::fuzz::SameCells;

class AnsweringPrompter : public sky::Prompter {
 public:
  explicit AnsweringPrompter(bool yes) : yes_(yes) {}
  bool AskYesNo(const std::string&) override {
    ++questions;
    return yes_;
  }
  void Warn(const std::string&) override { __builtin_trap(); }
  void Error(const std::string&) override { __builtin_trap(); }
  int questions = 0;

 private:
  bool yes_;
};

sky::StringGrid CurrentRoute(int points) {
  sky::StringGrid grid;
  if (points < 0) return grid;
  sky::InitRouteGrid(grid);
  if (points == 0) return grid;
  grid.SetRowCount(points + 1);
  for (int r = 1; r <= points; ++r) {
    const std::string cells[] = {std::to_string(r),
                                 "CUR" + std::to_string(r),
                                 "45.5",
                                 "N",
                                 "7.25",
                                 "W",
                                 "-12",
                                 "c",
                                 " ",
                                 "400",
                                 "100",
                                 "E",
                                 "12",
                                 "30",
                                 "3",
                                 "10"};
    for (int c = 0; c < sky::rtcol::kCount; ++c) grid.SetCell(c, r, cells[c]);
  }
  return grid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const int kCurrent[] = {-1, 0, 1, 3};
  const int current = kCurrent[data[0] & 3];
  AnsweringPrompter prompter((data[0] & 4) != 0);
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  sky::StringGrid grid = CurrentRoute(current);
  const sky::StringGrid before = grid;
  sky::RouteImportResult result;
  try {
    result = sky::ReadCompeGpsRte(file, grid, prompter);
  } catch (const sky::FileError&) {
    Check(SameCells(grid, before) && prompter.questions == 0);
    return 0;
  }
  Check(prompter.questions == (current > 0 ? 1 : 0));
  Check(grid.ColCount() == sky::rtcol::kCount && grid.RowCount() >= 2);
  const int kept = result.appended ? current : 0;
  Check(grid.RowCount() - 1 == std::max(kept + result.added, 1));
  Check(result.name.size() <= 16);
  for (int r = 1; r < grid.RowCount(); ++r) {
    Check(grid.Cell(sky::rtcol::kNumber, r) == std::to_string(r));
    Check(grid.Cell(sky::rtcol::kName, r).size() <= 6);
  }
  if (!sky::HasRoutePoints(grid)) return 0;

  // What is written reads back.
  const std::string written = sky::CompeGpsRteBytes(grid, result.name);
  sky::StringGrid again;
  AnsweringPrompter quiet(false);
  const sky::RouteImportResult back = sky::ReadCompeGpsRte(written, again, quiet);
  Check(quiet.questions == 0 && back.name == result.name && again.RowCount() == grid.RowCount());
  for (int r = 1; r < grid.RowCount(); ++r) {
    const std::string name =
        sky::fuzz::CompeGpsWrittenName(sky::TrimBlanks(grid.Cell(sky::rtcol::kName, r)));
    Check(again.Cell(sky::rtcol::kName, r) == name);
    Check(again.Cell(sky::rtcol::kSymbol, r) == "Flag");
    for (int c : {sky::rtcol::kLatHemisphere, sky::rtcol::kLonHemisphere, sky::rtcol::kAlt,
                  sky::rtcol::kComment})
      Check(again.Cell(c, r) == grid.Cell(c, r));
    for (int c : {sky::rtcol::kLat, sky::rtcol::kLon})
      Check(sky::ParseNumber(again.Cell(c, r)) == sky::ParseNumber(grid.Cell(c, r)));
  }
  return 0;
}
