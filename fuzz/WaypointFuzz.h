#pragma once
// What the fuzz targets of the three waypoint file readers share. The first
// input byte picks the list the file is read into (empty, or 1, 185 or 186
// waypoints) and the answer to the import question; the rest is the file.
// A refused file must leave the list as it was; an accepted one must give a
// numbered list of at most 186 waypoints that the same format writes and
// reads back to the same waypoints.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/StringGrid.h"
#include "data/WaypointGrid.h"
#include "formats/WaypointRows.h"
#include "tests/support/NumberText.h"

namespace sky::fuzz {

class AnsweringPrompter : public Prompter {
 public:
  explicit AnsweringPrompter(bool yes) : yes_(yes) {}
  bool AskYesNo(const std::string&) override {
    ++questions;
    return yes_;
  }
  void Warn(const std::string&) override { ++warnings; }
  void Error(const std::string&) override { __builtin_trap(); }
  int questions = 0, warnings = 0;

 private:
  bool yes_;
};

inline std::vector<std::vector<std::string>> Cells(const StringGrid& grid) {
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < grid.RowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < grid.ColCount(); ++c) rows.back().push_back(grid.Cell(c, r));
  }
  return rows;
}

// The data rows without their numbers, in a fixed order: readers that sort
// may order rows with equal names differently once they are renumbered.
inline std::vector<std::vector<std::string>> RowSet(const StringGrid& grid) {
  std::vector<std::vector<std::string>> rows = Cells(grid);
  rows.erase(rows.begin());
  for (auto& row : rows) row.erase(row.begin());
  std::sort(rows.begin(), rows.end());
  return rows;
}

inline StringGrid CurrentList(int count) {
  StringGrid grid;
  InitWaypointGrid(grid);
  if (count == 0) return grid;
  grid.SetRowCount(count + 1);
  for (int r = 1; r <= count; ++r) {
    const std::vector<std::string> cells = {std::to_string(r),
                                            "CUR" + std::to_string(100 + r % 900),
                                            "45.500000",
                                            "N",
                                            "07.250000",
                                            "W",
                                            "1200",
                                            "c",
                                            " ",
                                            "400",
                                            "100"};
    for (int c = 0; c < wpcol::kCount; ++c) grid.SetCell(c, r, cells[static_cast<std::size_t>(c)]);
  }
  return grid;
}

using ReadFn = WaypointImportResult (*)(std::string_view, StringGrid&, Prompter&);
using WriteFn = std::string (*)(const StringGrid&);

// coordinateTolerance: how far a written and read again position may move
// (degrees); 0 for formats that keep the cells as they are. writtenName, when
// given, is how the format writes a name (the others keep it as it is).
inline void CheckReader(const std::uint8_t* data, std::size_t size, ReadFn read, WriteFn write,
                        double coordinateTolerance,
                        std::string (*writtenName)(std::string_view) = nullptr) {
  if (size == 0) return;
  static const int kCurrent[] = {0, 1, 185, 186};
  const int current = kCurrent[data[0] & 3];
  AnsweringPrompter prompter((data[0] & 4) != 0);
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

  StringGrid grid = CurrentList(current);
  const auto before = Cells(grid);
  WaypointImportResult result;
  try {
    result = read(file, grid, prompter);
  } catch (const FileError&) {
    if (Cells(grid) != before || prompter.questions != 0 || prompter.warnings != 0)
      __builtin_trap();
    return;
  }
  const int rows = grid.RowCount() - 1;
  if (grid.ColCount() != wpcol::kCount || rows < 1 || rows > kMaxWaypoints) __builtin_trap();
  if (prompter.questions != (current > 0 ? 1 : 0)) __builtin_trap();
  if (prompter.warnings != (result.limitReached ? 1 : 0)) __builtin_trap();
  if (rows != (result.appended ? current : 0) + result.added) __builtin_trap();
  if (result.added == 0 && !result.limitReached) __builtin_trap();
  for (int r = 1; r <= rows; ++r)
    if (grid.Cell(wpcol::kNumber, r) != std::to_string(r)) __builtin_trap();

  // What the format writes of the list, it reads back.
  const std::string written = write(grid);
  StringGrid again;
  AnsweringPrompter quiet(false);
  read(written, again, quiet);
  if (quiet.questions != 0 || quiet.warnings != 0) __builtin_trap();
  if (coordinateTolerance > 0) {
    if (again.RowCount() != grid.RowCount()) __builtin_trap();
    // Rows may change places among equal names: compare each row with the
    // rows of the same name, position within the tolerance.
    for (int r = 1; r <= rows; ++r) {
      bool found = false;
      for (int s = 1; s <= rows && !found; ++s) {
        bool same = true;
        for (int c = 1; c < wpcol::kCount && same; ++c) {
          if (c == wpcol::kLat || c == wpcol::kLon) {
            same = std::fabs(sky::test::ParseDouble(grid.Cell(c, r)) -
                             sky::test::ParseDouble(again.Cell(c, s))) <= coordinateTolerance;
          } else {
            same = grid.Cell(c, r) == again.Cell(c, s);
          }
        }
        found = same;
      }
      if (!found) __builtin_trap();
    }
  } else {
    // Empty kind cells are written, and read back, as one blank.
    StringGrid expected = grid;
    for (int r = 1; r <= rows; ++r) {
      if (expected.Cell(wpcol::kKind, r).empty()) expected.SetCell(wpcol::kKind, r, " ");
      if (writtenName != nullptr)
        expected.SetCell(wpcol::kName, r, writtenName(expected.Cell(wpcol::kName, r)));
    }
    if (RowSet(again) != RowSet(expected)) __builtin_trap();
  }
}

}  // namespace sky::fuzz
