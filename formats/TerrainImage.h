#pragma once
// An elevation grid painted with its palette: one pixel per sample.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ElevationGrid.h"
#include "formats/ElevationPalette.h"

namespace sky {

// 24-bit pixels, rows from the top, each pixel red, green, blue, each row
// padded with zero bytes to a multiple of 4 bytes (Stride).
struct RgbImage {
  std::size_t Width = 0, Height = 0, Stride = 0;
  std::vector<std::uint8_t> Pixels;  // Height x Stride
};

// Paints the grid with the palette.
RgbImage PaintTerrain(const TSIArray& grid, const ElevationPalette& palette);

// Builds the palette of minElev .. maxElev (the grid's lowest and highest
// sample) into palette and paints the grid with it.
RgbImage RenderTerrain(std::int32_t minElev, std::int32_t maxElev, const TSIArray& grid,
                       ElevationPalette& palette);

}  // namespace sky
