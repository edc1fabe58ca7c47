// options: the command line of one run, parsed into one plain struct.
#pragma once

#include <string>
#include <vector>

#include "graph/root_choice.h"
#include "write/node_colors.h"

struct options {
  enum class action { convert, help, version };
  action what = action::convert;
  std::vector<std::string> inputs;  // the edge lists, read in turn; "-" is standard input
  bool stdinByDefault = false;      // no FILE was given, so standard input is read
  std::string output;               // empty or "-": standard output
  std::string separator = ",";
  std::vector<std::string> comments;  // comment prefixes; none by default
  int sourceField = 0;                // --fields, from 1; 0: not given
  int destinationField = 0;
  bool whitespace = false;
  bool header = false;
  bool labels = false;
  bool stats = false;
  bool report = false;
  bool html = false;  // the page instead of the graph file
  bool quiet = false;
  color_mode color = color_mode::none;
  root_rule rootBy = root_rule::first;  // --root-by
  std::vector<std::string> roots;       // --root, in the order given
  int threads = 0;  // -j; parse_options sets default_threads() when none is given
};

// Parses argv; with no FILE, standard input is read unless stdinIsTerminal.
// Returns 0, or 2 with *err set to a usage message (without the
// "spantree: " prefix) when the command line is wrong.
int parse_options(int argc, char** argv, bool stdinIsTerminal, options* o, std::string* err);

// The text of --help.
extern const char kUsage[];
