// What an airspace upload checks and sends: the count, point and size limits
// of the instrument's 144 airspace pages and the 4096-byte blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AirSpace.h"
#include "data/MemoryMap.h"
#include "formats/AirspaceImage.h"
#include "formats/AirspaceUpload.h"

namespace sky {
namespace {

// An airspace of the given number of identical points; only the count matters to the upload
// checks.
TAirSpace WithPoints(std::size_t points) {
  TAirSpace a;
  a.ClassCode = 7;
  a.Name = "TMA";
  a.Points.assign(points, {45, 7});
  return a;
}

// Indices 0 to n - 1, in order.
AirSpaceSelection FirstN(std::size_t n) {
  AirSpaceSelection s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<std::uint16_t>(i));
  return s;
}

TEST(AirspaceUpload, SelectionLimits) {
  // 501 airspaces, one more than the upload allows.
  const AirSpaceList list(501, WithPoints(4));
  EXPECT_EQ(CheckAirspaceUpload(list, {}), kEmptySelectionMessage);
  EXPECT_EQ(CheckAirspaceUpload(list, FirstN(1)), "");
  EXPECT_EQ(CheckAirspaceUpload(list, FirstN(500)), "");
  EXPECT_EQ(CheckAirspaceUpload(list, FirstN(501)), kUploadCountMessage);
  const AirSpaceList big = {WithPoints(4), WithPoints(500), WithPoints(501)};
  EXPECT_EQ(CheckAirspaceUpload(big, {0, 1}), "");
  // Two airspaces are within the count, but the one of 501 points is refused with the same count
  // message, so 500 also limits the points of one airspace.
  EXPECT_EQ(CheckAirspaceUpload(big, {0, 2}), kUploadCountMessage);
  EXPECT_EQ(
      std::string(kUploadCountMessage),
      "Air spaces count exceeds 500. Please reduce the number of airspaces before upload it.");
}

TEST(AirspaceUpload, ImageSizeLimit) {
  // Sizes are checked against 144 blocks of 4096 bytes: anything below 144 * 4096 passes.
  EXPECT_EQ(CheckAirspaceImageSize(20), "");
  EXPECT_EQ(CheckAirspaceImageSize(143 * 4096), "");
  EXPECT_EQ(CheckAirspaceImageSize(143 * 4096 + 4095), "");  // 589,823 bytes: 144 blocks
  EXPECT_EQ(CheckAirspaceImageSize(144 * 4096), kUploadSizeMessage);
  // 500 airspaces of 500 points pass the count check but not the size.
  const AirSpaceList list(500, WithPoints(500));
  const std::string image = EncodeAirspaceImage(list, FirstN(500));
  // A 20-byte header, 4 offset bytes per airspace, 94 fixed bytes and 16 per point give 4,049,020
  // bytes, far beyond the 144 blocks.
  EXPECT_EQ(image.size(), 20u + 4 * 500 + 500 * (94 + 16 * 500));
  EXPECT_EQ(CheckAirspaceUpload(list, FirstN(500)), "");
  EXPECT_EQ(CheckAirspaceImageSize(image.size()), kUploadSizeMessage);
}

TEST(AirspaceUpload, ImageBlocks) {
  struct Case {
    std::size_t size;
    std::vector<std::size_t> blocks;
  };
  const Case cases[] = {{20, {20}},
                        {4096, {4096}},
                        {8192, {4096, 4096}},
                        {8193, {4096, 4096, 1}},
                        {143 * 4096 + 4095, {}}};
  for (const Case& c : cases) {
    std::string image(c.size, '\0');
    // The pattern depends on both position and block number, so a block cut in the wrong place or
    // joined out of order would not give the image back.
    for (std::size_t i = 0; i < c.size; ++i) image[i] = static_cast<char>(i * 7 + i / 4096);
    const std::vector<std::string_view> blocks = AirspaceImageBlocks(image);
    if (!c.blocks.empty()) {
      ASSERT_EQ(blocks.size(), c.blocks.size()) << c.size;
      for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i].size(), c.blocks[i]);
    } else {
      ASSERT_EQ(blocks.size(), 144u);
      EXPECT_EQ(blocks.back().size(), 4095u);
      // The last of 144 blocks, index 143, goes to page 399.
      EXPECT_EQ(AirspacePage(static_cast<int>(blocks.size()) - 1), 399);
    }
    std::string joined;
    for (const std::string_view b : blocks) joined += b;
    EXPECT_EQ(joined, image);
  }
}

}  // namespace
}  // namespace sky
