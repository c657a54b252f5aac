/*
 * Cuts the configuration image into the CfBlocks ranges for upload, checking that each range lies
 * inside the image before hex-encoding its bytes.
 */
#include "data/ConfigUploadBlocks.h"

#include "data/Errors.h"
#include "data/MemoryMap.h"
#include "data/UpperHex.h"

namespace sky {

std::vector<std::pair<std::uint16_t, std::string>> ConfigUploadBlocks(const MemoryStream& image) {
  std::vector<std::pair<std::uint16_t, std::string>> blocks;
  blocks.reserve(CfBlocks.size());
  for (const TCfBlock& b : CfBlocks) {
    // The sum is widened to size_t before comparing, and a short image throws before any list is
    // returned.
    if (image.Size() < static_cast<std::size_t>(b.Offset) + b.Length)
      throw StreamError("The configuration holds " + std::to_string(image.Size()) +
                        " bytes, too few to upload");
    blocks.emplace_back(b.Offset, UpperHex(image.View(b.Offset, b.Length)));
  }
  return blocks;
}

}  // namespace sky
