/*
 * Checks what split_lines makes of one block: its links, the hashes of their names, the cells of
 * wanted columns, the counts of lines, and where the first content lies. With 0 shards the links
 * come as a list of name pairs. With more, each name is filed under its shard together with its
 * end, where end 2i is the source of link i and end 2i + 1 its destination, and the test puts the
 * links together again from that.
 */
#include "load/block_split.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "load/name_shards.h"

namespace {

using std::string;

line_rules rules_of(std::string_view separator, const char* comment, bool header) {
  line_rules r;
  r.separator = separator;
  r.comment = comment;
  r.header = header;
  return r;
}

// One block and all that splitting it must give. firstKind and firstLink count for something only
// where firstContent is true; firstLink is then the number of links that come before the first
// content.
struct block_case {
  const char* what;
  line_rules rules;
  string block;
  std::vector<std::pair<string, string>> links;
  uint64_t lines, comments, blank, noSeparator, fewerColumns;
  bool firstContent;
  line_kind firstKind;
  size_t firstLink;
};

// In the first case the six lines are a comment, a link, an empty source (fewerColumns), a line
// without a comma (noSeparator), a blank line and a link. In the last, "only" is the first content
// and is left out of noSeparator, so the 1 there stands for "alone".
const block_case kBlockCases[] = {
    {"plain: every reason to skip a line, CR LF and a last line without line feed",
     rules_of(",", "#", false),
     "#c\na,b\r\n,x\nab\n\nc,d",
     {{"a", "b"}, {"c", "d"}},
     6,
     1,
     1,
     1,
     1,
     false,
     line_kind::link,
     0},
    {"header: a blank line that gives a link comes before it",
     rules_of("\t", "", true),
     " \t \nfrom\tto\na\tb\n",
     {{" ", " "}, {"from", "to"}, {"a", "b"}},
     3,
     0,
     0,
     0,
     0,
     true,
     line_kind::link,
     1},
    {"header: the first content gives no link and is not counted",
     rules_of(",", "#", true),
     "# c\n\nonly\na,b\nalone\n",
     {{"a", "b"}},
     5,
     1,
     1,
     1,
     0,
     true,
     line_kind::noSeparator,
     0},
};

TEST(SplitLines, GivesEachBlocksLinksHashesShardsAndFirstContentWhateverItHeldBefore) {
  const name_table table;
  const name_hash& hash = table.hasher();
  for (const block_case& c : kBlockCases) {
    for (int shards : {0, 4}) {
      SCOPED_TRACE(string(c.what) + ", " + std::to_string(shards) + " shards");
      split_block fresh, reused;
      // Fills reused with links and a first content of its own, so that whatever the next split
      // fails to clear shows up against the expected values. The plain case, for one, expects
      // firstContent to be false again.
      split_lines("first,x\nx,y\nz,y\n", rules_of(",", "", true), hash, shards, &reused);
      split_lines(c.block, c.rules, hash, shards, &fresh);
      split_lines(c.block, c.rules, hash, shards, &reused);
      for (const split_block* out : {&fresh, &reused}) {
        // With one table the links; with shards each end's shard, and every
        // shard's names, its ends in input order with their names and
        // hashes, which give the links back.
        std::vector<std::pair<string, string>> links(out->linkCount);
        if (shards == 0) {
          ASSERT_EQ(out->links.size(), out->linkCount);
          for (size_t i = 0; i < out->linkCount; ++i) {
            const named_link& l = out->links[i];
            links[i] = {string(l.source), string(l.destination)};
            EXPECT_EQ(l.sourceHash, hash(l.source));
            EXPECT_EQ(l.destinationHash, hash(l.destination));
          }
        } else {
          EXPECT_TRUE(out->links.empty());
          ASSERT_EQ(out->shards.size(), 2 * out->linkCount);
          ASSERT_EQ(out->byShard.size(), static_cast<size_t>(shards));
          std::vector<int> seen(2 * out->linkCount, 0);
          for (size_t j = 0; j < out->byShard.size(); ++j) {
            const std::vector<shard_name>& names = out->byShard[j];
            // Strictly rising ends keep a shard's names in input order and also rule out the same
            // end twice in one shard.
            for (size_t m = 1; m < names.size(); ++m) {
              EXPECT_LT(names[m - 1].end, names[m].end) << "shard " << j << " out of order";
            }
            for (const shard_name& n : names) {
              // Must hold before n.end is used as an index into seen, shards and links below.
              ASSERT_LT(n.end, 2 * out->linkCount);
              ++seen[n.end];
              EXPECT_EQ(n.hash, hash(n.name()));
              EXPECT_EQ(name_shards::shard_of(n.hash, shards), static_cast<int>(j));
              EXPECT_EQ(out->shards[n.end], j);
              (n.end % 2 == 0 ? links[n.end / 2].first : links[n.end / 2].second) = n.name();
            }
          }
          // Together with the bounds above, this shows that no end is lost and none is filed under
          // two shards.
          EXPECT_EQ(seen, std::vector<int>(2 * out->linkCount, 1)) << "every end once";
        }
        EXPECT_EQ(links, c.links);
        EXPECT_EQ(out->counts.lines, c.lines);
        // The split leaves the counts of links and headers at 0. A block by itself cannot tell
        // whether its first content is also that of the input, so whether it is a header is not
        // settled here.
        EXPECT_EQ(out->counts.links, 0u);
        EXPECT_EQ(out->counts.comments, c.comments);
        EXPECT_EQ(out->counts.blank, c.blank);
        EXPECT_EQ(out->counts.noSeparator, c.noSeparator);
        EXPECT_EQ(out->counts.fewerColumns, c.fewerColumns);
        // Comments are not among the skipped lines.
        EXPECT_EQ(out->counts.skipped, c.blank + c.noSeparator + c.fewerColumns);
        EXPECT_EQ(out->counts.headers, 0u);
        EXPECT_EQ(out->firstContent, c.firstContent);
        if (c.firstContent) {
          EXPECT_EQ(static_cast<int>(out->firstKind), static_cast<int>(c.firstKind));
          EXPECT_EQ(out->firstLink, c.firstLink);
        }
      }
    }
  }
}

// The cells of a block's links: every cell of every line in its place,
// through the growth of the cells' strings and in a split_block that held a
// longer block's cells before.
TEST(SplitLines, KeepsEveryLinksCellsInOrderOverManyLines) {
  const name_table table;
  line_rules rules;
  rules.sourceField = 1;
  rules.destinationField = 2;
  rules.valueColumns = {4, 3};
  string block, lines, threes, fours;
  for (int i = 0; i < 5000; ++i) {
    // Lengths from 0 to 22 and changing letters make a cell that slips into a neighbour's place
    // visible.
    string three(static_cast<size_t>(i % 23), static_cast<char>('a' + i % 26));
    string four = i % 5 == 0 ? "" : std::to_string(i);
    // Each seventh line ends after its third column and each fifth has an empty value for the
    // fourth; both must come out as an empty cell.
    block += "s" + std::to_string(i) + ",d," + three + (i % 7 == 0 ? "" : "," + four) + "\n";
    if (i % 7 == 0) four.clear();
    threes += three + "\n";
    fours += four + "\n";
  }
  split_block out;
  // The first split leaves 10,000 links' cells in out; the second has to bring it back to 5,000.
  split_lines(block + block, rules, table.hasher(), 0, &out);
  split_lines(block, rules, table.hasher(), 0, &out);
  ASSERT_EQ(out.linkCount, 5000u);
  ASSERT_EQ(out.cells.byColumn.size(), 2u);
  // byColumn follows valueColumns, {4, 3}, so the fourth column comes first.
  EXPECT_EQ(out.cells.byColumn[0], fours);
  EXPECT_EQ(out.cells.byColumn[1], threes);
  ASSERT_EQ(out.cells.lines.size(), 5000u);
  EXPECT_EQ(out.cells.lines.front(), 1u);
  EXPECT_EQ(out.cells.lines.back(), 5000u);
}

}  // namespace
