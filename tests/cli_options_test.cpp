// The command-line options, through the built executable.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

// There are two components: the triangle a, b, c and the single link d to e. The closing link c,a
// comes after d,e, so the links of the first component are not in a row, and that link is the one
// that stays outside the tree.
const string kExample = "a,b\nb,c\nd,e\nc,a\n";

// Goes through the oracle's steps by hand to pass a separator. No comment prefix is passed, so a
// caller testing -c must leave the comment lines out of the text itself.
string oracle_with(const string& text, const string& separator) {
  return oracle_graph_file(oracle_merge(oracle_components(oracle_load(text, separator))));
}

// Wrong usage ends with status 2 and a pointer to the help, unlike the failures at run time below,
// which end with status 1 and the message alone.
TEST(Options, UsageErrorsNameTheProblemAndPointToHelp) {
  temp_file f(kExample);
  // In '-lx' the known l is followed by an unknown letter, and the message must name '-x' and not
  // the whole argument. The cases with -o and --output put the option last, so that nothing is
  // left to be its argument.
  const struct {
    std::vector<string> args;
    string message;
  } cases[] = {
      {{}, "missing edge list"},
      {{"-q"}, "missing edge list"},
      {{"-x", f.path()}, "unknown option '-x'"},
      {{"-lx", f.path()}, "unknown option '-x'"},
      {{"--frobnicate", f.path()}, "unknown option '--frobnicate'"},
      {{f.path(), "-o"}, "option '-o' needs an argument"},
      {{f.path(), "--output"}, "option '--output' needs an argument"},
      {{"--labels=yes", f.path()}, "option '--labels' takes no argument"},
      {{"-d", "", f.path()}, "the separator must not be empty"},
      {{"--comment=", f.path()}, "the comment prefix must not be empty"},
      {{"--html", "-r", f.path()}, "--html and --report cannot be used together"},
      {{"--html=yes", f.path()}, "option '--html' takes no argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    tool_run r = run_tool(tool_setup(c.args));
    EXPECT_EQ(r.status, 2);
    // The whole of standard error is compared, so a second message would fail the case too.
    EXPECT_EQ(r.err, "spantree: " + c.message + "\nTry 'spantree --help'.\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(Options, HelpAndVersion) {
  tool_run help = run_tool(tool_setup({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(help.out.rfind("usage: spantree [OPTIONS] FILE\n", 0), 0u);
  for (const char* option :
       {"--output", "--separator", "--comment", "--labels", "--report", "--html", "--stats",
        "--quiet", "--help", "--version", "Exit status"}) {
    EXPECT_NE(help.out.find(option), string::npos) << option;
  }
  EXPECT_EQ(run_tool(tool_setup({"-h"})).out, help.out);

  tool_run version = run_tool(tool_setup({"-V"}));
  EXPECT_EQ(version.status, 0);
  // SPANTREE_VERSION is a macro holding a string literal, which the compiler joins to its
  // neighbours.
  EXPECT_EQ(version.out, "spantree " SPANTREE_VERSION "\n");
}

TEST(Options, StandardInputAndOperands) {
  tool_setup fromStdin({"-"});
  fromStdin.input = kExample;
  tool_run r = run_tool(fromStdin);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert(kExample));

  tool_setup closed({"-"});
  // With descriptor 0 closed the read fails with EBADF, and the message must speak of standard
  // input and not of a file called '-'.
  closed.closeStdin = true;
  r = run_tool(closed);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read standard input: Bad file descriptor\n");
  EXPECT_EQ(r.out, "");

  temp_file f(kExample);
  // Only the first operand is read; further ones are passed over without an error.
  r = run_tool(tool_setup({f.path(), "ignored", "operands"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert(kExample));

  // After '--' an argument is an operand even if it starts with a dash. The failure to open '-l'
  // shows that it was taken as a file name, which needs a working directory without such a file.
  r = run_tool(tool_setup({"--", "-l"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read '-l': No such file or directory\n");
}

TEST(Options, SeparatorAndCommentPrefix) {
  const string tsv = "# exported\na\tb\nb\tc\tx\n#c\td\n";
  temp_file f(tsv);
  // The argument is the two characters backslash and t, which the tool itself must turn into a
  // tab.
  tool_run r = run_tool(tool_setup({"-d", "\\t", "-c", "#", f.path()}));
  EXPECT_EQ(r.status, 0);
  // The oracle gets the input without its two comment lines. The line with a second tab stays in,
  // so both sides must agree on where its names end.
  EXPECT_EQ(r.out, oracle_with("a\tb\nb\tc\tx\n", "\t"));

  // Covers a separator of two bytes, a line that holds it twice and a line with nothing before it.
  const string colons = "a::b::c\nb::x\n::y\n";
  temp_file g(colons);
  r = run_tool(tool_setup({"--separator=::", g.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_with(colons, "::"));
}

TEST(Options, LabelsCarryEscapedNames) {
  // The length is given because the text holds zero bytes, at which a plain literal would end. The
  // four lines take 8 + 9 + 7 + 9 = 33 bytes, so a change to the text must change the number.
  const string text = string("a\"q,b\\s\nt\tab,c\rr\nz\0z,\xc3\xbc\nz\0z,\x01\x02\f\b\n", 33);
  temp_file f(text);
  tool_run r = run_tool(tool_setup({"--labels", f.path()}));
  EXPECT_EQ(r.status, 0);
  // Names are counted, not bytes or mentions: the name with the zero byte stands on two lines but
  // counts once, and the one with 0x01 and 0x02 counts once as well, which makes 2.
  EXPECT_EQ(r.err, "spantree: 2 names contain bytes 0x00-0x02, written as '?'\n");
  // The expected file is the oracle's, which has no labels, with one more attribute put in at the
  // end of the attribute list. So the test also shows that --labels changes nothing else.
  string expected = oracle_convert(text);
  const string line35 = "\t\t\t@pathValues=;\n\t\t}\n\t];\n\t@qualifiers";
  // Stops here if the place is not found, since replace would throw on npos.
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

// Without names the label attribute is still written, with an empty list of values.
TEST(Options, LabelsOfTheEmptyGraph) {
  temp_file f("");
  tool_run r = run_tool(tool_setup({"-l", f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\t\t},\n\t\t{\n\t\t\t@name=$name;\n\t\t\t@type=string;\n\t\t\t@default=;\n"
                       "\t\t\t@nodeValues=[\n\t\t\t];\n\t\t\t@linkValues=;\n"),
            string::npos);
}

TEST(Options, ReportListsEveryComponentTree) {
  temp_file f(kExample);
  // Node numbers start again at 0 in each component. The last line of a component counts down from
  // the links of the whole input: 4 - 3 = 1, then 1 - 1 = 0.
  const string expected =
      "0 : 1\n0 : 2\n1 : 2\nLinks in Tree: 3\nNodes in Tree: 3\nLinks remaining overall 1\n"
      "0 : 1\nLinks in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 0\n";
  tool_run r = run_tool(tool_setup({"-r", f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);

  temp_file empty("");
  r = run_tool(tool_setup({"--report", empty.path()}));
  EXPECT_EQ(r.status, 0);
  // An empty input has no component to report, although its graph file still has one node.
  EXPECT_EQ(r.out, "");
}

TEST(Options, ReportWithLabelsNamesTheNodesAndPlacesEachComponent) {
  temp_file f(kExample + string("q\"x,b\\s\nt\tu,n\0l\n", 17));
  tool_run r = run_tool(tool_setup({"--report", "-l", f.path()}));
  EXPECT_EQ(r.status, 0);
  // The ranges start at 1 because node 0 of the graph file is the root that joins the components.
  // The six links count down as 6 - 3 = 3, then 2, 1 and 0.
  EXPECT_EQ(r.out,
            "Component 1: nodes 1 to 3 of the graph file\n"
            "\"a\" : \"b\"\n\"a\" : \"c\"\n\"b\" : \"c\"\n"
            "Links in Tree: 3\nNodes in Tree: 3\nLinks remaining overall 3\n"
            "Component 2: nodes 4 to 5 of the graph file\n"
            "\"d\" : \"e\"\n"
            "Links in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 2\n"
            "Component 3: nodes 6 to 7 of the graph file\n"
            "\"q\\\"x\" : \"b\\\\s\"\n"
            "Links in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 1\n"
            "Component 4: nodes 8 to 9 of the graph file\n"
            "\"t\\tu\" : \"n?l\"\n"
            "Links in Tree: 1\nNodes in Tree: 2\nLinks remaining overall 0\n");
  EXPECT_EQ(r.err, "spantree: 1 names contain bytes 0x00-0x02, written as '?'\n");
  // the numbers are those of the graph file
  tool_run graph = run_tool(tool_setup({f.path()}));
  // Nine names and the joining root make ten nodes. The link from 0 to 8 leads to the first node
  // of component 4, which the report places at 8.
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
  // The two runs differ in --labels and in where they write, so equal bytes show that neither
  // matters to the page.
  EXPECT_EQ(labelled.out, read_file(path));
  EXPECT_EQ(labelled.out.rfind("<!DOCTYPE html>\n", 0), 0u);
}

TEST(Options, StatsSummariseTheRun) {
  temp_file f("a,b\nb,c\nd,e\nc,a\n#x\nnoise\nf,f\nb,a");
  tool_run r = run_tool(tool_setup({"-s", "-c", "#", f.path()}));
  EXPECT_EQ(r.status, 0);
  // The 8 lines are 6 links, the skipped 'noise' and the comment '#x'; the last line counts
  // although it has no newline. Six names in three components give 6 - 3 = 3 tree links. The other
  // three links are c,a and b,a, which close cycles, and the self-loop f,f.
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
      "spantree: self-loops: 1\n"
      "spantree: wall time: ";
  // Must stop the test on a mismatch: with a shorter text the substr below would throw.
  ASSERT_EQ(r.err.substr(0, fixed.size()), fixed);
  string seconds = r.err.substr(fixed.size());
  // The time differs from run to run, so only its form is checked. In '0.001 s' with its newline
  // the point stands 7 from the end, which means three decimals. The length is asserted first
  // because the subtractions are unsigned and would wrap.
  ASSERT_GE(seconds.size(), 7u) << seconds;
  EXPECT_EQ(seconds.substr(seconds.size() - 3), " s\n");
  EXPECT_EQ(seconds[seconds.size() - 7], '.');
  EXPECT_EQ(seconds.find_first_not_of("0123456789."), seconds.size() - 3);
}

TEST(Output, WritesTheSameBytesAsStandardOutput) {
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph";
  // The mask can be read only by setting it, so it is set to 0 and put back at once, before the
  // tool starts and inherits it. With a mask of 022 the new file must have mode 0644.
  mode_t mask = umask(0);
  umask(mask);
  tool_run r = run_tool(tool_setup({"-o", target, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // The target is the only entry, so no temporary file is left beside it.
  EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});

  r = run_tool(tool_setup({"-o", "-", f.path()}));
  EXPECT_EQ(r.out, oracle_convert(kExample));
}

TEST(Output, ReplacesAFileKeepingItsPermissionsAndFollowsLinks) {
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph", link = d.path() + "/link";
  write_file(target, "old");
  chmod(target.c_str(), 0640);
  // The link's text is relative to its own directory, so it leads to the target whatever the
  // working directory is.
  ASSERT_EQ(symlink("g.graph", link.c_str()), 0);
  tool_run r = run_tool(tool_setup({"--output=" + link, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
  // lstat looks at the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a plain file.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(d.entries(), (std::vector<string>{"g.graph", "link"}));
}

TEST(Output, FailedRunsLeaveTheFileAsItWas) {
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph";
  write_file(target, "old");

  tool_setup missing({"-o", target, d.path() + "/missing.csv"});
  tool_setup tooBig({"-o", target, f.path()});
  // The graph file is longer than 100 bytes, so the write fails partway with EFBIG. The limit has
  // to be set before the table below, which copies the setup.
  tooBig.fileSizeLimit = 100;
  const struct {
    const char* what;
    tool_setup setup;
    string err;
  } cases[] = {
      {"missing input", missing,
       "spantree: cannot read '" + d.path() + "/missing.csv': No such file or directory\n"},
      {"write failure", tooBig, "spantree: cannot write '" + target + "': File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool_run r = run_tool(c.setup);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    // The old content must survive a run that fails before writing and one that fails in the
    // middle of it, with no temporary file left.
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
  }

  tool_run r = run_tool(tool_setup({"-o", d.path() + "/no/such/dir/g", f.path()}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "spantree: cannot write '" + d.path() + "/no/such/dir/g': No such file or directory\n");
}

TEST(Output, WritesADeviceDirectly) {
  temp_file f(kExample);
  tool_run r = run_tool(tool_setup({"-o", "/dev/null", f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  // A device must be opened and written in place. Renaming a temporary file over it, where
  // permissions allow that, would leave a regular file here.
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(Output, TerminationSignalRemovesTheTemporaryFile) {
  // The input is a pipe that stays open, so the run waits in its first read
  // with the temporary file in place.
  temp_dir d;
  string target = d.path() + "/g.graph";
  write_file(target, "old");
  int feed[2];
  ASSERT_EQ(pipe(feed), 0);
  pid_t pid = start_tool({"-o", target, "-"}, feed[0], -1);
  // The test's copy of the read end is not needed once the tool has its own.
  close(feed[0]);
  // Waits up to 500 times 10 ms, 5 seconds, for a second entry beside g.graph, the temporary file.
  // A signal sent before it exists would prove nothing.
  for (int i = 0; i < 500 && d.entries().size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(d.entries().size(), 2u);
  ASSERT_EQ(write(feed[1], "a,b\n", 4), 4);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // Closed only after the run has ended, since end of input before the signal could let it finish
  // and replace the target.
  close(feed[1]);
  // The run must die of the signal itself and not exit with a status of its own, so that its
  // parent can see why it ended.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
}

}  // namespace
