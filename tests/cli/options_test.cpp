// The command-line options, through the built executable.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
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

const string kExample = "a,b\nb,c\nd,e\nc,a\n";

string oracle_with(const string& text, const string& separator) {
  oracle_settings settings;
  settings.separator = separator;
  return oracle_convert(text, settings);
}

TEST(Options, UsageErrorsNameTheProblemAndPointToHelp) {
  temp_file f(kExample);
  struct usage_case {
    std::vector<string> args;
    string message;
  };
  std::vector<usage_case> cases = {
      {{}, "missing edge list"},
      {{"-q"}, "missing edge list"},
      {{"-", f.path(), "-"}, "standard input ('-') may be named only once"},
      {{"--output=", f.path()}, "the output file name must not be empty"},
      {{"-x", f.path()}, "unknown option '-x'"},
      {{"-lx", f.path()}, "unknown option '-x'"},
      {{"--frobnicate", f.path()}, "unknown option '--frobnicate'"},
      {{f.path(), "-o"}, "option '-o' needs an argument"},
      {{f.path(), "--output"}, "option '--output' needs an argument"},
      {{"--labels=yes", f.path()}, "option '--labels' takes no argument"},
      {{"-d", "", f.path()}, "the separator must not be empty"},
      {{"--comment=", f.path()}, "the comment prefix must not be empty"},
      {{f.path(), "--color"}, "option '--color' needs an argument"},
      {{"--color=rainbow", f.path()},
       "option '--color' takes 'component' or 'depth', not 'rainbow'"},
      {{"--color=", f.path()}, "option '--color' takes 'component' or 'depth', not ''"},
      {{"--color=depth", "-r", f.path()}, "--color and --report cannot be used together"},
      {{"-w", "-d", ";", f.path()}, "--whitespace and --separator cannot be used together"},
      {{"--separator=;", "--whitespace", f.path()},
       "--whitespace and --separator cannot be used together"},
      {{"-j", "0", f.path()}, "the thread count must be a number from 1 to 64, not '0'"},
      {{"-j65", f.path()}, "the thread count must be a number from 1 to 64, not '65'"},
      {{"--threads=", f.path()}, "the thread count must be a number from 1 to 64, not ''"},
      {{"--threads", "-1", f.path()}, "the thread count must be a number from 1 to 64, not '-1'"},
      {{"-j", "4x", f.path()}, "the thread count must be a number from 1 to 64, not '4x'"},
      {{"-j", " 4", f.path()}, "the thread count must be a number from 1 to 64, not ' 4'"},
      {{"-j", "100", f.path()}, "the thread count must be a number from 1 to 64, not '100'"},
      {{f.path(), "-j"}, "option '-j' needs an argument"},
      {{"--html", "-r", f.path()}, "--html and --report cannot be used together"},
      {{"--html=yes", f.path()}, "option '--html' takes no argument"},
  };
  for (const char* fields : {"0,1", "1,0", "1", "1,", ",2", "1,2,3", "a,b", "1;2", "+1,2", "1, 2",
                             "01,2x", "99999999999,1", ""}) {
    cases.push_back({{"-f", fields, f.path()},
                     "the fields must be two column numbers from 1, as in '-f 2,1', not '" +
                         string(fields) + "'"});
  }
  cases.push_back({{"--header=yes", f.path()}, "option '--header' takes no argument"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    tool_setup setup(c.args);
    setup.stdinTerminal = true;
    tool_run r = run_tool(setup);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "spantree: " + c.message + "\nTry 'spantree --help'.\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST(Options, HelpAndVersion) {
  tool_run help = run_tool(tool_setup({"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: spantree [OPTIONS] [FILE...]\n", 0), 0u);
  for (const char* option : {"--output",     "--separator",
                             "--fields",     "--whitespace",
                             "--header",     "--comment",
                             "--labels",     "--report",
                             "--stats",      "--quiet",
                             "--help",       "--version",
                             "--color=MODE", "Edge lists as you find them",
                             "Exit status",  "Walrus",
                             "$color",       "Node Label -> $name",
                             "rendering",    "spantree(1)",
                             "--threads",    "--html"}) {
    EXPECT_NE(help.out.find(option), string::npos) << option;
  }
  EXPECT_EQ(run_tool(tool_setup({"-h"})).out, help.out);

  tool_run version = run_tool(tool_setup({"-V"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "spantree " SPANTREE_VERSION "\n");
}

TEST(Options, StandardInputAndOperands) {
  tool_setup fromStdin({"-"});
  fromStdin.input = kExample;
  tool_run r = run_tool(fromStdin);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert(kExample));

  tool_setup closed({"-"});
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
  tool_setup several({first.path(), "-", second.path()});
  several.input = "c,a\n";
  r = run_tool(several);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, oracle_convert("a,b\nb,c\nc,a\nd,e\n"));

  r = run_tool(tool_setup({first.path(), "missing.csv"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read 'missing.csv': No such file or directory\n");
  EXPECT_EQ(r.out, "");

  r = run_tool(tool_setup({"--", "-l"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read '-l': No such file or directory\n");
}

TEST(Options, SeparatorAndCommentPrefix) {
  const string tsv = "# exported\na\tb\nb\tc\tx\n#c\td\n";
  temp_file f(tsv);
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
  const string text = string("a\"q,b\\s\nt\tab,c\rr\nz\0z,\xc3\xbc\nz\0z,\x01\x02\f\b\n", 33);
  temp_file f(text);
  tool_run r = run_tool(tool_setup({"--labels", f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "spantree: 2 names contain bytes 0x00-0x02, written as '?'\n");
  string expected = oracle_convert(text);
  const string line35 = "\t\t\t@pathValues=;\n\t\t}\n\t];\n\t@qualifiers";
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
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("\t\t},\n\t\t{\n\t\t\t@name=$name;\n\t\t\t@type=string;\n\t\t\t@default=;\n"
                       "\t\t\t@nodeValues=[\n\t\t\t];\n\t\t\t@linkValues=;\n"),
            string::npos);
}

TEST(Options, ReportListsEveryComponentTree) {
  temp_file f(kExample);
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
  for (int i = 0; i < 30000; ++i)
    text += "n" + std::to_string(i * 7919 % 6007) + ",m" + std::to_string(i % 4099) + "\n";
  temp_file f(text);
  for (const char* flag : {"-q", "-l", "-r"}) {
    SCOPED_TRACE(flag);
    tool_run one = run_tool(tool_setup({"-j1", flag, f.path()}));
    ASSERT_EQ(one.status, 0);
    ASSERT_GT(one.out.size(), text.size());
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
  EXPECT_EQ(r.err, "spantree: 1 names contain bytes 0x00-0x02, written as '?'\n");
  // the numbers are those of the graph file
  tool_run graph = run_tool(tool_setup({f.path()}));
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
  EXPECT_EQ(labelled.out, read_file(path));
  EXPECT_EQ(labelled.out.rfind("<!DOCTYPE html>\n", 0), 0u);
}

TEST(Options, StatsSummariseTheRun) {
  temp_file f("a,b\nb,c\nd,e\nc,a\n#x\nnoise\nf,f\nb,a");
  tool_run r = run_tool(tool_setup({"-s", "-c", "#", f.path()}));
  EXPECT_EQ(r.status, 0);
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
  ASSERT_GE(seconds.size(), 7u) << seconds;
  EXPECT_EQ(seconds.substr(seconds.size() - 3), " s\n");
  EXPECT_EQ(seconds[seconds.size() - 7], '.');
  EXPECT_EQ(seconds.find_first_not_of("0123456789."), seconds.size() - 3);
}

TEST(Output, WritesTheSameBytesAsStandardOutput) {
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph";
  mode_t mask = umask(0);
  umask(mask);
  tool_run r = run_tool(tool_setup({"-o", target, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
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
  ASSERT_EQ(symlink("g.graph", link.c_str()), 0);
  tool_run r = run_tool(tool_setup({"--output=" + link, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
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
  tooBig.fileSizeLimit = 100;
  const struct {
    const char* what;
    tool_setup setup;
    string err;
  } cases[] = {
      {"missing input", missing,
       "spantree: cannot read '" + d.path() + "/missing.csv': No such file or directory\n"},
      {"past the file-size limit", tooBig,
       "spantree: cannot write '" + target + "': File too large\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool_run r = run_tool(c.setup);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
  }
}

TEST(Output, NoTemporaryFileNamesTheDirectoryThatRefusedIt) {
  temp_file f(kExample);
  temp_dir d;
  write_file(d.path() + "/plain", "");
  const struct {
    string dir, reason;
  } cases[] = {
      {d.path() + "/no/such/dir", "No such file or directory"},
      {d.path() + "/plain", "Not a directory"},
  };
  for (const auto& c : cases) {
    tool_run r = run_tool(tool_setup({"-o", c.dir + "/g", f.path()}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "spantree: cannot create a temporary file in '" + c.dir + "': " + c.reason + "\n");
  }
}

TEST(Output, AnUnwritableDirectoryIsNamedInTheMessage) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as nobody";
  if (on_path("setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
  // nobody may pass through the test's directory and read the input, but
  // not create anything in the target's directory.
  temp_dir d;
  string input = d.path() + "/in.csv", dir = d.path() + "/ro";
  write_file(input, kExample);
  ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(input.c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  tool_setup s({"-o", dir + "/g.graph", input});
  s.wrapper = as_nobody();
  tool_run r = run_tool(s);
  if (r.status == 126 || r.status == 127) GTEST_SKIP() << "nobody cannot run the built binary here";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "spantree: cannot create a temporary file in '" + dir + "': Permission denied\n");
}

TEST(Output, RootKeepsTheOwnerOfTheFileItReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const passwd* nobody = getpwnam("nobody");
  const group* nogroup = getgrnam("nogroup");
  if (nobody == nullptr || nogroup == nullptr) GTEST_SKIP() << "no user nobody or group nogroup";
  temp_file f(kExample);
  temp_dir d;
  string target = d.path() + "/g.graph";
  write_file(target, "old");
  ASSERT_EQ(chown(target.c_str(), nobody->pw_uid, nogroup->gr_gid), 0);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  tool_run r = run_tool(tool_setup({"-o", target, f.path()}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(target), oracle_convert(kExample));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_EQ(st.st_gid, nogroup->gr_gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Output, WritesAFifoDirectly) {
  // Every file that is not regular takes the same path; a FIFO is one that
  // the test can make in its own directory.
  temp_file f(kExample);
  temp_dir d;
  string fifo = d.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = start_tool({"-o", fifo, f.path()}, -1, -1);
  int in = open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(in, 0);
  string got;
  char buffer[4096];
  for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;) got.append(buffer, size_t(n));
  close(in);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(got, oracle_convert(kExample));
  struct stat st;
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(d.entries(), std::vector<string>{"fifo"});
}

TEST(Output, ADescriptorOfThisProcessIsWrittenDirectly) {
  // Standard output appends to a file that already holds a line: written
  // directly, the line stays; replaced, it would be gone.
  temp_file f(kExample);
  const string graph = oracle_convert(kExample);
  const struct {
    string path;
    bool viaShell;  // the path names the process id, which the shell knows
    string out, err;
  } cases[] = {
      {"/dev/stdout", false, "previous\n" + graph, ""},
      {"/dev/fd/1", false, "previous\n" + graph, ""},
      {"/proc/self/fd/1", false, "previous\n" + graph, ""},
      {"/proc/thread-self/fd/1", false, "previous\n" + graph, ""},
      {"/proc/$$/fd/1", true, "previous\n" + graph, ""},
      {"/dev/stderr", false, "previous\n", graph},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    tool_setup s({"-q", f.path()});
    if (c.viaShell) {
      s.wrapper = {"sh", "-c", "exec \"$0\" -o " + c.path + " \"$@\""};
    } else {
      s.args.insert(s.args.begin(), {"-o", c.path});
    }
    s.outBefore = "previous\n";
    tool_run r = run_tool(s);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }

  tool_run r = run_tool(tool_setup({"-o", "/dev/fd/9", f.path()}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot write '/dev/fd/9': Bad file descriptor\n");
}

TEST(Output, AFileOpenElsewhereIsStillReplacedWhole) {
  temp_file f(kExample);
  temp_dir d;
  const string graph = oracle_convert(kExample);

  // spantree -o log ... >> log
  string log = d.path() + "/log";
  write_file(log, "previous\n");
  int fd = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  pid_t pid = start_tool({"-q", "-o", log, f.path()}, -1, fd);
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(log), graph);

  // A descriptor of another process, here the test's own, is an ordinary path.
  string other = d.path() + "/other";
  write_file(other, "previous\n");
  fd = open(other.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  string path = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd);
  tool_run r = run_tool(tool_setup({"-o", path, f.path()}));
  close(fd);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(other), graph);
  EXPECT_EQ(d.entries(), (std::vector<string>{"log", "other"}));
}

// A run of spantree -o target - whose input is a pipe that stays open, so
// that it waits in its first read with the temporary file in place.
class waiting_run {
 public:
  waiting_run(const string& target, const std::vector<int>& ignored = {}) {
    if (pipe(feed_) != 0) throw std::runtime_error("pipe failed");
    pid_ = start_tool({"-o", target, "-"}, feed_[0], -1, ignored);
    close(feed_[0]);
    string dir = target.substr(0, target.rfind('/'));
    for (int i = 0; i < 500 && temp_.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().string() != target) temp_ = e.path().filename().string();
      }
    }
  }
  ~waiting_run() {
    if (feed_[1] >= 0) close(feed_[1]);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The name of the temporary file; empty when none appeared.
  const string& temp() const { return temp_; }
  void feed(const string& text) {
    if (write(feed_[1], text.data(), text.size()) != ssize_t(text.size())) {
      throw std::runtime_error("write failed");
    }
  }
  // Ends the input and returns the wait status.
  int finish() {
    close(feed_[1]);
    feed_[1] = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  pid_t pid() const { return pid_; }

 private:
  int feed_[2] = {-1, -1};
  pid_t pid_ = -1;
  string temp_;
};

// Whether name is prefix followed by six more characters.
bool is_temp_name(const string& name, const string& prefix) {
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

TEST(Output, ASignalThatEndsTheRunRemovesTheTemporaryFile) {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT,  SIGTERM,      SIGUSR1, SIGUSR2,
                              SIGALRM, SIGPIPE,   SIGXCPU,  SIGVTALRM,    SIGPROF, SIGPOLL,
                              SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};
  for (int sig : signals) {
    SCOPED_TRACE(strsignal(sig));
    temp_dir d;
    string target = d.path() + "/g.graph";
    write_file(target, "old");
    waiting_run run(target);
    EXPECT_TRUE(is_temp_name(run.temp(), ".g.graph.spantree-")) << run.temp();
    run.feed("a,b\n");
    kill(run.pid(), sig);
    int status = run.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
  }
}

TEST(Output, SignalsThatTheParentIgnoresStayIgnored) {
  // As under nohup, or in a background job of a shell without job control.
  temp_dir d;
  string target = d.path() + "/g.graph";
  waiting_run run(target, {SIGHUP, SIGINT});
  ASSERT_FALSE(run.temp().empty());
  run.feed("a,b\n");
  kill(run.pid(), SIGHUP);
  kill(run.pid(), SIGINT);
  int status = run.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_file(target), oracle_convert("a,b\n"));
  EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
}

TEST(Output, TheTemporaryFileIsNamedAfterItsTargetWithinTheNameLimit) {
  // 1 + 119 * 2 + 6 = 245 bytes: with the dot and ".spantree-XXXXXX" the
  // name would pass 255 bytes, so it keeps 237, not cutting the last "é".
  string e = "\xc3\xa9", base = "x", kept = "x";
  for (int i = 0; i < 119; ++i) base += e;
  for (int i = 0; i < 118; ++i) kept += e;
  base += ".graph";
  temp_dir d;
  waiting_run run(d.path() + "/" + base);
  EXPECT_TRUE(is_temp_name(run.temp(), "." + kept + ".spantree-")) << run.temp();
  run.feed("a,b\n");
  int status = run.finish();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(d.entries(), std::vector<string>{base});
}

}  // namespace
