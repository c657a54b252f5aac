#pragma once
// What the fuzz targets of the route readers share: a failed check stops the run, and two grids
// compare cell by cell.
#include "data/StringGrid.h"

namespace sky::fuzz {

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

inline bool SameCells(const StringGrid& a, const StringGrid& b) {
  if (a.RowCount() != b.RowCount() || a.ColCount() != b.ColCount()) return false;
  for (int r = 0; r < a.RowCount(); ++r)
    if (a.RowText(r) != b.RowText(r)) return false;
  return true;
}

}  // namespace sky::fuzz
