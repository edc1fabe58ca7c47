// Hostile input and failing systems, through the executable: every run
// either writes a correct graph file and exits 0, or prints one message,
// writes nothing and exits non-zero, and an existing --output file survives;
// and tools/deps as a user who cannot install.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "compressor.h"
#include "held_pipe.h"
#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

const string kExample = "a,b\nb,c\nd,e\nc,a\n";

struct fault_case {
  const char* what;
  tool_setup setup;
  string err;  // "" for a run that succeeds
  int status;
};

tool_setup with(std::vector<string> args, void (*adjust)(tool_setup&) = nullptr) {
  tool_setup s(std::move(args));
  if (adjust != nullptr) adjust(s);
  return s;
}

// Runs the case, then again writing to an existing --output file: a failure
// must leave that file as it was and no temporary file beside it.
void check(const fault_case& c, const string& expectedOut) {
  SCOPED_TRACE(c.what);
  tool_run r = run_tool(c.setup);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, c.status == 0 ? expectedOut : "");

  if (c.setup.out != stdout_to::file) return;
  temp_dir d;
  string target = d.path() + "/g.graph";
  write_file(target, "old");
  tool_setup toFile = c.setup;
  toFile.args.insert(toFile.args.begin(), {"-o", target});
  r = run_tool(toFile);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(read_file(target), c.status == 0 ? expectedOut : "old");
  EXPECT_EQ(d.entries(), std::vector<string>{"g.graph"});
}

TEST(Faults, FailuresPrintOneMessageAndLeaveNothingBehind) {
  temp_file f(kExample);
  temp_dir d;
  const fault_case cases[] = {
      {"no argument, a terminal on standard input",
       with({}, [](tool_setup& s) { s.stdinTerminal = true; }),
       "spantree: missing edge list\nTry 'spantree --help'.\n", 2},
      {"missing file", with({d.path() + "/x.csv"}),
       "spantree: cannot read '" + d.path() + "/x.csv': No such file or directory\n", 1},
      {"directory", with({d.path()}), "spantree: cannot read '" + d.path() + "': Is a directory\n",
       1},
      {"standard input closed", with({"-"}, [](tool_setup& s) { s.closeStdin = true; }),
       "spantree: cannot read standard input: Bad file descriptor\n", 1},
      {"standard output closed", with({f.path()}, [](tool_setup& s) { s.out = stdout_to::closed; }),
       "spantree: cannot write output: Bad file descriptor\n", 1},
      {"disk full", with({f.path()}, [](tool_setup& s) { s.out = stdout_to::dev_full; }),
       "spantree: cannot write output: No space left on device\n", 1},
      {"broken pipe with SIGPIPE ignored",
       with({f.path()},
            [](tool_setup& s) {
              s.out = stdout_to::broken_pipe;
              s.ignored = {SIGPIPE};
            }),
       "spantree: cannot write output: Broken pipe\n", 1},
  };
  for (const fault_case& c : cases) check(c, "");
}

TEST(Faults, AFileOnlyRootCanReadIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the tool as nobody";
  if (on_path("setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
  temp_file f(kExample);
  chmod(f.path().c_str(), 0600);
  tool_setup s({f.path()});
  s.wrapper = as_nobody();
  tool_run r = run_tool(s);
  if (r.status == 126 || r.status == 127) GTEST_SKIP() << "nobody cannot run the built binary here";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot read '" + f.path() + "': Permission denied\n");
  EXPECT_EQ(r.out, "");
}

TEST(Faults, AFileSizeLimitFailsTheWriteInsteadOfEndingTheRun) {
  // The graph file is written in one piece: the limit lets its first 100
  // bytes through.
  temp_file f(kExample);
  tool_setup s({f.path()});
  s.fileSizeLimit = 100;
  tool_run r = run_tool(s);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: cannot write output: File too large\n");
  EXPECT_EQ(r.out, oracle_convert(kExample).substr(0, 100));
}

TEST(Faults, OddInputsGiveCorrectGraphFiles) {
  // Pairs of fresh names: component i is nodes 2i + 1 and 2i + 2, hung from
  // the root, every link a tree link. Built directly, since the plain
  // transcription is quadratic in the number of components.
  const int kPairs = 200000;
  string tiny;
  oracle_tree pairs;
  for (int i = 0; i < kPairs; ++i) {
    tiny += "a" + std::to_string(i) + ",b" + std::to_string(i) + "\n";
    pairs.links.emplace_back(0, 2 * i + 1);
    pairs.links.emplace_back(2 * i + 1, 2 * i + 2);
    pairs.treeLinks.push_back(2 * i);
    pairs.treeLinks.push_back(2 * i + 1);
  }
  pairs.numNodes = 2 * kPairs + 1;

  const string zeros("\0,\0\n\x1a,\x1a\n\0\x1a,\0\n\x1a", 14);
  // A file none of whose lines gave a link draws a warning that names the
  // cause; FILE stands for the file's name.
  const struct {
    const char* what;
    string text, graph, warning;
  } cases[] = {
      {"only separators", string(1000, ',') + "\n,,,\n", oracle_convert(""),
       "no line of FILE has a name before the separator ','; 2 lines skipped (see --separator)"},
      {"only line feeds", string(5000, '\n'), oracle_convert(""),
       "FILE holds only blank lines; 5000 lines skipped"},
      {"only carriage returns", string(5000, '\r'), oracle_convert(""),
       "no line of FILE has the separator ','; 1 line skipped (see --separator)"},
      {"zero bytes and 0x1A", zeros, oracle_convert(zeros), ""},
      {"many tiny components", tiny, oracle_graph_file(pairs), ""},
  };
  for (const auto& c : cases) {
    temp_file f(c.text);
    string err = c.warning;
    if (!err.empty()) {
      err.replace(err.find("FILE"), 4, "'" + f.path() + "'");
      err = "spantree: warning: " + err + "\n" + kNoLinksWarning;
    }
    check({c.what, with({f.path()}), err, 0}, c.graph);
  }
}

TEST(Faults, AReaderThatClosesThePipeEndsTheRun) {
  string text;
  for (int i = 0; i < 100000; ++i)
    text += "n" + std::to_string(i) + ",n" + std::to_string(i + 1) + "\n";
  temp_file f(text);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  pid_t pid = start_tool({f.path()}, -1, pipeEnds[1]);
  close(pipeEnds[1]);
  char c = 0;
  while (c != '\n' && read(pipeEnds[0], &c, 1) == 1) {
  }
  close(pipeEnds[0]);

  // A hang guard, not a timing: the run must end on its own.
  int status = 0;
  for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "spantree kept running after its reader went away";
  }
  // Ended by SIGPIPE, or, where the test runs with SIGPIPE ignored, by the
  // write error's status.
  EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) ||
              (WIFEXITED(status) && WEXITSTATUS(status) == 1));
}

TEST(Faults, AFailureEndsTheRunWhileStandardInputIsHeldOpen) {
  // Compressed standard input whose writer keeps the pipe open: a failure
  // before its end ends the run at once with one message.
  temp_dir d;
  const string packed = compress(compression::gzip, kExample);
  const struct {
    const char* what;
    std::vector<string> args;
    string err;
  } cases[] = {
      {"an output that cannot be created",
       {"-o", d.path() + "/missing/g.graph", "-"},
       "spantree: cannot create a temporary file in '" + d.path() +
           "/missing': No such file or directory\n"},
      {"a FILE before - that cannot be opened",
       {d.path() + "/missing.csv", "-"},
       "spantree: cannot read '" + d.path() + "/missing.csv': No such file or directory\n"},
  };
  for (const auto& c : cases) {
    for (const char* threads : {"1", "8"}) {
      SCOPED_TRACE(string(c.what) + ", -j " + threads);
      held_pipe p(packed);
      tool_setup setup({"-j", threads});
      setup.args.insert(setup.args.end(), c.args.begin(), c.args.end());
      setup.inputDescriptor = p.readEnd();
      tool_run r = run_tool(setup);
      EXPECT_TRUE(p.runEnded()) << "the run waited for the writer to close the pipe";
      close(p.readEnd());
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(Faults, AFileTruncatedWhileReadGivesTheLinksReadSoFar) {
  string text;
  for (int i = 0; i < 2000000; ++i)
    text += "n" + std::to_string(i % 50000) + ",m" + std::to_string(i) + "\n";
  temp_file f(text);
  temp_file out("");
  int outFd = open(out.path().c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(outFd, 0);
  pid_t pid = start_tool({f.path()}, -1, outFd);
  close(outFd);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(truncate(f.path().c_str(), static_cast<off_t>(text.size() / 3 + 5)), 0);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Whenever the cut came, the output is the graph file of some prefix of
  // the input: it has as many links as that prefix makes.
  string graph = read_file(out.path());
  size_t at = graph.find("\t@numLinks=");
  ASSERT_NE(at, string::npos);
  EXPECT_EQ(graph.substr(graph.size() - 2), "}\n");
  long links = std::stol(graph.substr(at + 11));
  EXPECT_GE(links, 1);
  EXPECT_LE(links, 4000000);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Faults, RunningOutOfMemoryIsReportedNotAborted) {
  // Three million distinct names need twice 64 MiB of name table alone.
  string text;
  for (int i = 0; i < 1500000; ++i)
    text += "s" + std::to_string(i) + ",d" + std::to_string(i) + "\n";
  temp_file f(text);
  expect_out_of_memory(tool_setup({f.path()}));
}
#endif

TEST(Faults, BrokenPipeEndsTheRunBySigpipe) {
  temp_file f(kExample);
  tool_setup setup({f.path()});
  setup.out = stdout_to::broken_pipe;
  tool_run r = run_tool(setup);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

TEST(Setup, DepsWithoutRootNamesWhatIsMissingAndTheCommandToRun) {
  // tools/deps as a user, asked for an installed package (grep) and one
  // that does not exist, with a PATH that offers no sudo, a sudo that would
  // ask for a password, or a sudo that may run (and only echoes).
  const bool root = geteuid() == 0;
  if (root && on_path("setpriv").empty()) GTEST_SKIP() << "setpriv is not installed";
  temp_dir d;
  ASSERT_EQ(chmod(d.path().c_str(), 0755), 0);
  const string deps = EXAMPLES_DIR "/../tools/deps";
  const string refused =
      "tools/deps: missing Debian packages: spantree-no-such-package\n"
      "tools/deps: this needs root; as root, run:\n"
      "  apt-get update && apt-get install -y --no-install-recommends spantree-no-such-package\n";
  const struct {
    const char* what;
    const char* sudo;  // the script of the sudo on PATH; nullptr for none
    int status;
    string out, err;
  } cases[] = {
      {"no sudo", nullptr, 1, "", refused},
      {"sudo asks for a password", "exit 1", 1, "", refused},
      // What the package manager prints goes to standard error with the
      // rest, so that standard output stays the calling script's.
      {"sudo may run", "[ \"$1\" = -n ] || echo \"sudo $*\"", 0, "",
       "installing: spantree-no-such-package\nsudo apt-get update\nsudo env "
       "DEBIAN_FRONTEND=noninteractive apt-get install -y "
       "--no-install-recommends spantree-no-such-package\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    string bin = d.path() + "/" + std::to_string(&c - cases);
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    for (const char* tool : {"dpkg-query", "grep", "id"}) {
      string real = on_path(tool);
      ASSERT_FALSE(real.empty()) << tool;
      ASSERT_EQ(symlink(real.c_str(), (bin + "/" + tool).c_str()), 0);
    }
    if (c.sudo != nullptr) {
      write_file(bin + "/sudo", string("#!/bin/sh\n") + c.sudo + "\n");
      ASSERT_EQ(chmod((bin + "/sudo").c_str(), 0755), 0);
    }
    tool_setup s;
    s.program = deps;
    if (root) s.wrapper = as_nobody();
    s.wrapper.insert(s.wrapper.end(), {"env", "PATH=" + bin});
    if (run_tool(s).status != 0) GTEST_SKIP() << "nobody cannot run tools/deps here";
    s.args = {"grep", "spantree-no-such-package"};
    tool_run r = run_tool(s);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
