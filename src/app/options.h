// options: the command line of one run, parsed into one plain struct that
// holds the settings of the conversion.
#pragma once

#include <string>
#include <vector>

#include "run/convert.h"

struct options {
  enum class action { convert, help, version };
  action what = action::convert;
  std::vector<std::string> inputs;      // the edge lists, read in turn; "-" is standard input
  bool stdinByDefault = false;          // no FILE was given, so standard input is read
  std::vector<std::string> nodeTables;  // --nodes, in order
  std::string output;                   // empty or "-": standard output
  bool stats = false;
  bool quiet = false;
  // The line rules, --labels, --report, --html, --color and -j. The
  // separator points into argv (or at a literal), which must outlive it;
  // threads is default_threads() when -j is not given. What only the run
  // knows, the name of the output and the progress meter, is left as it is.
  convert_settings settings;
};

// Parses argv; with no FILE, standard input is read unless stdinIsTerminal.
// Returns 0, or 2 with *err set to a usage message (without the
// "spantree: " prefix) when the command line is wrong. Every call scans
// afresh, so each may parse another argv into a fresh options.
int parse_options(int argc, char** argv, bool stdinIsTerminal, options* o, std::string* err);

// The text of --help.
extern const char kUsage[];
