// The command-line options, through the built executable. The usage errors
// themselves are tested on parse_options in tests/app/options_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// Two components: the triangle a, b, c, whose last link closes a cycle, and the pair d, e. The
// report tests spell out node numbers and link counts taken from this text, so a change here
// changes them too.
const string kExample = "a,b\nb,c\nd,e\nc,a\n";

// Gives the expected graph file for a separator other than the default, with the oracle's other
// settings left alone.
string oracle_with(const string& text, const string& separator) {
  oracle_settings settings;
  settings.separator = separator;
  return oracle_convert(text, settings);
}

TEST(Options, AUsageErrorIsNamedWithThePointerToHelpAndStatus2) {
  // With no FILE and standard input on a terminal: main hands parse_options
  // whether it is one.
  tool_setup setup;
  // The terminal makes the difference: the same empty argument list with piped input is a valid
  // run, as StandardInputAndOperands shows.
  setup.stdinTerminal = true;
  tool_run r = run_tool(setup);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "spantree: missing edge list\nTry 'spantree --help'.\n");
  EXPECT_EQ(r.out, "");
}

TEST(Options, HelpAndVersion) {
  tool_run help = run_tool(tool_setup({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Searching backwards from position 0 can match at the very start alone, so this tests that the
  // help begins with the usage line.
  EXPECT_EQ(help.out.rfind("usage: spantree [OPTIONS] [FILE...]\n", 0), 0u);
  for (const char* option : {"--output",     "--separator",
                             "--fields",     "--whitespace",
                             "--header",     "--comment",
                             "--labels",     "--report",
                             "--stats",      "--quiet",
                             "--help",       "--version",
                             "--color=MODE", "Edge lists as you find them",
                             "Exit status",  "Walrus",
                             "RGB",          "Node Label -> name",
                             "spantree(1)",  "Rendering -> Start",
                             "--threads",    "--html",
                             "--title TEXT"}) {
    EXPECT_NE(help.out.find(option), string::npos) << option;
  }
  EXPECT_EQ(run_tool(tool_setup({"-h"})).out, help.out);

  tool_run version = run_tool(tool_setup({"-V"}));
  EXPECT_EQ(version.status, 0);
  // The macro has to be a quoted string literal, since it is joined to its neighbours by literal
  // concatenation.
  EXPECT_EQ(version.out, "spantree " SPANTREE_VERSION "\n");
}

TEST(Options, StandardInputAndOperands) {
  tool_setup fromStdin({"-"});
  fromStdin.input = kExample;
  tool_run r = run_tool(fromStdin);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert(kExample));

  tool_setup closed({"-"});
  // With no descriptor 0 open the read itself fails, which is an input error with status 1, not a
  // usage error with status 2.
  closed.closeStdin = true;
  r = run_tool(closed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read standard input: Bad file descriptor\n");
  EXPECT_EQ(r.out, "");

  tool_setup implicit;
  implicit.input = kExample;
  r = run_tool(implicit);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert(kExample));

  // Every operand is read, in turn, standard input among them.
  temp_file first("a,b\nb,c"), second("d,e\n");
  // The first file ends without a line feed, so its last line must be ended at the file boundary;
  // run together with standard input it would read "b,cc,a". The expected text also fixes the
  // order of the operands.
  tool_setup several({first.path(), "-", second.path()});
  several.input = "c,a\n";
  r = run_tool(several);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert("a,b\nb,c\nc,a\nd,e\n"));

  // The first operand is readable, yet nothing of it may reach standard output once a later one
  // fails.
  r = run_tool(tool_setup({first.path(), "missing.csv"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read 'missing.csv': No such file or directory\n");
  EXPECT_EQ(r.out, "");

  // After "--" the argument -l is a file name and no longer the short form of --labels.
  r = run_tool(tool_setup({"--", "-l"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read '-l': No such file or directory\n");
}

TEST(Options, SeparatorAndCommentPrefix) {
  const string tsv = "# exported\na\tb\nb\tc\tx\n#c\td\n";
  temp_file f(tsv);
  // The tool receives a backslash and a t here, two characters, and has to turn them into a tab
  // itself. The line "#c\td" holds a separator but must still go as a comment, so the oracle is
  // given the text without both comment lines.
  tool_run r = run_tool(tool_setup({"-d", "\\t", "-c", "#", f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_with("a\tb\nb\tc\tx\n", "\t"));

  const string colons = "a::b::c\nb::x\n::y\n";
  temp_file g(colons);
  r = run_tool(tool_setup({"--separator=::", g.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_with(colons, "::"));
}

TEST(Options, LabelsCarryEscapedNames) {
  // The length is given because the text holds zero bytes, at the first of which a plain literal
  // would end. It covers four lines of 8, 9, 7 and 9 bytes.
  const string text = string("a\"q,b\\s\nt\tab,c\rr\nz\0z,\xc3\xbc\nz\0z,\x01\x02\f\b\n", 33);
  temp_file f(text);
  tool_run r = run_tool(tool_setup({"--labels", f.path()}));
  EXPECT_EQ(r.status, 0);
  // The count is of names, not of bytes or lines: z\0z stands on two lines but counts once, and
  // the name of bytes 1, 2, \f and \b is the second.
  EXPECT_EQ(r.err, "spantree: warning: 2 names contain bytes 0x00-0x02, written as '?'\n");
  string expected = oracle_convert(text);
  // The oracle's file has no labels, so the expected one is made by splicing a $name attribute in
  // after the last attribute. This text marks the end of that list.
  const string line35 = "\t\t\t@pathValues=;\n\t\t}\n\t];\n\t@qualifiers";
  // The check has to stop the test here, since replace throws when handed the npos of a failed
  // search.
  ASSERT_NE(expected.find(line35), string::npos);
  expected.replace(
      expected.find(line35), line35.size(),
      "\t\t\t@pathValues=;\n\t\t},\n\t\t{\n\t\t\t@name=$name;\n\t\t\t@type=string;\n"
      "\t\t\t@default=;\n\t\t\t@nodeValues=[\n"
      "\t\t\t\t{ @id=1; @value=\"a\\\"q\"; },\n"
      "\t\t\t\t{ @id=2; @value=\"b\\\\s\"; },\n"
      "\t\t\t\t{ @id=3; @value=\"t\\tab\"; },\n"
      "\t\t\t\t{ @id=4; @value=\"c\\rr\"; },\n"
      "\t\t\t\t{ @id=5; @value=\"z?z\"; },\n"
      "\t\t\t\t{ @id=6; @value=\"\xc3\xbc\"; },\n"
      "\t\t\t\t{ @id=7; @value=\"??\\f\\b\"; }\n"
      "\t\t\t];\n\t\t\t@linkValues=;\n\t\t\t@pathValues=;\n\t\t}\n\t];\n\t@qualifiers");
  EXPECT_EQ(r.out, expected);
}

TEST(Options, LabelsOfTheEmptyGraph) {
  temp_file f("");
  tool_run r = run_tool(tool_setup({"-l", f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNoLinksWarning);
  // Without nodes the $name attribute is still written, with an empty list of values.
  EXPECT_NE(r.out.find("\t\t},\n\t\t{\n\t\t\t@name=$name;\n\t\t\t@type=string;\n\t\t\t@default=;\n"
                       "\t\t\t@nodeValues=[\n\t\t\t];\n\t\t\t@linkValues=;\n"),
            string::npos);
}

TEST(Options, ReportListsEveryComponentTree) {
  temp_file f(kExample);
  // Without labels the nodes are numbered from 0 again in each component. All links of a component
  // are listed, the one closing the triangle included, so 3 of the 4 links go to the first and 1
  // remains.
  const string expected =
      "0 : 1\n0 : 2\n1 : 2\nLinks in Tree: 3\nNodes in Tree: 3\nLinks remaining overall 1\n"
      "0 : 1\nLinks in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 0\n";
  tool_run r = run_tool(tool_setup({"-r", f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);

  temp_file empty("");
  r = run_tool(tool_setup({"--report", empty.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
}

TEST(Options, EveryThreadCountWritesTheSameBytes) {
  // Enough links for every phase to split its work, as a graph file, with
  // labels and as a report. That the bytes are right the differential test
  // shows; here the option reaches every phase.
  string text;
  // The largest product is 29999 * 7919 = 237562081, which fits an int. The differing moduli
  // spread the links over 6007 names with n and 4099 with m.
  for (int i = 0; i < 30000; ++i)
    text += "n" + std::to_string(i * 7919 % 6007) + ",m" + std::to_string(i % 4099) + "\n";
  temp_file f(text);
  for (const char* flag : {"-q", "-l", "-r"}) {
    SCOPED_TRACE(flag);
    tool_run one = run_tool(tool_setup({"-j1", flag, f.path()}));
    ASSERT_EQ(one.status, 0);
    // Output longer than the input rules out comparing runs that are all empty.
    ASSERT_GT(one.out.size(), text.size());
    // The last entry gives no thread count, so the tool's own default is compared as well.
    for (const char* threads : {"--threads=2", "-j64", "-q"}) {
      tool_run r = run_tool(tool_setup({threads, flag, f.path()}));
      EXPECT_EQ(r.status, 0) << threads;
      EXPECT_EQ(r.err, "") << threads;
      EXPECT_TRUE(r.out == one.out) << threads;
    }
  }
}

TEST(Options, ReportWithLabelsNamesTheNodesAndPlacesEachComponent) {
  // n\0l is printed by two links but is one name.
  temp_file f(kExample + string("q\"x,b\\s\nt\tu,n\0l\nn\0l,t\tu\n", 23));
  tool_run r = run_tool(tool_setup({"--report", "-l", f.path()}));
  EXPECT_EQ(r.status, 0);
  // The 7 links are counted down over the components: 7 - 3 = 4, then 3, 2 and 0. A link is
  // printed from the tree's side, not as it was written, so the input's n\0l to t\tu appears as a
  // second link from t\tu.
  EXPECT_EQ(r.out,
            "Component 1: nodes 1 to 3 of the graph file\n"
            "\"a\" : \"b\"\n\"a\" : \"c\"\n\"b\" : \"c\"\n"
            "Links in Tree: 3\nNodes in Tree: 3\nLinks remaining overall 4\n"
            "Component 2: nodes 4 to 5 of the graph file\n"
            "\"d\" : \"e\"\n"
            "Links in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 3\n"
            "Component 3: nodes 6 to 7 of the graph file\n"
            "\"q\\\"x\" : \"b\\\\s\"\n"
            "Links in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 2\n"
            "Component 4: nodes 8 to 9 of the graph file\n"
            "\"t\\tu\" : \"n?l\"\n"
            "\"t\\tu\" : \"n?l\"\n"
            "Links in Tree: 2\nNodes in Tree: 2\nLinks remaining overall 0\n");
  EXPECT_EQ(r.err, "spantree: warning: 1 name contains bytes 0x00-0x02, written as '?'\n");
  // the numbers are those of the graph file
  tool_run graph = run_tool(tool_setup({f.path()}));
  // Nine names make ten nodes, as node 0 is an extra one above the components. Its link to node 8
  // agrees with the report, where component 4 starts at node 8.
  EXPECT_NE(graph.out.find("@numNodes=10;"), string::npos);
  EXPECT_NE(graph.out.find("{ @source=0; @destination=8; }"), string::npos);
}

TEST(Options, HtmlWritesThePageWithNamesWhateverLabelsSays) {
  temp_file f(kExample);
  temp_dir dir;
  const string path = dir.path() + "/graph.html";
  tool_run toFile = run_tool(tool_setup({"--html", "-o", path, f.path()}));
  EXPECT_EQ(toFile.status, 0);
  EXPECT_EQ(toFile.err, "");
  EXPECT_EQ(toFile.out, "");
  tool_run labelled = run_tool(tool_setup({"--labels", "--html", f.path()}));
  EXPECT_EQ(labelled.status, 0);
  // The page made without --labels is the reference, so the option must neither add to the page
  // nor turn the output into a graph file.
  EXPECT_EQ(labelled.out, read_file(path));
  EXPECT_EQ(labelled.out.rfind("<!DOCTYPE html>\n", 0), 0u);
}

TEST(Options, TitleNamesTheGraphFileOnlyWhenGiven) {
  temp_file f(kExample);
  tool_run plain = run_tool(tool_setup({f.path()}));
  ASSERT_EQ(plain.status, 0);
  const string kEmptyName = "\t@name=;\n";
  // The position found is used by replace below, which would throw on npos.
  ASSERT_NE(plain.out.find(kEmptyName), string::npos);
  // the title quoted and escaped as a string value; nothing else changes
  tool_run titled = run_tool(tool_setup({"--title", "my \"deps\"\tx", f.path()}));
  ASSERT_EQ(titled.status, 0);
  string expected = plain.out;
  expected.replace(expected.find(kEmptyName), kEmptyName.size(),
                   "\t@name=\"my \\\"deps\\\"\\tx\";\n");
  EXPECT_EQ(titled.out, expected);
  // An empty title is a usage error and not a way to ask for the unnamed graph.
  tool_run empty = run_tool(tool_setup({"--title", "", f.path()}));
  EXPECT_EQ(empty.status, 2);
  EXPECT_EQ(empty.err, "spantree: the title must not be empty\nTry 'spantree --help'.\n");
  EXPECT_EQ(empty.out, "");
}

TEST(Options, HtmlRefusesToWriteThePageToATerminal) {
  temp_file f(kExample);
  temp_dir dir;
  const string path = dir.path() + "/graph.html";
  const struct {
    std::vector<string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"--html", f.path()},
       2,
       "spantree: --html does not write the page to a terminal: give -o FILE or redirect standard "
       "output\nTry 'spantree --help'.\n"},
      {{"--html", "-o", "-", "-s", f.path()},
       2,
       "spantree: --html does not write the page to a terminal: give -o FILE or redirect standard "
       "output\nTry 'spantree --help'.\n"},
      {{"--html", "-o", path, f.path()}, 0, ""},
      {{f.path()}, 0, ""},
  };
  for (const auto& c : cases) {
    string what;
    for (const string& arg : c.args) what += arg + " ";
    SCOPED_TRACE(what);
    tool_setup setup(c.args);
    // Standard output is a terminal for all rows, so "-o -" is refused like a missing -o, while -o
    // with a path passes.
    setup.out = stdout_to::terminal;
    tool_run r = run_tool(setup);
    EXPECT_EQ(r.status, c.status);
    // The first argument tells the rows apart, so a row that asks for the page has to begin with
    // --html.
    EXPECT_EQ(r.err, c.err);
    // The graph file reaches the terminal; the page goes to its file only.
    const bool graphFile = c.args[0] != "--html";
    EXPECT_EQ(r.out.find("@numNodes=") != string::npos, graphFile) << r.out.substr(0, 200);
    if (!graphFile) {
      EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 200);
    }
  }
  // The page is the sole entry, so the run that wrote it left no temporary file beside it.
  EXPECT_EQ(dir.entries(), std::vector<string>{"graph.html"});
  EXPECT_EQ(read_file(path).rfind("<!DOCTYPE html>\n", 0), 0u);
}

TEST(Options, StatsSummariseTheRun) {
  temp_file f("a,b\nb,c\nd,e\nc,a\n#x\nnoise\nf,f\nb,a");
  tool_run r = run_tool(tool_setup({"-s", "-c", "#", f.path()}));
  EXPECT_EQ(r.status, 0);
  // The links are a,b, b,c, d,e, c,a, f,f and the repeat b,a; "noise" has no separator and "#x" is
  // a comment. Six names in three components give 6 - 3 = 3 tree links, and the other 3 are b,c,
  // f,f and b,a. Depths are 0, 1, 1 for a, b, c, 0, 1 for d, e and 0 for f, hence a mean of 3 / 6
  // = 0.50.
  const string fixed =
      "spantree: lines: 8\n"
      "spantree: links: 6\n"
      "spantree: lines skipped: 1\n"
      "spantree: comment lines skipped: 1\n"
      "spantree: distinct names: 6\n"
      "spantree: components: 3\n"
      "spantree: largest component: 3 nodes, 4 links\n"
      "spantree: tree links: 3\n"
      "spantree: non-tree links: 3\n"
      "spantree: deepest tree depth: 1\n"
      "spantree: mean tree depth: 0.50\n"
      "spantree: self-loops: 1\n"
      "spantree: wall time: ";
  ASSERT_EQ(r.err.substr(0, fixed.size()), fixed);
  string seconds = r.err.substr(fixed.size());
  // The time varies, so its form alone is checked: digits, a point, three decimals and " s", as in
  // "0.012 s". This bound keeps size() - 7 from wrapping around below zero.
  ASSERT_GE(seconds.size(), 7u) << seconds;
  EXPECT_EQ(seconds.substr(seconds.size() - 3), " s\n");
  EXPECT_EQ(seconds[seconds.size() - 7], '.');
  // The first character that is neither a digit nor a point must be the space before the unit,
  // which rules out a sign or an exponent.
  EXPECT_EQ(seconds.find_first_not_of("0123456789."), seconds.size() - 3);
}

}  // namespace
