/*
 * Checks the elevation palette and the terrain image painted from it. The palette splits a range
 * of samples into nine thresholds a fixed step apart. It gives each threshold one of nine key
 * colours and blends linearly between neighbouring keys. Elevations below the lowest threshold
 * take key colour 0, except -9999, which is black while the lowest threshold lies above it. Those
 * from the last threshold up take white. Expected colours are recomputed here with integer
 * arithmetic, and the image test reads three bytes per pixel from rows padded to whole groups of
 * four bytes (15 become 16).
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "formats/ElevationGrid.h"
#include "formats/ElevationPalette.h"
#include "formats/TerrainImage.h"

namespace sky {
namespace {

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// The nine key colours as red, green and blue, lowest elevation first.
constexpr std::array<Rgb, 9> kKeys = {{{141, 225, 57},
                                       {187, 237, 137},
                                       {220, 245, 194},
                                       {224, 216, 188},
                                       {209, 196, 154},
                                       {230, 176, 104},
                                       {170, 150, 79},
                                       {182, 149, 185},
                                       {255, 255, 255}}};
constexpr Rgb kBlack = {0, 0, 0};

// Splits a packed colour with red in the lowest byte, green in the next and blue in the third; a
// nonzero top byte fails the test. For example 0x39E18D gives (141, 225, 57).
Rgb Channels(std::uint32_t color) {
  EXPECT_EQ(color >> 24, 0u);
  return {static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
          static_cast<int>(color >> 16 & 0xFF)};
}

// Elevations go in as int16, the palette's sample type; every value the tests pass lies in
// -32768..32767.
Rgb ColorOf(const ElevationPalette& p, int elevation) {
  return Channels(p.Color(static_cast<std::int16_t>(elevation)));
}

// The blend of two colours at e between the elevations a and b.
Rgb Blend(Rgb ca, int a, Rgb cb, int b, int e) {
  // Integer blend, truncated by the division; keys 0 and 1 between 0 and 100 at 50 give red
  // (141*50 + 187*50)/100 = 164.
  const auto mix = [&](int x, int y) { return (x * (b - e) + y * (e - a)) / (b - a); };
  return {mix(ca.red, cb.red), mix(ca.green, cb.green), mix(ca.blue, cb.blue)};
}

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

TEST(ElevationPalette, KeyColoursHoldRedInTheLowestByte) {
  for (std::size_t k = 0; k < kKeys.size(); ++k) {
    EXPECT_EQ(Channels(ElevationKeyColors[k]), kKeys[k]) << k;
    EXPECT_EQ(RedOf(ElevationKeyColors[k]), kKeys[k].red);
    EXPECT_EQ(GreenOf(ElevationKeyColors[k]), kKeys[k].green);
    EXPECT_EQ(BlueOf(ElevationKeyColors[k]), kKeys[k].blue);
  }
  // Literal values pin the byte order independently of the helpers above.
  EXPECT_EQ(ElevationKeyColors[0], 0x39E18Du);
  EXPECT_EQ(ElevationKeyColors[7], 0xB995B6u);
}

TEST(ElevationPalette, NineStepsBlendedBetweenTheirThresholds) {
  // Each step is the range divided by nine, rounded to the nearest metre: 1793/9 ≈ 199.2 gives
  // 199, and 2050/9 ≈ 227.8 gives 228.
  const struct {
    int min, max, step;
  } cases[] = {
      {0, 900, 100}, {115, 1908, 199}, {-50, 2000, 228}, {1000, 1013, 1}, {-400, 8848, 1028}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.min);
    ElevationPalette p;
    p.BuildElevationPalette(c.min, c.max);
    for (int k = 0; k < 9; ++k) {
      EXPECT_EQ(p.ElevationThresholds()[k], c.min + k * c.step);
      EXPECT_EQ(ColorOf(p, c.min + k * c.step), kKeys[k]) << k;
    }
    // Counts every wrong blended entry but reports only the first three, so a broken blend cannot
    // flood the log with thousands of failures.
    int wrong = 0;
    for (int k = 1; k < 9; ++k) {
      const int a = c.min + (k - 1) * c.step, b = c.min + k * c.step;
      for (int e = a + 1; e < b; ++e)
        if (ColorOf(p, e) != Blend(kKeys[k - 1], a, kKeys[k], b, e) && wrong++ < 3)
          ADD_FAILURE() << "elevation " << e << ": " << ColorOf(p, e);
    }
    EXPECT_EQ(wrong, 0);
    // Up to 0 (below the lowest threshold), key colour 0 but -9999 black.
    const int lowest = c.min;
    // Only values below the case's lowest threshold are checked; for min -400, the values -1 and 0
    // lie above it and are skipped.
    for (const int e : {-32768, -20000, -10000, -9998, -1, 0})
      if (e < lowest) {
        EXPECT_EQ(ColorOf(p, e), kKeys[0]) << e;
      }
    // Only while -9999 is below the range is it the black void; otherwise it takes its place in
    // the blend.
    if (lowest > -9999) {
      EXPECT_EQ(ColorOf(p, -9999), kBlack);
    }
    // From the last threshold up, white.
    for (const int e : {c.min + 8 * c.step, c.max, c.max + 1, 9000, 32767})
      if (e >= c.min + 8 * c.step) {
        EXPECT_EQ(ColorOf(p, e), kKeys[8]) << e;
      }
  }
}

TEST(ElevationPalette, EdgeCases) {
  ElevationPalette p;
  // 4 m or less between the lowest and the highest sample: step 0, all white.
  p.BuildElevationPalette(1000, 1004);
  for (int e = 1000; e <= 1004; ++e) EXPECT_EQ(ColorOf(p, e), kKeys[8]) << e;
  EXPECT_EQ(ColorOf(p, -32768), kKeys[0]);  // a void
  EXPECT_EQ(ColorOf(p, -9999), kBlack);
  // A lowest sample below -9999: -9999 takes its blend.
  p.BuildElevationPalette(-10000, 1000);  // step 1222
  // -10000 is the lowest threshold, so -9999 is one metre into the first blend instead of black.
  EXPECT_EQ(ColorOf(p, -9999), Blend(kKeys[0], -10000, kKeys[1], -8778, -9999));
  // A threshold beyond 32767 has no entry; the entries below it still blend.
  p.BuildElevationPalette(32760, 32767);  // step 1: thresholds 32760 .. 32768
  // Threshold 8 is 32760 + 8, one past the int16 maximum, so the thresholds are not held as int16.
  EXPECT_EQ(p.ElevationThresholds()[8], 32768);
  // 32767 is threshold 7 itself, so it holds key 7 and not white.
  EXPECT_EQ(ColorOf(p, 32767), kKeys[7]);
  EXPECT_EQ(ColorOf(p, 32760), kKeys[0]);
  // With step 8 the last threshold is -32768 + 64 = -32704, below the maximum -32700, so 0 is
  // already white.
  p.BuildElevationPalette(-32768, -32700);  // step 8
  EXPECT_EQ(ColorOf(p, -32768), kKeys[0]);
  EXPECT_EQ(ColorOf(p, -32764), Blend(kKeys[0], -32768, kKeys[1], -32760, -32764));
  EXPECT_EQ(ColorOf(p, -32704), kKeys[8]);
  EXPECT_EQ(ColorOf(p, 0), kKeys[8]);
  // A grid of voids alone gives 9999 .. 0.
  p.BuildElevationPalette(9999, 0);
  // With the lowest value above the highest, only the void colour is checked.
  EXPECT_EQ(ColorOf(p, -32768), kKeys[0]);

  // InterpolatePalette on its own: the entries strictly between.
  p.BuildElevationPalette(0, 900);
  // Overwrites the entries between 0 and 800 with one straight blend from the colour at 0 to the
  // colour at 800, so the seven keys in between are gone; the two ends keep their colours.
  p.InterpolatePalette(0, 800);
  for (const int e : {1, 99, 100, 450, 799})
    EXPECT_EQ(ColorOf(p, e), Blend(kKeys[0], 0, kKeys[8], 800, e)) << e;
  EXPECT_EQ(ColorOf(p, 0), kKeys[0]);
  EXPECT_EQ(ColorOf(p, 800), kKeys[8]);
  const std::vector<std::uint32_t> before = p.ElevationColors();
  // Neighbouring ends, in either order, leave no entry strictly between them, so no colour may
  // change.
  p.InterpolatePalette(5, 6);  // nothing between
  p.InterpolatePalette(6, 5);
  EXPECT_EQ(p.ElevationColors(), before);
}

TEST(TerrainImage, OnePixelPerSampleRedGreenBlueInPaddedRows) {
  // Five columns: 15 bytes of pixels, a row of 16 bytes.
  TSIArray grid(3, 5);
  const std::int16_t samples[3][5] = {{0, 100, 200, 300, 400},
                                      {500, 600, 700, 800, 900},
                                      {-32768, -9999, 50, 850, 32767}};  // -32768: a void
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 5; ++c) grid(r, c) = samples[r][c];
  std::int32_t min = 0, max = 0;
  // ElevationRange passes over -32768 as a void, so the lowest sample is -9999 and the highest
  // 32767.
  ElevationRange(grid, min, max);
  EXPECT_EQ(min, -9999);
  EXPECT_EQ(max, 32767);
  ElevationPalette palette;
  // With the range 0..900 the thresholds fall every 100 metres, so samples 0 through 800 land on
  // the nine keys in order.
  const RgbImage image = RenderTerrain(0, 900, grid, palette);
  EXPECT_EQ(image.Width, 5u);
  EXPECT_EQ(image.Height, 3u);
  EXPECT_EQ(image.Stride, 16u);
  ASSERT_EQ(image.Pixels.size(), 48u);
  const auto pixel = [&](std::size_t r, std::size_t c) {
    // Rows start Stride bytes apart and each pixel takes three bytes, red first.
    const std::uint8_t* p = image.Pixels.data() + r * image.Stride + c * 3;
    return Rgb{p[0], p[1], p[2]};
  };
  for (std::size_t k = 0; k < 9; ++k) EXPECT_EQ(pixel(k / 5, k % 5), kKeys[k]) << k;
  EXPECT_EQ(pixel(1, 4), kKeys[8]);
  EXPECT_EQ(pixel(2, 0), kKeys[0]);  // a void
  EXPECT_EQ(pixel(2, 1), kBlack);
  // Sample 50 lies halfway between thresholds 0 and 100.
  EXPECT_EQ(pixel(2, 2), Blend(kKeys[0], 0, kKeys[1], 100, 50));
  // 850 and 32767 both lie above the last threshold, 800.
  EXPECT_EQ(pixel(2, 3), kKeys[8]);
  EXPECT_EQ(pixel(2, 4), kKeys[8]);
  // The sixteenth byte of each row is padding and must be zero.
  for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(image.Pixels[r * 16 + 15], 0) << r;
  // Widths that fill their rows exactly need no padding.
  EXPECT_EQ(PaintTerrain(TSIArray(2, 4), palette).Stride, 12u);
  // An empty grid gives no pixel bytes at all.
  EXPECT_TRUE(PaintTerrain(TSIArray(), palette).Pixels.empty());
}

}  // namespace
}  // namespace sky
