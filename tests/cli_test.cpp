// The executable end to end: bytes on standard output, messages on standard
// error and the exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "oracle.h"
#include "run_tool.h"
#include "test_support.h"

namespace {

using std::string;

const string kExample = "a,b\nb,c\nd,e\nc,a\n";

// One failing run with the message and status it must give. Standard output has no field because
// it must be empty in each case.
struct cli_case {
  const char* what;
  tool_setup setup;
  string err;
  int status;
};

TEST(Cli, WritesTheGraphFileOfTheInput) {
  temp_file f(kExample);
  // The outer braces make the tool_setup, the inner ones its list of arguments.
  tool_run r = run_tool({{f.path()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, oracle_convert(kExample));
}

TEST(Cli, EmptyFileGivesTheOneNodeGraph) {
  temp_file f("");
  tool_run r = run_tool({{f.path()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, oracle_convert(""));
}

TEST(Cli, BundledExample) {
  tool_run r = run_tool({{EXAMPLES_DIR "/network.csv"}});
  EXPECT_EQ(r.status, 0);
  // The stored graph file is the reference here and not the oracle, so this test does not depend
  // on the oracle being right.
  EXPECT_EQ(r.out, read_file(EXAMPLES_DIR "/network.graph"));
}

TEST(Cli, FailuresPrintOneMessageAndNothingOnStandardOutput) {
  temp_file f(kExample);
  tool_setup closedOut{{f.path()}};
  closedOut.out = stdout_to::closed;
  tool_setup fullOut{{f.path()}};
  fullOut.out = stdout_to::dev_full;
  tool_setup brokenPipeIgnored{{f.path()}};
  brokenPipeIgnored.out = stdout_to::broken_pipe;
  // With SIGPIPE ignored the write returns EPIPE, which has to be reported like other write
  // errors. The test after this one leaves the signal at its default.
  brokenPipeIgnored.ignoreSigpipe = true;

  // A directory can be opened for reading and fails only at the read, so its case covers an error
  // that comes after a successful open.
  const cli_case cases[] = {
      {"no argument", tool_setup(), "spantree: missing edge list\nTry 'spantree --help'.\n", 2},
      {"missing file", {{"/nonexistent/x.csv"}},
       "spantree: cannot read '/nonexistent/x.csv': No such file or directory\n", 1},
      {"directory", {{"/"}}, "spantree: cannot read '/': Is a directory\n", 1},
      {"standard output closed", closedOut,
       "spantree: cannot write output: Bad file descriptor\n", 1},
      {"disk full", fullOut, "spantree: cannot write output: No space left on device\n", 1},
      {"broken pipe with SIGPIPE ignored", brokenPipeIgnored,
       "spantree: cannot write output: Broken pipe\n", 1},
  };
  for (const cli_case& c : cases) {
    SCOPED_TRACE(c.what);
    tool_run r = run_tool(c.setup);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
  }
}

TEST(Cli, BrokenPipeEndsTheRunBySigpipe) {
  temp_file f(kExample);
  tool_setup setup{{f.path()}};
  setup.out = stdout_to::broken_pipe;
  tool_run r = run_tool(setup);
  // The signal ends the process before a message can be printed, as is usual for a command in a
  // pipeline.
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

#if !defined(__SANITIZE_ADDRESS__)
// Left out under AddressSanitizer, which reserves far more address space than the limit set here.
TEST(Cli, RunningOutOfMemoryIsReportedNotAborted) {
  // A million distinct names need far more than 64 MiB of name table.
  string text;
  // The prefixes s and d keep the two names of a line apart, so 500000 lines give a million names.
  for (int i = 0; i < 500000; ++i) {
    text += "s" + std::to_string(i) + ",d" + std::to_string(i) + "\n";
  }
  temp_file f(text);
  tool_setup setup{{f.path()}};
  setup.addressSpaceLimit = 64L << 20;
  tool_run r = run_tool(setup);
  // An allocation failure that nobody catches would abort, and the run would then end by SIGABRT
  // instead of status 1.
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "spantree: out of memory\n");
  EXPECT_EQ(r.out, "");
}
#endif

}  // namespace
