/*
 * Checks the colours value_colors gives the entries of one attribute. Each case builds a single
 * column from texts and compares the whole colour list, one colour per entry, with kRootColor
 * where there is no value. Strings, bools and few ints take hues by frequency; doubles and more
 * than 12 distinct ints take ramp colours by rank.
 */
#include "write/attribute_colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "load/attribute_columns.h"
#include "write/palette.h"

namespace {

using std::string;

// An attribute of the given values ("" for none), typed by them.
attribute_columns values_of(const std::vector<string>& given) {
  attribute_columns v({{1, "v", attribute_type::none}});
  for (const string& g : given) v.appendValue(0, g);
  v.finish(given.size());
  return v;
}

uint32_t hue(uint32_t k) { return component_color(k); }
uint32_t ramp(size_t i) { return kDepthRamp[i]; }

TEST(AttributeColors, CategoriesByFrequencyAndNumbersByRank) {
  // s0 to s12 once, s12 once more: s12 first, then s0 to s10, and s11 is
  // the thirteenth.
  std::vector<string> many;
  std::vector<uint32_t> manyColors;
  for (uint32_t i = 0; i < 13; ++i) {
    many.push_back("s" + std::to_string(i));
    // The last branch is s12, whose second occurrence puts it ahead of the rest.
    manyColors.push_back(i < 11 ? hue(i + 1) : i == 11 ? kOtherColor : hue(0));
  }
  many.push_back("s12");
  manyColors.push_back(hue(0));
  std::vector<string> ints;  // 13 distinct ints: a ramp
  for (int i = 12; i >= 0; --i) ints.push_back(std::to_string(i * 10));
  std::vector<uint32_t> intColors;
  // Ranks 0 to 12 spread over ramp places 0 to 255, so rank 6 gets 6 * 255 / 12 = 127. The values
  // come in descending order, so colouring by order of arrival would fail.
  for (int i = 12; i >= 0; --i) intColors.push_back(ramp(static_cast<size_t>(i) * 255 / 12));
  // In the bools, FALSE and False are one value met twice, so it outranks true. The doubles have
  // three distinct values: 9.5 is rank 1 of 0 to 2 and gets 255 / 2 = 127, whereas sorted as text
  // 10.0 would come before it.
  const struct {
    const char* what;
    std::vector<string> values;
    std::vector<uint32_t> colors;
  } kCases[] = {
      {"strings by frequency, ties to the first met, none grey",
       {"b", "a", "", "a", "c", "b", "a"},
       {hue(1), hue(0), kRootColor, hue(0), hue(2), hue(1), hue(0)}},
      {"bools", {"true", "FALSE", "False"}, {hue(1), hue(0), hue(0)}},
      {"a few ints are categories", {"-1", "0", "0", "7"}, {hue(1), hue(0), hue(0), hue(2)}},
      {"more than 12 strings: the rest one grey", many, manyColors},
      {"more than 12 ints: the ramp by rank", ints, intColors},
      {"doubles by value, not by text",
       {"9.5", "10.0", "-2.0", "", "10.0"},
       {ramp(127), ramp(255), ramp(0), kRootColor, ramp(255)}},
      {"one double", {"1.5", ""}, {ramp(0), kRootColor}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(value_colors(values_of(c.values), 0), c.colors);
  }
}

}  // namespace
