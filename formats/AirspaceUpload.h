#pragma once
// What an airspace upload checks and sends: the limits of the instrument's
// airspace area (pages 256 to 399) and the image cut into 4096-byte blocks,
// block i written to page AirspacePage(i).
#include <cstddef>
#include <string_view>
#include <vector>

#include "data/AirSpace.h"

namespace sky {

inline constexpr std::size_t kMaxUploadAirspaces = 500;
inline constexpr std::size_t kMaxUploadPoints = 500;  // per airspace
inline constexpr std::size_t kAirspaceBlockSize = 4096;
// The image's size divided by the block size, truncated, may be at most this:
// 144 blocks with a partial last one, 589,823 bytes.
inline constexpr std::size_t kMaxAirspaceWholeBlocks = 143;

inline constexpr std::string_view kUploadCountMessage =
    "Air spaces count exceeds 500. Please reduce the number of airspaces before upload it.";
inline constexpr std::string_view kUploadSizeMessage =
    "Air spaces file is to big. Please remove unused air spaces and retry.";

// The warning that refuses uploading the selection, empty when it may be
// uploaded: kEmptySelectionMessage for an empty selection,
// kUploadCountMessage for more than 500 airspaces or an airspace of more
// than 500 points.
std::string_view CheckAirspaceUpload(const AirSpaceList& list, const AirSpaceSelection& selection);

// The warning that refuses an image of this size (kUploadSizeMessage), empty
// when it fits.
std::string_view CheckAirspaceImageSize(std::size_t size);

// The image in blocks of 4096 bytes, the last holding what is left.
std::vector<std::string_view> AirspaceImageBlocks(std::string_view image);

}  // namespace sky
