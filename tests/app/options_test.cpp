// parse_options in memory: every usage error with its message, and what a
// valid command line puts into the options and the settings of the run.
// How main prints a usage error is tested once, in tests/cli/options_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "base/parallel.h"

namespace {

using std::string;

// One command line after "spantree", parsed. It keeps the words, which
// getopt reorders and the parsed separator may point into.
class parsed {
 public:
  // By default the words are parsed as if standard input were a terminal, so a line without
  // operands is an error, "missing edge list". With false, the same line reads standard input
  // instead. The whole parse happens here, and the tests then read its results from the public
  // fields.
  explicit parsed(std::vector<string> args, bool stdinIsTerminal = true) : words_(std::move(args)) {
    words_.insert(words_.begin(), "spantree");
    // The pointers are taken only once "spantree" is in place: inserting at the front moves the
    // other strings, and a short string may keep its characters inside the string object itself,
    // so a pointer taken earlier could end up at the wrong word or at freed memory.
    for (string& w : words_) argv_.push_back(&w[0]);
    // argv ends with a null pointer, as it does for main. The count passed below is that of
    // words_, so the null is not counted as a word.
    argv_.push_back(nullptr);
    // The capture spans just the call to parse_options. GoogleTest allows one capture of standard
    // error at a time, so it has to end before the constructor returns; that lets a test hold
    // several parsed objects at once.
    testing::internal::CaptureStderr();
    status =
        parse_options(static_cast<int>(words_.size()), argv_.data(), stdinIsTerminal, &o, &err);
    printed = testing::internal::GetCapturedStderr();
  }
  // The pointers in argv_ lead into this object's own words_, so a copy's pointers would lead into
  // the original and dangle once that is gone. Declaring the copy operations also keeps the
  // compiler from supplying moves.
  parsed(const parsed&) = delete;
  parsed& operator=(const parsed&) = delete;

  // 0 for a command line that can be acted on, --help and --version included; 2 for a usage error.
  int status = -1;
  options o;
  // The bare message: the "spantree: " before it and the "Try 'spantree --help'." line after it
  // belong to the executable's output, not to this string.
  string err;
  string printed;  // what parse_options itself wrote on standard error

 private:
  std::vector<string> words_;
  std::vector<char*> argv_;
};

// Rows about a bad option name the operand f as well, so that the error cannot be the missing edge
// list. Two of the thread counts would pass under a careless reading: "065" is 53 as octal but 65
// as decimal, and 18446744073709551680 is 2^64 + 64, which wraps round to an allowed 64 in
// unchecked 64-bit arithmetic.
TEST(ParseOptions, UsageErrorsNameTheProblem) {
  const string f = "in.csv";
  struct usage_case {
    std::vector<string> args;
    string message;
  };
  // A vector, not an array, because the rows for -f and for --header=yes are appended below.
  std::vector<usage_case> cases = {
      {{}, "missing edge list"},
      {{"-q"}, "missing edge list"},
      {{"-", f, "-"}, "standard input ('-') may be named only once"},
      {{"--output=", f}, "the output file name must not be empty"},
      {{"-x", f}, "unknown option '-x'"},
      {{"-lx", f}, "unknown option '-x'"},
      {{"--frobnicate", f}, "unknown option '--frobnicate'"},
      {{f, "-o"}, "option '-o' needs an argument"},
      {{f, "--output"}, "option '--output' needs an argument"},
      {{"--labels=yes", f}, "option '--labels' takes no argument"},
      {{"-d", "", f}, "the separator must not be empty"},
      {{"--comment=", f}, "the comment prefix must not be empty"},
      {{f, "--color"}, "option '--color' needs an argument"},
      {{"--color=rainbow", f}, "option '--color' takes 'component' or 'depth', not 'rainbow'"},
      {{"--color=", f}, "option '--color' takes 'component' or 'depth', not ''"},
      {{"--color=depth", "-r", f}, "--color and --report cannot be used together"},
      {{"-w", "-d", ";", f}, "--whitespace and --separator cannot be used together"},
      {{"--separator=;", "--whitespace", f},
       "--whitespace and --separator cannot be used together"},
      {{"-j", "0", f}, "the thread count must be a number from 1 to 64, not '0'"},
      {{"-j65", f}, "the thread count must be a number from 1 to 64, not '65'"},
      {{"--threads=", f}, "the thread count must be a number from 1 to 64, not ''"},
      {{"--threads", "-1", f}, "the thread count must be a number from 1 to 64, not '-1'"},
      {{"-j", "4x", f}, "the thread count must be a number from 1 to 64, not '4x'"},
      {{"-j", " 4", f}, "the thread count must be a number from 1 to 64, not ' 4'"},
      {{"-j", "100", f}, "the thread count must be a number from 1 to 64, not '100'"},
      {{f, "-j"}, "option '-j' needs an argument"},
      {{"--html", "-r", f}, "--html and --report cannot be used together"},
      {{"--html=yes", f}, "option '--html' takes no argument"},
      {{"--parent-by", "hub", f}, "option '--parent-by' takes 'first' or 'degree', not 'hub'"},
      {{"--parent-by=", f}, "option '--parent-by' takes 'first' or 'degree', not ''"},
      {{f, "--parent-by"}, "option '--parent-by' needs an argument"},
      // a prefix of two long options or more, as GNU getopt words it
      {{"--roo", "x", f}, "option '--roo' is ambiguous; possibilities: '--root' '--root-by'"},
      {{"--he", f}, "option '--he' is ambiguous; possibilities: '--help' '--header'"},
      {{"--co=#", f},
       "option '--co' is ambiguous; possibilities: '--comment' '--color' '--color-by'"},
      {{"--r", f}, "option '--r' is ambiguous; possibilities: '--report' '--root' '--root-by'"},
      // one number rule for every number: digits, leading zeros ignored,
      // the range checked whatever the length
      {{"-j", "065", f}, "the thread count must be a number from 1 to 64, not '065'"},
      {{"-j", "00", f}, "the thread count must be a number from 1 to 64, not '00'"},
      {{"-j", "000000000000000000000000065", f},
       "the thread count must be a number from 1 to 64, not '000000000000000000000000065'"},
      {{"-j", "18446744073709551680", f},
       "the thread count must be a number from 1 to 64, not '18446744073709551680'"},
      // --whitespace skips the blanks before a comment prefix, in either order
      {{"-w", "-c", " #", f},
       "with --whitespace, the comment prefix ' #' can never match: it begins with a blank, and "
       "blanks at the start of a line are skipped"},
      {{"--tree", "dfs", f}, "--tree 'dfs': a rule is bfs[:ROOTS[:PARENTS]], max:ATTR or min:ATTR"},
      {{"--tree", "bfs:hub", f},
       "--tree 'bfs:hub': ROOTS is 'first', 'degree' or '=NAME', not 'hub'"},
      {{"--tree", "bfs:degree:hub", f},
       "--tree 'bfs:degree:hub': PARENTS is 'first' or 'degree', not 'hub'"},
      {{"--tree", "bfs:=", f}, "--tree 'bfs:=': ROOTS is 'first', 'degree' or '=NAME', not '='"},
      {{"--tree", "max:", f},
       "--tree 'max:': 'max:' needs the name of a numeric --link-attr attribute"},
      // the same forest twice, however it is spelt
      {{"--tree", "bfs", "--tree", "bfs:first:first", f},
       "--tree 'bfs' and --tree 'bfs:first:first' ask for the same spanning tree"},
      {{"--root-by", "degree", "--tree", "bfs:degree", "--tree", "bfs", f},
       "--tree 'bfs:degree' and --tree 'bfs' ask for the same spanning tree"},
      {{"--tree", "bfs", "--tree", "min:w", "--tree", "min:w", f},
       "--tree 'min:w' and --tree 'min:w' ask for the same spanning tree"},
      {{"-c", "%", "--comment=\\t", "--whitespace", f},
       "with --whitespace, the comment prefix '\t' can never match: it begins with a blank, and "
       "blanks at the start of a line are skipped"},
  };
  // Both halves must be whole decimal numbers from 1 to 2147483647 with a single comma between
  // them. "1,00" fails because it names column 0 once the leading zero is dropped, "2147483648,1"
  // because it is one past the limit, "1, 2" for its blank, and "01,2x" for its x, not for its
  // leading zero.
  for (const char* fields :
       {"0,1", "1,0", "1", "1,", ",2", "1,2,3", "a,b", "1;2", "+1,2", "1, 2", "01,2x",
        "99999999999,1", "2147483648,1", "1,00", "1,99999999999999999999999", ""}) {
    // The message quotes the whole argument, whichever half is at fault: "1,00" is reported as
    // '1,00', not as '00'.
    cases.push_back({{"-f", fields, f},
                     "the fields must be two column numbers from 1, as in '-f 2,1', not '" +
                         string(fields) + "'"});
  }
  cases.push_back({{"--header=yes", f}, "option '--header' takes no argument"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Each row is a fresh parse in the same process, so a row also depends on the one before
    // leaving no scan state behind, even where that one stopped early, as at the x of "-lx".
    parsed p(c.args);
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.err, c.message);
    // getopt can print a complaint of its own about an unknown option or a missing argument. Text
    // here would mean two messages for one mistake, so the error must come back through err alone.
    EXPECT_EQ(p.printed, "");
  }
}

// No single command line can hold every option: --whitespace excludes --separator, and --report
// excludes both --html and --color. The options are therefore spread over three lines, the first
// taking as many as fit together.
TEST(ParseOptions, EveryOptionReachesTheSettingsOfTheRun) {
  // The line rules, the rest of the conversion, then what main decides;
  // the operands among them.
  std::vector<string> args = {"-d", "\\t", "-c", "#", "--comment=\\t", "-f", "3,1", "--header"};
  // Options go on after the first operand here, so the parse must not stop at "a.csv".
  args.insert(args.end(), {"a.csv", "-l", "--color=depth", "--html", "-j", "5"});
  args.insert(args.end(), {"--parent-by", "degree"});
  args.insert(args.end(), {"-s", "-q", "-o", "g.graph", "-", "b.csv"});
  parsed p(args);
  // Fatal on failure, since the fields checked below mean something only after a successful parse;
  // err is printed to say why it failed.
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(p.o.what == options::action::convert);
  // The operands keep their order on the command line, though options stand between them, and "-"
  // stays in its place among the files.
  EXPECT_EQ(p.o.inputs, (std::vector<string>{"a.csv", "-", "b.csv"}));
  // Standard input is read here because "-" names it, which is not the same as falling back to it
  // when no operand is given.
  EXPECT_FALSE(p.o.stdinByDefault);
  EXPECT_EQ(p.o.output, "g.graph");
  EXPECT_TRUE(p.o.stats);
  EXPECT_TRUE(p.o.quiet);
  const convert_settings& s = p.o.settings;
  // The argument was two characters, a backslash and a t, and has become one tab. The second
  // comment prefix is converted in the same way.
  EXPECT_EQ(s.load.separator, "\t");
  // Repeated comment prefixes add up in the order given, in the short and the long form alike; a
  // later one does not replace an earlier one.
  EXPECT_EQ(s.load.comment.list, (std::vector<string>{"#", "\t"}));
  // In "-f 3,1" the source column comes first, so a swap of the two would show here.
  EXPECT_EQ(s.load.sourceField, 3);
  EXPECT_EQ(s.load.destinationField, 1);
  EXPECT_FALSE(s.load.whitespace);
  EXPECT_TRUE(s.load.header);
  EXPECT_TRUE(s.labels);
  EXPECT_FALSE(s.report);
  EXPECT_TRUE(s.page);
  EXPECT_TRUE(s.color == color_mode::depth);
  EXPECT_EQ(s.threads, 5);
  EXPECT_TRUE(s.parentBy == parent_rule::degree);
  // What only the run decides is left to it.
  EXPECT_EQ(s.meter, nullptr);

  // The options that the first line could not hold. 64 is the highest thread count allowed; 65 is
  // refused in the table of usage errors.
  parsed w({"--whitespace", "--report", "--threads=64", "x.csv"});
  ASSERT_EQ(w.status, 0) << w.err;
  EXPECT_TRUE(w.o.settings.load.whitespace);
  EXPECT_TRUE(w.o.settings.report);
  EXPECT_EQ(w.o.settings.threads, 64);
  // Without --parent-by the rule is first, so the degree seen above did come from the option.
  EXPECT_TRUE(w.o.settings.parentBy == parent_rule::first);
  // A separator may be longer than one byte, and of two --parent-by options the last one wins:
  // degree, then first, leaves first.
  parsed c(
      {"--separator=::", "--color=component", "--parent-by=degree", "--parent-by=first", "x.csv"});
  ASSERT_EQ(c.status, 0) << c.err;
  EXPECT_EQ(c.o.settings.load.separator, "::");
  EXPECT_TRUE(c.o.settings.color == color_mode::component);
  EXPECT_TRUE(c.o.settings.parentBy == parent_rule::first);
}

// A rule that leaves out ROOTS takes --root and --root-by, and one that leaves out PARENTS takes
// --parent-by. A rule that spells a part out overrides the option for that tree alone.
TEST(ParseOptions, TreeRulesTakeWhatTheyLeaveOutFromTheRootOptions) {
  // The fifth and sixth trees, "bfs:=a:b" and "bfs:=a_b", have different roots but come to the
  // same identifier, bfs_at_a_b_degree, once the colon has become an underscore. The later one
  // gets its place added and ends in _6.
  parsed p({"--root",   "x",      "--root-by",    "degree",    "--parent-by",
            "degree",   "--tree", "bfs:=a:first", "--tree",    "bfs",
            "--tree",   "max:w",  "--tree",       "bfs:first", "--tree",
            "bfs:=a:b", "--tree", "bfs:=a_b",     "--tree",    "bfs:=a:b:first",
            "f.csv"});
  ASSERT_EQ(p.status, 0) << p.err;
  const convert_settings& s = p.o.settings;
  // The first tree is the walk's.
  EXPECT_EQ(s.roots, (std::vector<string>{"a"}));
  // "bfs:=a:first" names a root and a parent rule but no root rule, so --root-by still gives
  // degree, while the parents are first in spite of --parent-by degree.
  EXPECT_TRUE(s.rootBy == root_rule::degree);
  EXPECT_TRUE(s.parentBy == parent_rule::first);
  // Fatal, because the loop below indexes seven trees.
  ASSERT_EQ(s.trees.size(), 7u);
  struct expected {
    tree_kind kind;
    std::vector<string> names;
    root_rule roots;
    parent_rule parents;
  };
  // In the fourth row "bfs:first" spells out a root rule, which drops the name x as well as
  // degree. In the fifth, b is no parent rule, so the colon belongs to the name and the root is
  // "a:b"; in the last, first is one, so it is split off and "a:b" is left.
  const expected want[] = {
      {tree_kind::bfs, {"a"}, root_rule::degree, parent_rule::first},
      {tree_kind::bfs, {"x"}, root_rule::degree, parent_rule::degree},
      {tree_kind::max, {"x"}, root_rule::degree, parent_rule::degree},
      {tree_kind::bfs, {}, root_rule::first, parent_rule::degree},
      {tree_kind::bfs, {"a:b"}, root_rule::degree, parent_rule::degree},
      {tree_kind::bfs, {"a_b"}, root_rule::degree, parent_rule::degree},
      {tree_kind::bfs, {"a:b"}, root_rule::degree, parent_rule::first},
  };
  for (size_t k = 0; k < 7; ++k) {
    SCOPED_TRACE(s.trees[k].given);
    EXPECT_TRUE(s.trees[k].kind == want[k].kind);
    EXPECT_EQ(s.trees[k].rootNames, want[k].names);
    EXPECT_TRUE(s.trees[k].rootBy == want[k].roots);
    // A max tree chooses its parents by the attribute, so the parents in its row are only a filler
    // and are not compared.
    if (s.trees[k].kind == tree_kind::bfs) {
      EXPECT_TRUE(s.trees[k].parentBy == want[k].parents);
    }
  }
  // For a max or min rule the text after the colon is the attribute's name, not a root.
  EXPECT_EQ(s.trees[2].attribute, "w");
  // Names as LibSea identifiers, a name that an earlier tree has made
  // unique by its place.
  EXPECT_EQ(
      tree_names(s.trees),
      (std::vector<string>{"sample_spanning_tree", "bfs_degree_degree", "max_w", "bfs_first_degree",
                           "bfs_at_a_b_degree", "bfs_at_a_b_degree_6", "bfs_at_a_b_first"}));
}

// A max or min first tree is grown from the walk's roots, which the root
// options give, and hangs the nodes from its own parents: the walk's are
// the cheapest. A page takes one as well as a graph file.
TEST(ParseOptions, AWeightedFirstTreeTakesTheRootOptionsForTheWalk) {
  parsed p({"--root", "x", "--root-by", "degree", "--parent-by", "degree", "--tree", "min:w",
            "--tree", "bfs", "--html", "f.csv"});
  ASSERT_EQ(p.status, 0) << p.err;
  const convert_settings& s = p.o.settings;
  EXPECT_TRUE(s.page);
  // min:w names no roots, so the walk keeps the x of --root.
  EXPECT_EQ(s.roots, (std::vector<string>{"x"}));
  EXPECT_TRUE(s.rootBy == root_rule::degree);
  // --parent-by degree does not reach the walk when the first tree is weighted, but it still
  // reaches the bfs tree after it, as the next check shows.
  EXPECT_TRUE(s.parentBy == parent_rule::first);
  EXPECT_TRUE(s.trees[1].parentBy == parent_rule::degree);
}

// Every numeric option reads decimal digits, leading zeros and all: a zero
// never makes a number octal, nor is refused.
TEST(ParseOptions, NumbersAreDecimalWithLeadingZerosIgnored) {
  // A source and destination of 0 stand for a command line without -f, as columns count from 1.
  // "010" must be read as 10, not as octal 8, and "08", which is no octal number at all, as 8. The
  // long column number is 2147483647, the highest allowed, behind zeros that must not count
  // towards its length.
  const struct {
    std::vector<string> args;
    int threads, source, destination;
  } cases[] = {
      {{"-j", "08"}, 8, 0, 0},
      {{"-j", "064"}, 64, 0, 0},
      {{"--threads=0000000000000000000000001"}, 1, 0, 0},
      {{"-j", "9", "-f", "01,002"}, 9, 1, 2},
      {{"-j", "010", "-f", "0000000000002147483647,010"}, 10, 2147483647, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<string> args = c.args;
    // Without an operand the parse would fail for want of an edge list before any number could be
    // checked.
    args.push_back("x.csv");
    parsed p(args);
    ASSERT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.o.settings.threads, c.threads);
    EXPECT_EQ(p.o.settings.load.sourceField, c.source);
    EXPECT_EQ(p.o.settings.load.destinationField, c.destination);
  }
}

// A comment prefix that begins with a blank is refused only where blanks
// before it are skipped (its usage error is in the table above); a blank
// after the first byte is no matter.
TEST(ParseOptions, ABlankCommentPrefixIsKeptWhereBlanksAreNotSkipped) {
  // The same prefix " #" is a usage error with -w, because the blank it begins with would already
  // have been skipped. Here it is kept whole, blank included.
  parsed plain({"-c", " #", "x.csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.o.settings.load.comment.list, (std::vector<string>{" #"}));
  parsed later({"-w", "-c", "# x", "x.csv"});
  ASSERT_EQ(later.status, 0) << later.err;
  EXPECT_EQ(later.o.settings.load.comment.list, (std::vector<string>{"# x"}));
}

// A limit that is not given stays at kAll, and the first row checks that for all four. --keep and
// --max-nodes count from 1, while --depth and --max-links may be 0.
TEST(ParseOptions, KeepOptionsTakeCountsInRange) {
  const int64_t all = keep_rules::kAll;
  // "largest" is another way to write 1. The row with --root a, a and b shows that roots are
  // counted by distinct name: two names fit into --keep 2, though --root is given three times.
  const struct {
    std::vector<string> args;
    int64_t components, depth, nodes, links;
  } kept[] = {
      {{"x.csv"}, all, all, all, all},
      {{"--keep", "largest", "x.csv"}, 1, all, all, all},
      {{"--keep=3", "--depth=0", "--max-nodes", "1", "--max-links=0", "x.csv"}, 3, 0, 1, 0},
      {{"--max-nodes=2147483647", "x.csv"}, all, all, 2147483647, all},
      {{"--keep=010", "--depth=000", "--max-nodes=0200", "--max-links=00", "x.csv"}, 10, 0, 200, 0},
      {{"--root", "a", "--root", "a", "--root", "b", "--keep", "2", "x.csv"}, 2, all, all, all},
      // a cut with several trees, whose further trees' named roots need
      // not be kept
      {{"--max-nodes", "9", "--tree", "bfs", "--tree", "bfs:degree", "x.csv"}, all, all, 9, all},
      {{"--keep", "1", "--tree", "bfs", "--tree", "bfs:=a", "--tree", "bfs:=b", "x.csv"},
       1,
       all,
       all,
       all},
  };
  for (const auto& c : kept) {
    parsed p(c.args);
    ASSERT_EQ(p.status, 0) << p.err;
    const keep_rules& k = p.o.settings.keep;
    EXPECT_EQ(k.components, c.components);
    EXPECT_EQ(k.depth, c.depth);
    EXPECT_EQ(k.nodes, c.nodes);
    EXPECT_EQ(k.links, c.links);
  }
  // 2147483648 is one past the upper limit, and 99999999999999999999 does not fit into 64 bits
  // either, so the range must hold however long the number is. The last row has valid values that
  // contradict each other: a and b need two components, and "largest", reported as 1, keeps one.
  const struct {
    std::vector<string> args;
    string message;
  } wrong[] = {
      {{"--keep", "0", "x.csv"}, "option '--keep' takes a number from 1 to 2147483647, not '0'"},
      {{"--keep=all", "x.csv"}, "option '--keep' takes a number from 1 to 2147483647, not 'all'"},
      {{"--keep=00", "x.csv"}, "option '--keep' takes a number from 1 to 2147483647, not '00'"},
      {{"--depth= 1", "x.csv"}, "option '--depth' takes a number from 0 to 2147483647, not ' 1'"},
      {{"--depth=-1", "x.csv"}, "option '--depth' takes a number from 0 to 2147483647, not '-1'"},
      {{"--max-nodes=", "x.csv"},
       "option '--max-nodes' takes a number from 1 to 2147483647, not ''"},
      {{"--max-nodes=2147483648", "x.csv"},
       "option '--max-nodes' takes a number from 1 to 2147483647, not '2147483648'"},
      {{"--max-links=99999999999999999999", "x.csv"},
       "option '--max-links' takes a number from 0 to 2147483647, not '99999999999999999999'"},
      {{"--max-links=1k", "x.csv"},
       "option '--max-links' takes a number from 0 to 2147483647, not '1k'"},
      {{"x.csv", "--depth"}, "option '--depth' needs an argument"},
      {{"--root", "a", "--root", "b", "--keep", "largest", "x.csv"},
       "--keep 1 keeps fewer components than the 2 --root names are in"},
  };
  for (const auto& c : wrong) {
    parsed p(c.args);
    EXPECT_EQ(p.status, 2);
    EXPECT_EQ(p.err, c.message);
  }
}

TEST(ParseOptions, DefaultsReadStandardInputWhenItIsNoTerminal) {
  // The second argument says that standard input is no terminal, so having no operands is not an
  // error: the input becomes "-", and stdinByDefault records that nobody named it.
  parsed p({}, false);
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.o.inputs, std::vector<string>{"-"});
  EXPECT_TRUE(p.o.stdinByDefault);
  EXPECT_EQ(p.o.settings.load.separator, ",");
  // Compared with a fresh call, not with a number, because the default depends on the CPUs this
  // process may use.
  EXPECT_EQ(p.o.settings.threads, default_threads());
}

TEST(ParseOptions, HelpAndVersionEndTheScan) {
  // What follows them is not looked at.
  parsed help({"-hq", "-x"});
  // The scan ends at the h: the q in the same word does not take effect, and the unknown -x, which
  // would otherwise give status 2, is not reached.
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.o.what == options::action::help);
  EXPECT_FALSE(help.o.quiet);
  // The next scan starts afresh, though this one stopped inside "-hq".
  parsed next({"-l", "in.csv"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(next.o.what == options::action::convert);
  EXPECT_TRUE(next.o.settings.labels);
  // This would be true if the scan had gone on with the q left over from "-hq".
  EXPECT_FALSE(next.o.quiet);
  parsed version({"--version", "--frobnicate"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.o.what == options::action::version);
}

}  // namespace
