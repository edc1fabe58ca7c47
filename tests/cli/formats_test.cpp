// Edge lists in the layouts people download or export, several inputs, and
// the warnings for inputs that gave no link, through the executable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compressor.h"
#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// Each row is fed to the tool twice over, once as it stands and once in each compressed form, so
// text has to give its links under args alone, and plain has to give the same links, in the same
// order, under the default rules.
struct format_case {
  const char* what;
  std::vector<string> args;  // the options that read this layout
  string text;
  string plain;  // the same links as plain a,b lines
};

// Several rows fail if one option is ignored. The "# FromNodeId" line holds a tab and "#
// source:topology|BGP" holds a bar, so without -c they have two columns like a link. In the -w
// row, "2  3 1" and "4\t1 3" mix double blanks and tabs, yet have to read as 2,3 and 4,1, so a run
// of blanks counts as one separator. The tab is passed as a backslash and a t, which the tool
// itself has to turn into a tab.
const format_case kFormats[] = {
    {"tab-separated with # comments",
     {"-d", "\\t", "-c", "#"},
     "# Directed graph: mail.txt\n# Nodes: 5 Edges: 3\n# FromNodeId\tToNodeId\n"
     "0\t1\n1\t2\n3\t4\n",
     "0,1\n1,2\n3,4\n"},
    {"% comments, space-separated columns with a weight and a timestamp",
     {"-w", "-c", "%"},
     "% sym positive\n% 3 4 4\n1 2 1 1040000000\n2  3 1 1040000100\n4\t1 3 1040000200\n",
     "1,2\n2,3\n4,1\n"},
    {"|-separated, four columns, # comments",
     {"-d", "|", "-f", "1,2", "-c", "#"},
     "# source:topology|BGP\n# format:provider|customer|-1|source\n"
     "1|11537|-1|bgp\n1|3356|0|mlp\n3356|11537|0|bgp\n",
     "1,11537\n1,3356\n3356,11537\n"},
    {"comma-separated with a header line",
     {"--header"},
     "source,target\nalice,bob\nbob,carol\ndave,erin\n",
     "alice,bob\nbob,carol\ndave,erin\n"},
    {"CRLF line ends", {}, "a,b\r\nb,c\r\nd,e\r\n", "a,b\nb,c\nd,e\n"},
    {"a spreadsheet export: byte-order mark, header, weights, CRLF",
     {"--header", "-f", "1,2"},
     "\xEF\xBB\xBFsource,target,weight\r\nalice,bob,3\r\nbob,carol,1\r\n",
     "alice,bob\nbob,carol\n"},
};

// Runs the layout's options on bytes, as FILE and on standard input, and
// compares the graph file, names included, with the plain form's.
void check_format(const format_case& c, const string& bytes) {
  // With labels on, the comparison covers the names too. Without them, a stray carriage return or
  // byte-order mark left in a name could go unseen, as the tree would keep its shape.
  oracle_settings labels;
  labels.labels = true;
  const string expected = oracle_convert(c.plain, labels);
  temp_file f(bytes);
  for (bool fromFile : {true, false}) {
    SCOPED_TRACE(string(c.what) + (fromFile ? ", as FILE" : ", on standard input"));
    tool_setup setup(c.args);
    setup.args.push_back("--labels");
    // The "-" names standard input explicitly, so both runs have an input argument and can share
    // one expected output and an empty standard error.
    setup.args.push_back(fromFile ? f.path() : "-");
    if (!fromFile) setup.input = bytes;
    tool_run r = run_tool(setup);
    EXPECT_EQ(r.status, 0);
    // Skipped comments and headers draw no warning here, because each layout also gives links.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
  }
}

TEST(Formats, EachLayoutGivesTheGraphOfItsPlainForm) {
  for (const format_case& c : kFormats) check_format(c, c.text);
}

TEST(Formats, EachLayoutCompressedInEveryFormat) {
  const struct {
    compression format;
    const char* name;
  } kCompressions[] = {{compression::gzip, "gzip"},
                       {compression::zstd, "zstd"},
                       {compression::xz, "xz"},
                       {compression::bzip2, "bzip2"}};
  for (const auto& z : kCompressions) {
    SCOPED_TRACE(z.name);
    // The arguments stay those of the plain layout: nothing tells the tool which compression it
    // gets, so it has to find that out from the bytes.
    for (const format_case& c : kFormats) check_format(c, compress(z.format, c.text));
  }
}

TEST(Inputs, TheHeaderOfEveryFileIsSkipped) {
  // The second file starts with a comment, so its header is the first line left after comments,
  // not line one of the file.
  temp_file first("from,to\na,b\n"), second("# exported\nfrom,to\nb,c\n");
  tool_run r = run_tool(tool_setup({"--header", "-c", "#", first.path(), second.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert("a,b\nb,c\n"));

  // Joined into one stream, only the first header is one.
  tool_setup joined({"--header", "-c", "#"});
  // In the joined stream "from,to" comes up again after a,b and is then an ordinary link, while "#
  // exported" is still dropped as a comment.
  joined.input = read_file(first.path()) + read_file(second.path());
  r = run_tool(joined);
  EXPECT_EQ(r.out, oracle_convert("a,b\nfrom,to\nb,c\n"));
}

TEST(Inputs, AReadErrorInTheSecondFileWritesNothing) {
  temp_file first("a,b\n");
  temp_dir d;
  // The first file has already given a link when the directory fails to read, so the empty output
  // shows that nothing is written until the inputs are read.
  tool_run r = run_tool(tool_setup({first.path(), d.path()}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read '" + d.path() + "': Is a directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(Inputs, ThousandsOfFilesUnderALowOpenFileLimit) {
  // Each FILE is opened at its turn: 2,000 of them, every tenth compressed
  // and standard input among them, under a limit of 32 descriptors.
  const compression formats[] = {compression::gzip, compression::zstd, compression::xz,
                                 compression::bzip2};
  temp_dir d;
  std::vector<string> paths;
  string all;
  const string fromStdin = "s,t\nt,f0\n";
  for (int i = 0; i < 2000; ++i) {
    // Standard input takes slot 1000, ahead of f1000, and its text joins all at the same point,
    // since the order of links decides the expected graph. From here on, file i sits at index i +
    // 1.
    if (i == 1000) {
      paths.push_back("-");
      all += fromStdin;
    }
    string text = "f" + std::to_string(i) + ",f" + std::to_string(i / 3) + "\n";
    all += text;
    string path = d.path() + "/f" + std::to_string(i);
    // The format changes with each compressed file: i = 0 is gzip, 10 zstd, 20 xz, 30 bzip2, and
    // 40 gzip again.
    write_file(path, i % 10 == 0 ? compress(formats[i / 10 % 4], text) : text);
    paths.push_back(path);
  }
  tool_setup setup(paths);
  setup.input = fromStdin;
  // A run that kept earlier files open, or opened them all at the start, would run out of
  // descriptors long before the last one.
  setup.openFileLimit = 32;
  tool_run r = run_tool(setup);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, oracle_convert(all));

  // A FILE that cannot be opened still fails the run before anything is
  // written, also when it comes late.
  setup.args[1500] = d.path() + "/missing";
  // Index 1500 held f1499, so 1,500 good inputs, standard input among them, come before the
  // missing one.
  r = run_tool(setup);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read '" + d.path() + "/missing': No such file or directory\n");
  EXPECT_EQ(r.out, "");
}

TEST(Warnings, AnInputThatGaveNoLinkIsNamedWithTheCause) {
  // Blank lines add to the total without counting as a second cause: "#a,b", a blank and "%c,d"
  // still make "holds only comments; 3 lines". Only mixed causes are itemised, and the items add
  // up to the total: in the last row 1 without a separator, 2 short of columns, 1 header and 2
  // blank make 6.
  const struct {
    const char* what;
    std::vector<string> args;
    string good;           // a link x,y in these rules, in the file before
    string text, warning;  // the warning follows "no line of 'FILE' " or "'FILE' "
  } cases[] = {
      {"wrong separator",
       {},
       "x,y",
       "a;b\nb;c\n",
       "has the separator ','; 2 lines skipped (see --separator)"},
      {"a tab shown as \\t",
       {"-d", "\\t"},
       "x\ty",
       "a,b\n",
       "has the separator '\\t'; 1 line skipped (see --separator)"},
      {"the separator first",
       {"-d", "::"},
       "x::y",
       "::a\n\n",
       "has a name before the separator '::'; 2 lines skipped (see --separator)"},
      {"too few columns",
       {"-f", "1,3"},
       "x,,y",
       "a,b\na,b\n",
       "has a name in columns 1 and 3; 2 lines skipped (see --fields)"},
      {"one column each",
       {"-w", "-f", "1,3"},
       "x 0 y",
       "a\n b \n",
       "has a name in columns 1 and 3; 2 lines skipped (see --fields)"},
      {"only comments",
       {"-c", "#", "-c", "%"},
       "x,y",
       "#a,b\n\n%c,d\n",
       "holds only comments; 3 lines skipped (see --comment)"},
      {"only a header",
       {"--header", "-c", "#"},
       "from,to\nx,y",
       "# x\nsource,target\n",
       "holds only a header; 2 lines skipped (see --header)"},
      {"only blank lines", {}, "x,y", " \t\n\n\t\r\n", "holds only blank lines; 3 lines skipped"},
      {"one column each, without --fields",
       {"-w"},
       "x y",
       "a\n b \n",
       "has a name in columns 1 and 2; 2 lines skipped (see --whitespace)"},
      // skipped for two reasons or more: each counted
      {"no separator, and no name before it",
       {"-c", "#"},
       "x,y",
       "a;b\n,b\n\n#c\nc;d\n",
       "gave a link; 5 lines skipped: 2 without the separator ',', 1 without a name before it, 1 "
       "comment, 1 blank (see --separator)"},
      {"no separator, and too few columns",
       {"-f", "1,3", "--header"},
       "h\nx,,y",
       "h\na;b\n,,c\nd,\n\n\n",
       "gave a link; 6 lines skipped: 1 without the separator ',', 2 without a name in columns 1 "
       "and 3, 1 header, 2 blank (see --separator and --fields)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Most good texts stand without a final line feed, so the tool must end a line at the end of
    // each file; run together, x,y and a;b would become "x,ya;b".
    temp_file empty(""), good(c.good), f(c.text);
    tool_setup setup(c.args);
    // The good file gives the graph a link, which keeps the no-links warning away, and the empty
    // file must add no line of its own. The warning about f is expected even with -q.
    setup.args.insert(setup.args.end(), {"-q", good.path(), f.path(), empty.path()});
    tool_run r = run_tool(setup);
    EXPECT_EQ(r.status, 0);
    string name = "'" + f.path() + "'";
    // Searching back from position 0 tests whether the text starts with "holds"; those messages
    // have the file as their subject, the others "no line of" it.
    string prefix = c.warning.rfind("holds", 0) == 0 ? name + " " : "no line of " + name + " ";
    EXPECT_EQ(r.err, "spantree: warning: " + prefix + c.warning + "\n");
    EXPECT_EQ(r.out, oracle_convert("x,y\n"));
  }
}

TEST(Warnings, StandardInputReadWithoutFile) {
  tool_run r = run_tool(tool_setup());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "spantree: warning: standard input is empty (no FILE was given)\n" +
                       string(kNoLinksWarning));
  EXPECT_EQ(r.out, oracle_convert(""));

  // Here the input has a line, so the cause is the separator rather than emptiness, and standard
  // input is named without quotes.
  tool_setup wrong;
  wrong.input = "a b\n";
  r = run_tool(wrong);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "spantree: warning: no line of standard input has the separator ','; 1 line skipped "
            "(see --separator)\n" +
                string(kNoLinksWarning));

  // Named on purpose, an empty input is no mistake; only its graph is one
  // that Walrus cannot draw.
  r = run_tool(tool_setup({"-"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNoLinksWarning);
}

TEST(Warnings, AGraphWithoutLinksGetsOneLineAfterThoseOfTheInputs) {
  temp_file empty(""), comments("#a,b\n"), selfLoop("a,a\n");
  temp_dir d;
  // The second row writes this file and the check after the loop reads it, so the loop has to run
  // first and d has to live until then.
  const string out = d.path() + "/g.graph";
  // Only -c makes this input linkless: "#a,b" has a separator and two names. The row that names
  // the file twice expects this line twice, with nothing for the empty file between.
  const string comment = "spantree: warning: '" + comments.path() +
                         "' holds only comments; 1 line skipped (see --comment)\n";
  const string walrus = kNoLinksWarning;
  const struct {
    const char* what;
    std::vector<string> args;
    string err;
    string graph;  // the graph file, on standard output or in out; empty for none
  } cases[] = {
      {"an empty FILE", {empty.path()}, walrus, oracle_convert("")},
      {"an empty FILE, written with --output", {"-o", out, empty.path()}, walrus, ""},
      {"inputs without a link, each named first",
       {"-c", "#", comments.path(), empty.path(), comments.path()},
       comment + comment + walrus,
       oracle_convert("")},
      {"with names and colours", {"-l", "--color=depth", empty.path()}, walrus, ""},
      {"one self-loop is a link", {selfLoop.path()}, "", oracle_convert("a,a\n")},
      {"the page draws the root alone", {"--html", empty.path()}, "", ""},
      {"the report writes no graph file", {"--report", empty.path()}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool_run r = run_tool(tool_setup(c.args));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    // An empty graph means standard output is not compared, not that it must be empty; those rows
    // check the status and the messages alone.
    if (!c.graph.empty()) {
      EXPECT_EQ(r.out, c.graph);
    }
  }
  // Written to a file, the graph is the same bytes as on standard output.
  EXPECT_EQ(read_file(out), oracle_convert(""));
}

}  // namespace
