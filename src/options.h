// options: the command line of one run, parsed into one plain struct.
#pragma once

#include <string>
#include <vector>

struct options {
  enum class action { convert, help, version };
  action what = action::convert;
  std::vector<std::string> inputs;  // the edge lists, read in turn; "-" is standard input
  std::string output;               // empty or "-": standard output
  std::string separator = ",";
  std::string comment;  // empty: no comment lines
  bool labels = false;
  bool stats = false;
  bool report = false;
  bool quiet = false;
  int threads = 0;  // -j; parse_options sets default_threads() when none is given
};

// Parses argv; with no FILE, standard input is read unless stdinIsTerminal.
// Returns 0, or 2 with *err set to a usage message (without the
// "spantree: " prefix) when the command line is wrong.
int parse_options(int argc, char** argv, bool stdinIsTerminal, options* o, std::string* err);

// The text of --help.
extern const char kUsage[];
