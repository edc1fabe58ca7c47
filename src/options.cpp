/*
 * Turns the command line into the fields of an options struct, or into one error message for the
 * caller to print. A single getopt_long loop stores each option as it meets it; checks that need
 * the whole line, such as options that exclude each other and the required operand, come after the
 * loop. Errors go back through the string and the return value, and nothing is printed here.
 */
#include "options.h"

#include <cstring>
#include <getopt.h>

const char kUsage[] =
    "usage: spantree [OPTIONS] FILE\n"
    "Reads an edge list (one link per line: two names and a separator) from FILE,\n"
    "or from standard input when FILE is '-', and writes a graph file with a\n"
    "breadth-first spanning tree of every component, hung under a new root node 0.\n"
    "\n"
    "  -o, --output FILE       write to FILE (replaced only when the run succeeds)\n"
    "  -d, --separator SEP     separate the two names by SEP instead of ','; '\\t' is a tab\n"
    "  -c, --comment PREFIX    skip lines that begin with PREFIX; '\\t' is a tab\n"
    "  -l, --labels            carry every node's name into the graph file\n"
    "  -r, --report            print the tree report of every component instead\n"
    "      --html              write a page that shows the graph in a browser instead\n"
    "  -s, --stats             print a summary of the run on standard error\n"
    "  -q, --quiet             show no progress on a terminal\n"
    "  -h, --help              print this help and exit\n"
    "  -V, --version           print the version and exit\n"
    "\n"
    "Exit status: 0 done; 1 the input could not be read, the output could not be\n"
    "written, memory ran out or the graph is too large; 2 usage error.\n";

namespace {

// The value getopt_long gives --html, which has no short form.
constexpr int kHtml = 0x100;

// The two characters backslash and t stand for a tab; nothing else is an escape.
std::string unescape(const char* arg) { return strcmp(arg, "\\t") == 0 ? "\t" : arg; }

// How the offending option was written: "--name" for a long one, "-x" for a
// short one.
std::string option_name(char** argv, int optind, int optopt) {
  const char* arg = argv[optind - 1];
  if (strncmp(arg, "--", 2) == 0) return std::string(arg, strcspn(arg, "="));
  return std::string("-") + static_cast<char>(optopt);
}

}  // namespace

// Fields are set as options are met, so a repeated option keeps its last value, and *o may be
// partly filled when 2 is returned.
int parse_options(int argc, char** argv, options* o, std::string* err) {
  // With a null flag, getopt_long returns the last field, so a long option lands in the same case
  // as its short form. The all-zero entry ends the table.
  static const option kLong[] = {
      {"output", required_argument, nullptr, 'o'},
      {"separator", required_argument, nullptr, 'd'},
      {"comment", required_argument, nullptr, 'c'},
      {"labels", no_argument, nullptr, 'l'},
      {"report", no_argument, nullptr, 'r'},
      {"html", no_argument, nullptr, kHtml},
      {"stats", no_argument, nullptr, 's'},
      {"quiet", no_argument, nullptr, 'q'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  // Keeps getopt_long from printing messages of its own.
  opterr = 0;
  // getopt_long keeps its position in globals; this starts the scan at the first argument.
  optind = 1;
  int c;
  // The leading ':' makes a missing argument come back as ':' instead of '?', so it gets its own
  // message.
  while ((c = getopt_long(argc, argv, ":o:d:c:lrsqhV", kLong, nullptr)) != -1) {
    switch (c) {
      case 'o': o->output = optarg; break;
      case 'd':
      case 'c':
        if (*optarg == '\0') {
          *err =
              c == 'd' ? "the separator must not be empty" : "the comment prefix must not be empty";
          return 2;
        }
        (c == 'd' ? o->separator : o->comment) = unescape(optarg);
        break;
      case 'l': o->labels = true; break;
      case 'r': o->report = true; break;
      case kHtml: o->html = true; break;
      case 's': o->stats = true; break;
      case 'q': o->quiet = true; break;
      // Returns at once, so no FILE is needed and later arguments go unchecked: "-h --bogus" gives
      // help, "--bogus -h" an error.
      case 'h': o->what = options::action::help; return 0;
      case 'V': o->what = options::action::version; return 0;
      case ':':
        *err = "option '" + option_name(argv, optind, optopt) + "' needs an argument";
        return 2;
      default: {
        std::string name = option_name(argv, optind, optopt);
        // An unknown long option leaves optopt at 0, while "--html=x" sets it to kHtml and gives
        // the name "--html". An unknown short option sets optopt too, but its name, like "-x", has
        // just two characters.
        bool known = optopt != 0 && name.size() > 2;  // a long option given an argument
        *err = known ? "option '" + name + "' takes no argument" : "unknown option '" + name + "'";
        return 2;
      }
    }
  }
  // Tested after the loop, so the order of the two options does not matter.
  if (o->html && o->report) {
    *err = "--html and --report cannot be used together";
    return 2;
  }
  if (optind >= argc) {
    *err = "missing edge list";
    return 2;
  }
  // A lone "-" counts as an operand, not an option, so it arrives here as the input name.
  o->input = argv[optind];
  return 0;
}
