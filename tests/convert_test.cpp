/*
 * Calls convert directly, without the executable, with small temporary files as input and a string
 * as the output. A helper gathers all that one call produces, so a test can compare result, bytes,
 * counts and message together. Good input is held against the oracle, and failed runs must leave
 * the string empty.
 */
#include "convert.h"

#include <gtest/gtest.h>

#include <string>

#include "oracle.h"
#include "output.h"
#include "test_support.h"

namespace {

struct converted {
  convert_result result;
  std::string bytes, err;
  convert_counts counts;
};

converted run(const std::string& text, const convert_settings& settings = convert_settings()) {
  temp_file f(text);
  converted c;
  output out(&c.bytes);
  c.result = convert(f.path().c_str(), settings, out, &c.counts, &c.err);
  return c;
}

TEST(Convert, WritesTheGraphFileAndCounts) {
  const std::string text = "a,b\nb,c\nd,e\nc,a\nnoise\nf,f\n";
  converted c = run(text);
  ASSERT_EQ(c.result, convert_result::done);
  EXPECT_EQ(c.bytes, oracle_convert(text));
  EXPECT_EQ(c.counts.links, 5);
  EXPECT_EQ(c.counts.names, 6);
  EXPECT_EQ(c.counts.components, 3);
  EXPECT_EQ(c.counts.load.skipped, 1u);
}

TEST(Convert, RefusesAMergedTreeWithMoreLinksThanTheLimit) {
  // Two links in two components make four merged links.
  convert_settings settings;
  settings.load.maxLinks = 4;
  EXPECT_EQ(run("a,b\nc,d\n", settings).result, convert_result::done);
  // The input's own two links are within a limit of 3, so the refusal must come from the merged
  // tree's count.
  settings.load.maxLinks = 3;
  converted c = run("a,b\nc,d\n", settings);
  EXPECT_EQ(c.result, convert_result::failed);
  EXPECT_EQ(c.err, "too many links for 32-bit link positions");
  EXPECT_EQ(c.bytes, "");
}

TEST(Convert, WritesNothingWhenTheInputCannotBeRead) {
  std::string bytes, err;
  output out(&bytes);
  convert_counts counts;
  EXPECT_EQ(convert("/nonexistent", convert_settings(), out, &counts, &err),
            convert_result::failed);
  EXPECT_EQ(err, "cannot read '/nonexistent': No such file or directory");
  // Flushed first, since bytes still held in the output would not show in the string.
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(bytes, "");
}

}  // namespace
