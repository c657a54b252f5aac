/*
 * Paints an elevation grid into a row-padded RGB buffer, one pixel per sample; RenderTerrain first
 * builds the palette for the grid's range.
 */
#include "formats/TerrainImage.h"

namespace sky {

RgbImage PaintTerrain(const TSIArray& grid, const ElevationPalette& palette) {
  RgbImage image;
  image.Width = grid.Columns();
  image.Height = grid.Rows();
  // Rounds each row up to 4 bytes: width 5 gives 15 bytes, stride 16.
  image.Stride = (image.Width * 3 + 3) / 4 * 4;
  image.Pixels.assign(image.Height * image.Stride, 0);
  const std::uint32_t* colors = palette.ElevationColors().data();
  for (std::size_t y = 0; y < image.Height; ++y) {
    const std::int16_t* row = grid.Row(y);
    std::uint8_t* out = image.Pixels.data() + y * image.Stride;
    for (std::size_t x = 0; x < image.Width; ++x) {
      // The offset maps each int16 sample to an index from 0 (for -32768) to 65535, so the table
      // needs one color per value.
      const std::uint32_t c = colors[row[x] + 32768];
      *out++ = RedOf(c);
      *out++ = GreenOf(c);
      *out++ = BlueOf(c);
    }
  }
  return image;
}

RgbImage RenderTerrain(std::int32_t minElev, std::int32_t maxElev, const TSIArray& grid,
                       ElevationPalette& palette) {
  palette.BuildElevationPalette(minElev, maxElev);
  return PaintTerrain(grid, palette);
}

}  // namespace sky
