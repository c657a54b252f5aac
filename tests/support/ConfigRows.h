#pragma once
// Which bytes of the configuration image a parameter row occupies.
#include <vector>

#include "data/ConfigParams.h"

namespace sky::test {

// In offset order: two per 16-bit value, one per text character.
inline std::vector<int> RowBytes(const TConfigAddr& row) {
  std::vector<int> bytes;
  for (std::uint16_t off : ParamOffsets(row)) {
    bytes.push_back(off);
    if (row.Control != "ED") bytes.push_back(off + 1);
  }
  return bytes;
}

}  // namespace sky::test
