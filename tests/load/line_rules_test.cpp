/*
 * Checks how split_line sorts a single line into a line_kind and, for a link, which parts of it
 * become the source and the destination. A table of cases covers three layouts: plain, where the
 * line is cut at its first separator; chosen columns; and columns parted by runs of blanks.
 * Separate tests cover several comment prefixes at once and the speed of find_separator on nearly
 * matching text.
 */
#include "load/line_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using std::string;

// Columns count from 1: fields(3, 1) on 'a,x,b' gives source 'b' and destination 'a'.
line_rules fields(int source, int destination, std::string_view separator = ",") {
  line_rules r;
  r.separator = separator;
  r.sourceField = source;
  r.destinationField = destination;
  return r;
}

// With 0 for both columns the first two are taken, so 'a \t b  1 1700000000' links a to b.
line_rules blanks(int source = 0, int destination = 0) {
  line_rules r = fields(source, destination);
  r.whitespace = true;
  r.comment = comment_prefixes(std::vector<string>{"#", "%"});
  return r;
}

struct split_case {
  const char* what;
  line_rules rules;
  string line;
  line_kind kind;
  string source, destination;  // for a link
};

// Whether an empty name is accepted depends on the layout: the plain one takes 'a,' as a link to
// the empty name, while 'a,,b' with columns 1 and 2 is fewerColumns. With columns 1 and 3 that
// same line is a link, as its empty column is not chosen.
const split_case kSplitCases[] = {
    {"plain: the destination keeps further separators", line_rules(), "a,b,c", line_kind::link, "a",
     "b,c"},
    {"plain: empty destination", line_rules(), "a,", line_kind::link, "a", ""},
    {"plain: separator first", line_rules(), ",b", line_kind::fewerColumns, "", ""},
    {"plain: no separator", line_rules(), "ab", line_kind::noSeparator, "", ""},
    {"plain: blank", line_rules(), " \t ", line_kind::blank, "", ""},
    {"plain: empty", line_rules(), "", line_kind::blank, "", ""},
    {"plain: blanks are part of names", line_rules(), " a , b", line_kind::link, " a ", " b"},
    {"fields: columns 1 and 2 of four", fields(1, 2, "|"), "a|b|-1|bgp", line_kind::link, "a", "b"},
    {"fields: reversed", fields(3, 1), "a,x,b", line_kind::link, "b", "a"},
    {"fields: the same column twice", fields(2, 2), "a,b", line_kind::link, "b", "b"},
    {"fields: the last column", fields(1, 3), "a,x,b", line_kind::link, "a", "b"},
    {"fields: too few columns", fields(1, 3), "a,b", line_kind::fewerColumns, "", ""},
    {"fields: an empty chosen column", fields(1, 2), "a,,b", line_kind::fewerColumns, "", ""},
    {"fields: an empty column not chosen", fields(1, 3), "a,,b", line_kind::link, "a", "b"},
    {"fields: no separator", fields(1, 2), "ab", line_kind::noSeparator, "", ""},
    {"fields: one column is enough for 1,1", fields(1, 1), "ab", line_kind::link, "ab", "ab"},
    {"fields: a long separator", fields(2, 1, "::"), "a::b:c::d", line_kind::link, "b:c", "a"},
    {"fields: a blank line", fields(1, 2), "\t", line_kind::blank, "", ""},
    {"blanks: runs of spaces and tabs", blanks(), "a \t b  1 1700000000", line_kind::link, "a",
     "b"},
    {"blanks: ends ignored", blanks(), "\t a b \t", line_kind::link, "a", "b"},
    {"blanks: chosen columns", blanks(4, 2), "a b c d", line_kind::link, "d", "b"},
    {"blanks: one column", blanks(), "  a  ", line_kind::fewerColumns, "", ""},
    {"blanks: blank", blanks(), " \t", line_kind::blank, "", ""},
    {"blanks: comment after leading blanks", blanks(), "  % sym unweighted", line_kind::comment, "",
     ""},
    {"blanks: a prefix inside the line is no comment", blanks(), "a #b", line_kind::link, "a",
     "#b"},
    {"blanks: a carriage return is no blank", blanks(), "a b\r", line_kind::link, "a", "b\r"},
};

TEST(SplitLine, FollowsTheRulesOfEachLayout) {
  for (const split_case& c : kSplitCases) {
    SCOPED_TRACE(c.what);
    std::string_view source, destination;
    line_kind kind = split_line(c.line, c.rules, &source, &destination);
    EXPECT_EQ(static_cast<int>(kind), static_cast<int>(c.kind));
    // For the other kinds the table leaves both names empty, and they are not compared.
    if (kind == line_kind::link) {
      EXPECT_EQ(source, c.source);
      EXPECT_EQ(destination, c.destination);
    }
  }
}

TEST(SplitLine, AnyOfSeveralCommentPrefixes) {
  line_rules r;
  r.comment = comment_prefixes(std::vector<string>{"#", "//"});
  std::string_view source, destination;
  for (const char* line : {"#a,b", "//a,b"}) {
    EXPECT_EQ(static_cast<int>(split_line(line, r, &source, &destination)),
              static_cast<int>(line_kind::comment))
        << line;
  }
  // One slash is just half of the prefix '//', so it is an ordinary byte of the source name.
  EXPECT_EQ(static_cast<int>(split_line("/a,b", r, &source, &destination)),
            static_cast<int>(line_kind::link));
  // Without the whitespace rule a prefix counts at the first byte of the line alone; after a
  // blank, '#' belongs to the name.
  EXPECT_EQ(static_cast<int>(split_line(" #a,b", r, &source, &destination)),
            static_cast<int>(line_kind::link));
}

TEST(FindSeparator, ALongSeparatorInALongLineTakesLinearTime) {
  // A separator of 100,001 bytes and a line of 5 MB of nearly matching
  // text: a quadratic search would compare some 10^11 bytes here.
  string separator = string(100000, 'x') + "y";
  // Each start before byte 4,900,000 matches 100,000 x's and then fails on the separator's y,
  // which is the costliest input for a search that begins again at every byte.
  string line = string(5000000, 'x') + "y" + "b";
  const char* at = find_separator(line.data(), line.data() + line.size(), separator);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(static_cast<size_t>(at - line.data()), 5000000u - 100000u);
}

}  // namespace
