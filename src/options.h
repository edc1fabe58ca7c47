// options: the command line of one run, parsed into one plain struct.
#pragma once

#include <string>

struct options {
  enum class action { convert, help, version };
  action what = action::convert;
  std::string input;   // the edge list; "-" is standard input
  std::string output;  // empty or "-": standard output
  std::string separator = ",";
  std::string comment;  // empty: no comment lines
  bool labels = false;
  bool stats = false;
  bool report = false;
  bool html = false;  // the page instead of the graph file
  bool quiet = false;
};

// Parses argv. Returns 0, or 2 with *err set to a usage message (without the
// "spantree: " prefix) when the command line is wrong.
int parse_options(int argc, char** argv, options* o, std::string* err);

// The text of --help.
extern const char kUsage[];
