/*
 * Scans CfBlocks for both results; a block covers Offset up to but not including Offset + Length,
 * so {4, 20} holds bytes 4 to 23.
 */
#include "data/MemoryMap.h"

namespace sky {

std::size_t CfBlocksTotalLength() {
  std::size_t total = 0;
  for (const TCfBlock& b : CfBlocks) total += b.Length;
  return total;
}

bool IsWrittenBack(std::size_t offset) {
  for (const TCfBlock& b : CfBlocks)
    if (offset >= b.Offset && offset < static_cast<std::size_t>(b.Offset) + b.Length) return true;
  return false;
}

}  // namespace sky
