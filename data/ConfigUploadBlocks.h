#pragma once
// The parts of a configuration image that an upload sends: one memory write
// of type 0, page 0 per CfBlocks range.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/MemoryStream.h"

namespace sky {

// The 15 CfBlocks ranges in table order, each as (offset, the range's bytes
// as upper-case hexadecimal text). Throws StreamError when the image is
// shorter than the ranges (fewer than ConfigParamEnd bytes).
std::vector<std::pair<std::uint16_t, std::string>> ConfigUploadBlocks(const MemoryStream& image);

}  // namespace sky
