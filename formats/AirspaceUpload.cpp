/*
 * Checks and splits an airspace upload. CheckAirspaceUpload and CheckAirspaceImageSize return a
 * refusal message, or an empty view when allowed. AirspaceImageBlocks cuts the image into views of
 * 4096 bytes each.
 */
#include "formats/AirspaceUpload.h"

namespace sky {

std::string_view CheckAirspaceUpload(const AirSpaceList& list, const AirSpaceSelection& selection) {
  if (selection.empty()) return kEmptySelectionMessage;
  if (selection.size() > kMaxUploadAirspaces) return kUploadCountMessage;
  for (const std::uint16_t entry : selection)
    if (list.at(entry).Points.size() > kMaxUploadPoints) return kUploadCountMessage;
  return {};
}

std::string_view CheckAirspaceImageSize(std::size_t size) {
  // Only whole blocks count. 589,823 bytes gives 143 and passes; 589,824 gives 144 and is refused.
  return size / kAirspaceBlockSize > kMaxAirspaceWholeBlocks ? kUploadSizeMessage
                                                             : std::string_view();
}

std::vector<std::string_view> AirspaceImageBlocks(std::string_view image) {
  std::vector<std::string_view> blocks;
  // substr clamps the last block to what is left. An empty image gives no blocks.
  for (std::size_t at = 0; at < image.size(); at += kAirspaceBlockSize)
    blocks.push_back(image.substr(at, kAirspaceBlockSize));
  return blocks;
}

}  // namespace sky
