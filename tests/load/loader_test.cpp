/*
 * Checks load_csv_file as a whole, from the bytes of a source to numbered links and names. load
 * runs one text through a new link pool and a new table and copies the outcome into plain pairs
 * and strings, so that a case is a table row compared under many ways of reading. load_all does
 * the same for several inputs that share pool, table and counts, so that numbering runs on from
 * one to the next. Throughout, names must be numbered by first appearance in input order, wherever
 * blocks end and whichever thread handles a name.
 */
#include "load/loader.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "input/open_input.h"
#include "load/name_shards.h"
#include "name_table_probe.h"
#include "test_support.h"

namespace {

using std::string;

// names[i] is the name that links refer to as i. After a failed load the links and names gathered
// so far are still here.
struct loaded {
  bool result;
  string err;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<string> names;
  load_counts counts;
};

// How an input is read: the bytes per read of the source, the loader's
// block size, its threads and the name table's shards (several shards on
// one thread: an input of one or two blocks, read on the calling thread
// alone).
struct reading {
  size_t readSize;
  size_t blockBytes;
  int threads;
  int shards;
};

// Blocks of 2 and 3 bytes are shorter than a line such as "a,b", so lines run past them, while 1
// << 20 puts a whole case in one block. Reads of 1 to 3 bytes cut line ends and byte-order marks
// apart. The shards vary from 1 to 8, with more threads than shards and also as many.
const reading kReadings[] = {
    {1, 1 << 20, 1, 1}, {3, 1 << 20, 1, 1}, {1 << 20, 1 << 20, 1, 1},
    {1, 2, 1, 1},       {2, 3, 3, 1},       {1 << 20, 5, 2, 1},
    {2, 3, 7, 4},       {1, 4, 8, 3},       {1 << 20, 1 << 20, 8, 4},
    {3, 5, 8, 8},
};

string describe(const reading& how) {
  return "reads of " + std::to_string(how.readSize) + ", blocks of " +
         std::to_string(how.blockBytes) + ", " + std::to_string(how.threads) + " threads, " +
         std::to_string(how.shards) + " shards";
}

// failAfter is the number of bytes after which the source reports an error; -1 stands for no
// error. blockBytes and threads replace whatever settings holds for them.
loaded load(const string& text, load_settings settings = load_settings(), size_t chunk = 1 << 20,
            ssize_t failAfter = -1, size_t blockBytes = 1 << 20, int threads = 1, int shards = 1) {
  settings.blockBytes = blockBytes;
  settings.threads = threads;
  loaded r;
  link_pool pool;
  name_shards table(true, shards);
  // The result is stored and not checked here, and the copying below goes ahead either way, so
  // that tests of failures can see which links were kept.
  r.result = load_csv_file(string_source(text, chunk, failAfter), settings, &pool, &table,
                           &r.counts, &r.err);
  for (const wlink& l : pool.links) r.links.emplace_back(l.source, l.destination);
  for (int32_t i = 0; i < table.size(); ++i) r.names.emplace_back(table.name(i));
  return r;
}

// What a case's lines come to: every count of load_counts but the links,
// the skipped lines and the self-loops, which follow from the rest.
struct line_counts {
  uint64_t lines, comments, headers, blank, noSeparator, fewerColumns;
};

// The texts are short enough to number by hand: a name's position in names is the number that
// links must use for it.
struct line_case {
  const char* what;
  load_settings settings;
  string text;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<string> names;  // in order of identifiers
  line_counts counts;
};

// Lets a row of the table below change the default settings within an expression. adjust is a
// plain function pointer, so the lambdas passed must not capture anything.
load_settings with_rules(void (*adjust)(load_settings&)) {
  load_settings s;
  adjust(s);
  return s;
}

// An empty source and an empty destination are treated differently by the default rules: ",a" is
// skipped and counted under fewerColumns, while "a," is a link to the name "". That name gets a
// number like any other, so in "a,\nb,\n" a is 0, the empty name 1 and b 2, and both links end at
// 1.
const line_case kLineCases[] = {
    {"empty file", load_settings(), "", {}, {}, {0, 0, 0, 0, 0, 0}},
    {"a repeat reuses both identifiers",
     load_settings(),
     "a,b\nb,a\n",
     {{0, 1}, {1, 0}},
     {"a", "b"},
     {2, 0, 0, 0, 0, 0}},
    {"separator first or missing is skipped",
     load_settings(),
     ",a\nab\n\n",
     {},
     {},
     {3, 0, 0, 1, 1, 1}},
    {"empty destination is an ordinary name",
     load_settings(),
     "a,\nb,\n",
     {{0, 1}, {2, 1}},
     {"a", "", "b"},
     {2, 0, 0, 0, 0, 0}},
    {"destination keeps further commas",
     load_settings(),
     "a,b,c\n",
     {{0, 1}},
     {"a", "b,c"},
     {1, 0, 0, 0, 0, 0}},
    {"self-loop", load_settings(), "a,a\n", {{0, 0}}, {"a"}, {1, 0, 0, 0, 0, 0}},
    {"CR LF is a line end",
     load_settings(),
     "a,b\r\nb,c\r\n",
     {{0, 1}, {1, 2}},
     {"a", "b", "c"},
     {2, 0, 0, 0, 0, 0}},
    {"only one CR belongs to the line end",
     load_settings(),
     "a,b\r\r\n",
     {{0, 1}},
     {"a", "b\r"},
     {1, 0, 0, 0, 0, 0}},
    {"bare CR is an ordinary byte",
     load_settings(),
     "a,b\rc,d\n",
     {{0, 1}},
     {"a", "b\rc,d"},
     {1, 0, 0, 0, 0, 0}},
    {"last line without line feed",
     load_settings(),
     "a,b\nc,d",
     {{0, 1}, {2, 3}},
     {"a", "b", "c", "d"},
     {2, 0, 0, 0, 0, 0}},
    {"CR at end of input stays in the name",
     load_settings(),
     "a,b\na,b\r",
     {{0, 1}, {0, 2}},
     {"a", "b", "b\r"},
     {2, 0, 0, 0, 0, 0}},
    {"zero byte is part of a name",
     load_settings(),
     string("a\0x,b\n", 6),
     {{0, 1}},
     {string("a\0x", 3), "b"},
     {1, 0, 0, 0, 0, 0}},
    {"0x1A is an ordinary byte",
     load_settings(),
     "a,b\x1a\nc,d\n",
     {{0, 1}, {2, 3}},
     {"a", "b\x1a", "c", "d"},
     {2, 0, 0, 0, 0, 0}},
    {"blanks are not trimmed",
     load_settings(),
     " a,b\na,b\n",
     {{0, 1}, {2, 1}},
     {" a", "b", "a"},
     {2, 0, 0, 0, 0, 0}},
    {"only CRs make one line", load_settings(), "\r\r\r", {}, {}, {1, 0, 0, 0, 1, 0}},
    {"a byte-order mark at the start is dropped",
     load_settings(),
     "\xEF\xBB\xBF"
     "a,b\nc,d\n",
     {{0, 1}, {2, 3}},
     {"a", "b", "c", "d"},
     {2, 0, 0, 0, 0, 0}},
    {"a byte-order mark elsewhere is part of a name",
     load_settings(),
     "a,b\n\xEF\xBB\xBF"
     "c,d\n",
     {{0, 1}, {2, 3}},
     {"a", "b",
      "\xEF\xBB\xBF"
      "c",
      "d"},
     {2, 0, 0, 0, 0, 0}},
    {"half a byte-order mark is part of a name",
     load_settings(),
     "\xEF\xBB"
     "c,d",
     {{0, 1}},
     {"\xEF\xBB"
      "c",
      "d"},
     {1, 0, 0, 0, 0, 0}},
    {"the header after comments and blank lines",
     with_rules([](load_settings& s) {
       // The header is the first line that is neither comment nor blank, here the fourth of six.
       // Its names get no numbers, so a is 0.
       s.header = true;
       s.comment = "#";
     }),
     "# exported\n\n \t\nsource,target\na,b\nc,d\n",
     {{0, 1}, {2, 3}},
     {"a", "b", "c", "d"},
     {6, 1, 1, 2, 0, 0}},
    {"the header after a byte-order mark",
     with_rules([](load_settings& s) { s.header = true; }),
     "\xEF\xBB\xBF"
     "from\na,b\n",
     {{0, 1}},
     {"a", "b"},
     {2, 0, 1, 0, 0, 0}},
    {"only the first header is skipped",
     with_rules([](load_settings& s) { s.header = true; }),
     "x,y\nx,y\n",
     {{0, 1}},
     {"x", "y"},
     {2, 0, 1, 0, 0, 0}},
    {"fields: every reason to skip a line counted",
     with_rules([](load_settings& s) {
       // Of the six lines, "a|-|b|x" and "c|x|d" are links. "ab" has no separator, "a|b" has no
       // third column and "a||" an empty one, which both count under fewerColumns, and the line
       // with a tab is blank. With fields given, an empty destination is thus no name.
       s.separator = "|";
       s.sourceField = 1;
       s.destinationField = 3;
     }),
     "a|-|b|x\nab\na|b\na||\n\t\nc|x|d",
     {{0, 1}, {2, 3}},
     {"a", "b", "c", "d"},
     {6, 0, 0, 1, 1, 2}},
    {"whitespace with several comment prefixes",
     with_rules([](load_settings& s) {
       // Blanks before a line's first column are passed over, also in front of a comment's prefix.
       // The destination ends at the next blank, so "1 7" is left out of b. A lone word counts
       // under fewerColumns here, not under noSeparator as it does with a separator.
       s.whitespace = true;
       s.comment = comment_prefixes(std::vector<string>{"%", "#"});
     }),
     "% sym\n  # x\n a\t b 1 7\r\nc d\nlonely\n",
     {{0, 1}, {2, 3}},
     {"a", "b", "c", "d"},
     {5, 2, 0, 0, 0, 1}},
};

// Each text is loaded in all the ways of kReadings against one set of expected values, so a result
// that depends on where a block or read ends fails under some of them.
TEST(LoadCsvFile, FollowsTheLineRulesWhateverTheReadsBlocksAndThreads) {
  for (const line_case& c : kLineCases) {
    for (const reading& how : kReadings) {
      SCOPED_TRACE(string(c.what) + ", " + describe(how));
      loaded r =
          load(c.text, c.settings, how.readSize, -1, how.blockBytes, how.threads, how.shards);
      EXPECT_TRUE(r.result);
      EXPECT_EQ(r.links, c.links);
      EXPECT_EQ(r.names, c.names);
      const line_counts& want = c.counts;
      EXPECT_EQ(r.counts.lines, want.lines);
      EXPECT_EQ(r.counts.links, c.links.size());
      EXPECT_EQ(r.counts.comments, want.comments);
      EXPECT_EQ(r.counts.headers, want.headers);
      EXPECT_EQ(r.counts.blank, want.blank);
      EXPECT_EQ(r.counts.noSeparator, want.noSeparator);
      EXPECT_EQ(r.counts.fewerColumns, want.fewerColumns);
      // Unlike comments, a header counts as skipped.
      EXPECT_EQ(r.counts.skipped, want.headers + want.blank + want.noSeparator + want.fewerColumns);
      // Adds 1 for each link whose two numbers are equal.
      uint64_t selfLoops = 0;
      for (const auto& l : c.links) selfLoops += l.first == l.second;
      EXPECT_EQ(r.counts.selfLoops, selfLoops);
    }
  }
}

// The long name is three times the block size, so its line spans several blocks wherever it
// starts. It stands as a destination, then twice as a source, and must get number 1 each time: a
// 0, the long name 1, b 2, c 3, d 4. The last line has no line feed.
TEST(LoadCsvFile, ReadsALineLongerThanItsBlock) {
  string longName(3 << 20, 'x');
  string text = "a," + longName + "\n" + longName + ",b\nc,d\n" + longName + ",a";
  for (int threads : {1, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    loaded r = load(text, load_settings(), 1 << 20, -1, 1 << 20, threads);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.links, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}, {3, 4}, {1, 0}}));
    EXPECT_EQ(r.names[1], longName);
    EXPECT_EQ(r.counts.lines, 4u);
  }
}

// The line is split at the first "::", which leaves "b::c" as the destination. A single colon is
// no separator, so "b:c" is skipped, as is "::d" for its empty source.
TEST(LoadCsvFile, LongerSeparatorAndCommentPrefix) {
  load_settings settings;
  settings.separator = "::";
  settings.comment = "#";
  loaded r = load("# a::b\na::b::c\n#\nb:c\n::d\n", settings);
  EXPECT_TRUE(r.result);
  EXPECT_EQ(r.links, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
  EXPECT_EQ(r.names, (std::vector<string>{"a", "b::c"}));
  EXPECT_EQ(r.counts.comments, 2u);
  EXPECT_EQ(r.counts.skipped, 2u);
}

// The source fails after 6 of 12 bytes, in the middle of the second line. With small blocks the
// first line may be through by then, with a large one nothing is; the load has to fail with the
// same message in both cases.
TEST(LoadCsvFile, ReadErrorPartWayIsReportedWithItsReason) {
  for (const reading& how : kReadings) {
    SCOPED_TRACE(describe(how));
    loaded r = load("a,b\nc,d\ne,f\n", load_settings(), how.readSize, 6, how.blockBytes,
                    how.threads, how.shards);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.err, "cannot read 'text': Input/output error");
  }
}

// Three names are allowed and a, b and c use them up, so the first text, which comes back to a,
// still loads. The fourth name, d, is refused: first as the destination of "c,d", then as the
// source of "d,a".
TEST(LoadCsvFile, StopsAtTheNameLimit) {
  load_settings settings;
  settings.maxNames = 3;
  for (const reading& how : kReadings) {
    SCOPED_TRACE(describe(how));
    EXPECT_TRUE(
        load("a,b\nb,c\nc,a\n", settings, how.readSize, -1, how.blockBytes, how.threads, how.shards)
            .result);
    // The links before the one that meets the limit are kept, whether it
    // meets it at its source or its destination.
    loaded r = load("a,b\nb,c\nc,d\n", settings, how.readSize, -1, how.blockBytes, how.threads,
                    how.shards);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.err, "too many names for 32-bit node numbers");
    EXPECT_EQ(r.links, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}}));
    r = load("a,b\nb,c\nc,c\nd,a\n", settings, how.readSize, -1, how.blockBytes, how.threads,
             how.shards);
    EXPECT_EQ(r.err, "too many names for 32-bit node numbers");
    // "c,c" needs no new name and is kept although the table is full by then.
    EXPECT_EQ(r.links, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}, {2, 2}}));
    // The limit, met in lines read before a read fails, is what stops the run.
    r = load("a,b\nb,c\nc,d\ne", settings, how.readSize, 12, how.blockBytes, how.threads,
             how.shards);
    // The first 12 bytes end just after "c,d", so the line with the fourth name is complete when
    // the read fails. What comes first in the input decides which error is reported.
    EXPECT_EQ(r.err, "too many names for 32-bit node numbers");
  }
}

// Opens path as a run does and loads it.
bool load_path(const string& path, link_pool* pool, string* err) {
  input_source source;
  name_shards names;
  load_counts counts;
  // Stops at the first step that fails, whose reason is then left in err.
  return open_input(path, &source, err) &&
         load_csv_file(source, load_settings(), pool, &names, &counts, err);
}

// The message has the same form for a path that does not exist and for a directory: the path as
// given, then the system's text for the error.
TEST(LoadCsvFile, NamesTheFileAndTheReasonWhenItCannotBeOpenedOrRead) {
  link_pool pool;
  string err;
  EXPECT_FALSE(load_path("/nonexistent/x.csv", &pool, &err));
  EXPECT_EQ(err, "cannot read '/nonexistent/x.csv': No such file or directory");
  EXPECT_FALSE(load_path("/", &pool, &err));
  EXPECT_EQ(err, "cannot read '/': Is a directory");
}

TEST(LoadCsvFile, ReadsAFile) {
  temp_file f("a,b\nb,c\n");
  link_pool pool;
  string err;
  ASSERT_TRUE(load_path(f.path(), &pool, &err)) << err;
  ASSERT_EQ(pool.links.size(), 2u);
  // b was numbered 1 as the destination of the first line and keeps that number as the source of
  // the second.
  EXPECT_EQ(pool.links[1].source, 1);
  EXPECT_EQ(pool.links[1].destination, 2);
}

}  // namespace

namespace {

// Loads the inputs in turn into one seeded table of shards, as a run of
// several FILEs does.
loaded load_all(const std::vector<string>& texts, const load_settings& base, size_t blockBytes,
                int threads, name_shards* table) {
  load_settings settings = base;
  // As in load, the block size and threads given here replace those of base.
  settings.blockBytes = blockBytes;
  settings.threads = threads;
  loaded r;
  link_pool pool;
  // loaded sets no initial value for result, so it is set here; an empty list of texts counts as
  // success.
  r.result = true;
  for (const string& text : texts) {
    // Reads of 7 bytes end at varying places within the lines. The first input that fails ends the
    // run, and the links from before it are still copied below.
    if (!load_csv_file(string_source(text, 7), settings, &pool, table, &r.counts, &r.err)) {
      r.result = false;
      break;
    }
  }
  for (const wlink& l : pool.links) r.links.emplace_back(l.source, l.destination);
  for (int32_t i = 0; i < table->size(); ++i) r.names.emplace_back(table->name(i));
  return r;
}

TEST(LoadCsvFile, ShardedNamesAreNumberedInOrderOfFirstAppearanceAcrossBlocksAndInputs) {
  // Names come back in later lines, in the same block and in later blocks
  // and inputs, from every shard; each must keep the identifier of its first
  // appearance in input order, whichever thread interned its shard.
  std::mt19937 rng(11);
  std::vector<string> texts(3);
  std::map<string, int32_t> first;
  loaded expected;
  std::set<int> shardsSeen;
  // Built with the same seed as the tables under test, so its hasher sends a name to the shard it
  // will have in them.
  const name_shards routing(false, 4, name_table_probe::seeded(5));
  for (string& text : texts) {
    for (int line = 0; line < 300; ++line) {
      string ends[2];
      for (string& end : ends) {
        // There are 150 numbers, each with or without a long tail, for 1,800 ends, so names have
        // to repeat within and across the texts.
        end = "n" + std::to_string(rng() % 150) + (rng() % 8 == 0 ? string(20, 'x') : "");
        // The size is taken before the new entry goes in, so the first name gets 0 and the next
        // new one 1. A name seen before leaves the map as it is and is not added to names again.
        if (first.emplace(end, static_cast<int32_t>(first.size())).second) {
          expected.names.push_back(end);
        }
        shardsSeen.insert(name_shards::shard_of(routing.hasher()(end), 4));
      }
      text += ends[0] + "," + ends[1] + "\n";
      expected.links.emplace_back(first[ends[0]], first[ends[1]]);
    }
  }
  // Without names in all four shards the test could pass while numbering across shards went wrong.
  ASSERT_EQ(shardsSeen.size(), 4u);
  struct run {
    size_t blockBytes;
    int threads;
  };
  // The runs are one block per input with more threads than it can use, blocks of a few lines,
  // blocks shorter than the shortest possible line of 6 bytes, and a single thread.
  for (run how : {run{1 << 20, 8}, run{64, 7}, run{5, 5}, run{300, 1}}) {
    SCOPED_TRACE("blocks of " + std::to_string(how.blockBytes) + ", " +
                 std::to_string(how.threads) + " threads");
    // A new table for each run, as the numbers have to start from 0 again.
    name_shards table(true, 4, name_table_probe::seeded(5));
    loaded r = load_all(texts, load_settings(), how.blockBytes, how.threads, &table);
    ASSERT_TRUE(r.result) << r.err;
    EXPECT_EQ(r.links, expected.links);
    EXPECT_EQ(r.names, expected.names);
  }
}

TEST(LoadCsvFile, ShardedNamesStopAtTheLimitWhereverTheNamesLive) {
  // Four names in one shard (whose own table refuses the fourth), and four
  // names in different shards: the fourth is refused in input order either
  // way, in the first input or in a later one.
  const name_shards routing(false, 4, name_table_probe::seeded(5));
  std::vector<string> same, spread;
  std::set<int> used;
  // Goes on until both lists are full. spread takes the first name met in each shard, which makes
  // its four names come from all four shards; same takes the first four that fall into shard 0. A
  // name may be in both.
  for (int i = 0; same.size() < 4 || spread.size() < 4; ++i) {
    string name = "n" + std::to_string(i);
    int shard = name_shards::shard_of(routing.hasher()(name), 4);
    if (shard == 0 && same.size() < 4) same.push_back(name);
    if (used.insert(shard).second) spread.push_back(name);
  }
  load_settings settings;
  settings.maxNames = 3;
  for (const std::vector<string>& n : {same, spread}) {
    SCOPED_TRACE(n[0] + " " + n[1] + " " + n[2] + " " + n[3]);
    // Two lines that use exactly the three names allowed, the first of them twice.
    string three = n[0] + "," + n[1] + "\n" + n[2] + "," + n[0] + "\n";
    for (int threads : {1, 7}) {
      name_shards table(true, 4, name_table_probe::seeded(5));
      // The second input repeats the first and brings no new name, so a full table must not stop
      // it.
      loaded r = load_all({three, three}, settings, 4, threads, &table);
      EXPECT_TRUE(r.result) << r.err;
      // The fourth name comes once as a destination in the same input, after a known source, and
      // once as a source at the start of the next input.
      for (const std::vector<string>& texts :
           {std::vector<string>{three + n[1] + "," + n[3] + "\n"},
            std::vector<string>{three, n[3] + "," + n[1] + "\n"}}) {
        // table already holds three names from the run above; the numbering has to start afresh
        // for these texts.
        name_shards full(true, 4, name_table_probe::seeded(5));
        r = load_all(texts, settings, 4, threads, &full);
        EXPECT_FALSE(r.result);
        EXPECT_EQ(r.err, "too many names for 32-bit node numbers");
        // Both links of three stay, and the link with the refused name is left out even though its
        // other name is known.
        EXPECT_EQ(r.links.size(), 2u);
      }
    }
  }
}

}  // namespace
