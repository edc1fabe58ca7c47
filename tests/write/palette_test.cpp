#include "write/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// WCAG relative luminance of 0xRRGGBB, 0 black to 1 white.
double luminance(uint32_t rgb) {
  auto linear = [](uint32_t channel) {
    double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb >> 16) + 0.7152 * linear((rgb >> 8) & 0xff) +
         0.0722 * linear(rgb & 0xff);
}

// The spread between the largest and smallest channel: 0 for a grey.
int saturation(uint32_t rgb) {
  int r = static_cast<int>(rgb >> 16), g = static_cast<int>((rgb >> 8) & 0xff),
      b = static_cast<int>(rgb & 0xff);
  return std::max({r, g, b}) - std::min({r, g, b});
}

// Where colour c stands in kComponentHues, whose entries are all distinct;
// -1 when it is none of them.
int hue_position(uint32_t c) {
  const uint32_t* end = kComponentHues + kComponentHueCount;
  const uint32_t* at = std::find(kComponentHues, end, c);
  return at == end ? -1 : static_cast<int>(at - kComponentHues);
}

TEST(Palette, ComponentColoursFollowTheGoldenRatioFormula) {
  // (k * 2654435769) mod 2^32 >> 24, as a page script computes it with
  // Math.imul and >>>, and the colour at that place.
  const struct {
    uint32_t k;
    int position;
    uint32_t color;
  } rows[] = {
      {0, 0, 0xfb906a},
      {1, 158, 0x86b1ff},
      {2, 60, 0x9ec055},
      {3, 218, 0xf08bc3},
      {1000, 8, 0xf69558},
      {65535, 219, 0xf18ac1},
      {2147483647, 225, 0xf689b3},
      {4294967295, 97, 0x0fcdae},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(component_color(r.k), r.color) << r.k;
    EXPECT_EQ(hue_position(r.color), r.position) << r.k;
  }
}

TEST(Palette, ConsecutiveComponentsAreFarApartInHue) {
  // Hue positions on a circle of 256: neighbours at least a fifth of it apart,
  // and no two of the first eight closer than a twentieth.
  auto apart = [](uint32_t a, uint32_t b) {
    int pa = hue_position(component_color(a)), pb = hue_position(component_color(b));
    int d = (pa - pb) & 0xff;
    return std::min(d, 256 - d);
  };
  for (uint32_t k = 0; k < 1000; ++k) EXPECT_GE(apart(k, k + 1), 51) << k;
  for (uint32_t i = 0; i < 8; ++i) {
    for (uint32_t j = i + 1; j < 8; ++j) EXPECT_GE(apart(i, j), 12);
  }
}

TEST(Palette, EveryColourReadsOnBlackAndDiffersFromTheRootGrey) {
  double grey = luminance(kRootColor);
  for (uint32_t c : kComponentHues) {
    EXPECT_GT(luminance(c), grey) << std::hex << c;
    EXPECT_GE(saturation(c), 60) << std::hex << c;
  }
  for (uint32_t c : kDepthRamp) {
    EXPECT_GT(luminance(c), 0.12) << std::hex << c;
    EXPECT_GE(saturation(c), 60) << std::hex << c;
  }
  EXPECT_EQ(saturation(kRootColor), 0);
}

TEST(Palette, DepthRampGrowsLighterFromShallowToDeep) {
  // Neighbouring entries may round to the same brightness; eight steps apart
  // they may not.
  for (uint32_t i = 8; i < kDepthRampCount; ++i) {
    EXPECT_GT(luminance(kDepthRamp[i]), luminance(kDepthRamp[i - 8])) << i;
  }
  EXPECT_GT(luminance(kDepthRamp[kDepthRampCount - 1]), 3 * luminance(kDepthRamp[0]));
}

TEST(Palette, DepthColourSpansTheRampForAnyDeepestLevel) {
  struct row {
    uint32_t depth, deepest, index;
  } rows[] = {
      {1, 1, 0},
      {1, 2, 0},
      {2, 2, 255},
      {1, 3, 0},
      {2, 3, 127},
      {3, 3, 255},
      {8, 15, 127},
      {15, 15, 255},
      {2, 257, 0},
      {256, 257, 254},
      {1, 2147483647, 0},
      {2147483647, 2147483647, 255},
      {1073741824, 2147483647, 127},
  };
  for (const row& r : rows) {
    EXPECT_EQ(depth_color(r.depth, r.deepest), kDepthRamp[r.index])
        << r.depth << " of " << r.deepest;
  }
}

}  // namespace
