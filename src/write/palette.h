// palette: the colours of --color, as the integers the visualiser reads from
// an int attribute, ((R * 256) + G) * 256 + B. Every colour is one table entry
// chosen by integer arithmetic, so a page script that embeds the same tables
// shows exactly the same colours.
//
// The tables (palette.cpp) are generated offline by tools/palette.py: colours
// picked in OKLCH, converted to sRGB, gamut-clipped by lowering chroma at the
// same lightness and hue, rounded to 8 bits per channel. Nothing here uses
// floating point.
#pragma once

#include <cstdint>

// The root and the root links: mid grey, 0x808080.
constexpr uint32_t kRootColor = 8421504;

// Evenly spaced hues around the circle at one lightness (OKLCH L 0.76) and
// chroma (0.14), entry 0 orange, all readable on a black background.
constexpr int kComponentHueBits = 8;
constexpr uint32_t kComponentHueCount = 1u << kComponentHueBits;
extern const uint32_t kComponentHues[kComponentHueCount];

// The colour of component k, 0 being the first component of the file:
//   kComponentHues[(k * 2654435769) mod 2^32 >> 24]
// (in JavaScript: kComponentHues[Math.imul(k, 2654435769) >>> 24]). The
// multiplier is 2^32 divided by the golden ratio, so consecutive components
// step about 137.5 degrees round the hue circle.
inline uint32_t component_color(uint32_t k) {
  return kComponentHues[(k * 2654435769u) >> (32 - kComponentHueBits)];
}

// A ramp of equal OKLab steps from blue-violet (L 0.56) through cyan and
// green to pale yellow (L 0.94), lightness rising: viridis without its
// near-black end.
constexpr uint32_t kDepthRampCount = 256;
extern const uint32_t kDepthRamp[kDepthRampCount];

// The colour of depth 1 <= depth <= deepest, deepest being the greatest depth
// in the file (the root has depth 0 and kRootColor):
//   kDepthRamp[deepest <= 1 ? 0 : floor((depth - 1) * 255 / (deepest - 1))]
// The product stays below 2^39, so JavaScript's doubles compute it exactly:
//   Math.floor((depth - 1) * 255 / (deepest - 1)).
inline uint32_t depth_color(uint32_t depth, uint32_t deepest) {
  if (deepest <= 1) return kDepthRamp[0];
  uint64_t index = uint64_t{depth - 1} * (kDepthRampCount - 1) / (deepest - 1);
  return kDepthRamp[index];
}
