// Runs the built spantree executable in a child process with chosen
// standard streams and limits, and collects what it printed and how it ended.
// The child starts with every signal at its default action, unblocked, and
// with no core dumps, whatever the test process inherited.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// Standard output: a file, closed, /dev/full, a pipe without a reader, or a
// pseudo-terminal whose output the test collects.
enum class stdout_to { file, closed, dev_full, broken_pipe, terminal };

struct tool_setup {
  tool_setup(std::vector<std::string> arguments = {}) : args(std::move(arguments)) {}

  std::vector<std::string> args;
  std::string program;               // the executable to run; empty for spantree
  std::vector<std::string> wrapper;  // a command that runs the program, e.g. setpriv
  std::string input;                 // standard input
  int inputDescriptor = -1;          // standard input from this descriptor instead, e.g. a pipe
  bool closeStdin = false;
  bool stdinTerminal = false;  // standard input on a pseudo-terminal instead
  stdout_to out = stdout_to::file;
  std::string outBefore;       // what the standard output file holds; it is opened for appending
  std::vector<int> ignored;    // signals the child starts with ignored
  long addressSpaceLimit = 0;  // bytes, 0 for none
  long fileSizeLimit = 0;      // bytes, 0 for none
  long openFileLimit = 0;      // descriptors (RLIMIT_NOFILE), 0 for none
};

struct tool_run {
  int status = -1;  // exit status, -1 when ended by a signal
  int signal = 0;
  std::string out, err;
  long maxResidentKb = 0;
};

tool_run run_tool(const tool_setup& setup);

// The line that ends standard error when the graph file has no links.
inline constexpr const char* kNoLinksWarning =
    "spantree: warning: the graph has no links; Walrus loads such a file but cannot draw it\n";

// Runs setup with 64 MiB of address space and expects the run to fail as
// one that runs out of memory must: "spantree: out of memory", status 1,
// nothing on standard output, no signal. The sanitizers cannot start under
// such a limit: callers leave this out of their builds.
void expect_out_of_memory(tool_setup setup);

// The path of the executable name found on $PATH, or "" when there is none.
std::string on_path(const std::string& name);

// A wrapper (tool_setup::wrapper) that runs the program as the user nobody,
// by setpriv, which needs root and must be on_path().
std::vector<std::string> as_nobody();

// Starts spantree with args in the background, with standard input and
// output on the given descriptors (-1: as the test's own) and the given
// signals ignored, and returns its process id. Every other descriptor the
// test holds is closed in the child, so that a pipe's far end stays with
// the test alone.
pid_t start_tool(const std::vector<std::string>& args, int in, int out,
                 const std::vector<int>& ignored = {});
