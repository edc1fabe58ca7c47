/*
 * Turns argv into settings in two stages. A getopt_long loop checks each value on its own and
 * stores it; the checks and defaults that need the whole command line, such as options that
 * exclude each other, come after the loop, since options may stand in any order. The helpers
 * return false for a bad value, and some set the message while others leave that to the caller. An
 * error ends the parse with 2 and leaves the struct partly filled. The scan works through getopt's
 * global variables, so two parses must not run at the same time.
 */
#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <getopt.h>
#include <string>
#include <string_view>
#include <vector>

#include "base/parallel.h"

// The extern declaration in the header gives this const array external linkage; without it the
// name would be local to this file. The text restates rules that the code below keeps, such as
// 'largest' being 1 and columns 1 and 2 for --link-attr, so the two must change together.
const char kUsage[] =
    "usage: spantree [OPTIONS] [FILE...]\n"
    "Reads an edge list (one link per line: two names and a separator) from the\n"
    "FILEs in turn, or from standard input when FILE is '-' or none is given, and\n"
    "writes a graph file in the LibSea format of the Walrus graph visualiser, with\n"
    "a breadth-first spanning tree of every component, hung under a new root node 0.\n"
    "To view it in Walrus: File -> Open; with --color, choose RGB in Color Scheme ->\n"
    "Node Color, Tree Link Color and Nontree Link Color (each Color Attribute then\n"
    "has 'color'); with --labels, tick Node Label -> name (a middle click on a node\n"
    "shows its name); then Rendering -> Start (later menu changes need Rendering ->\n"
    "Update; a second file in one session needs RGB chosen again).\n"
    "\n"
    "  -o, --output FILE       write to FILE (replaced only when the run succeeds)\n"
    "  -d, --separator SEP     separate the two names by SEP instead of ','; '\\t' is a tab\n"
    "  -f, --fields S,D        the names are columns S and D (from 1) of the line split\n"
    "                          at every separator; further columns are ignored\n"
    "  -w, --whitespace        columns separated by runs of spaces and tabs (names:\n"
    "                          columns 1 and 2 unless -f says otherwise)\n"
    "      --header            skip the first line of every FILE that is neither blank\n"
    "                          nor a comment\n"
    "  -c, --comment PREFIX    skip lines that begin with PREFIX (may be given several\n"
    "                          times); '\\t' is a tab; with -w, PREFIX must not begin\n"
    "                          with a blank\n"
    "  -a, --link-attr COLUMN[=NAME]\n"
    "                          give every link the value in COLUMN (a number from 1,\n"
    "                          or with --header the header's name for it) as its\n"
    "                          attribute NAME (default: the header's name, else colN),\n"
    "                          typed bool, int, double or string by its values, or as\n"
    "                          NAME:TYPE says; may be given up to 64 times. Lines are\n"
    "                          then split at every separator (as with -f 1,2)\n"
    "      --nodes FILE        node attributes from the table FILE (may be given\n"
    "                          several times): its first line names the columns, the\n"
    "                          first column holds a node's name and every other one\n"
    "                          an attribute (NAME:TYPE forces a type); split at every\n"
    "                          separator, with the edge list's comment rules\n"
    "  -l, --labels            carry every node's name into the graph file\n"
    "      --color=MODE        colour nodes and links by 'component' or by 'depth'\n"
    "                          (with --html, the colours the page opens in)\n"
    "      --color-by NAME     colour nodes and links by the attribute NAME of\n"
    "                          --link-attr or --nodes: a few values (strings, bools,\n"
    "                          at most 12 ints) by their own colours, most frequent\n"
    "                          first, numbers by their rank on a ramp; a node\n"
    "                          attribute colours each link as its destination, a\n"
    "                          link attribute each node as its tree link; with\n"
    "                          --html, the page opens coloured by it\n"
    "      --root NAME         grow the tree of NAME's component from NAME (may be given\n"
    "                          several times, once per component)\n"
    "      --root-by RULE      grow the other trees from their 'first' name (the source\n"
    "                          of their first line; the default) or from their node\n"
    "                          with the most links ('degree')\n"
    "      --parent-by RULE    hang every node from the neighbour one level up that\n"
    "                          reaches it first ('first', the default) or from the one\n"
    "                          with the most links ('degree'); depths stay the same\n"
    "      --keep K            keep only the K largest components (by nodes, ties to\n"
    "                          the first), those of the --root names among them;\n"
    "                          'largest' is 1\n"
    "      --depth D           keep only the nodes within D links of their tree's root\n"
    "      --max-nodes N       keep only the first N nodes of the breadth-first walks,\n"
    "                          the --root names' components first, then the others\n"
    "                          largest first, each level by level\n"
    "      --max-links M       the same, stopping before the input links between the\n"
    "                          nodes kept would pass M\n"
    "      --tree RULE         write one spanning tree by RULE (may be given several\n"
    "                          times, each tree under a name of its own in Walrus's\n"
    "                          Spanning Tree menu; the first numbers the nodes, level\n"
    "                          by level along it, and cuts the part kept, over which\n"
    "                          the others are grown): 'bfs[:ROOTS[:PARENTS]]'\n"
    "                          breadth-first, ROOTS 'first', 'degree' or '=NAME',\n"
    "                          PARENTS 'first' or 'degree' (default: as --root,\n"
    "                          --root-by and --parent-by say); 'max:ATTR' or\n"
    "                          'min:ATTR' the heaviest or lightest by the number\n"
    "                          --link-attr ATTR, from the roots --root and --root-by\n"
    "                          give\n"
    "  -r, --report            print the tree report of every component instead\n"
    "      --html              write a page that shows the graph in a browser instead\n"
    "                          (with several --tree, one that switches between them)\n"
    "      --title TEXT        the page's title and its pictures' names (default: the\n"
    "                          input's file name); the graph file's @name\n"
    "  -s, --stats             print a summary of the run on standard error\n"
    "  -q, --quiet             show no progress on a terminal\n"
    "  -j, --threads N         use N threads, 1 to 64 (default: the CPUs available, at most 16)\n"
    "  -h, --help              print this help and exit\n"
    "  -V, --version           print the version and exit\n"
    "\n"
    "Long options may be shortened to a beginning no other shares; numbers are\n"
    "decimal, leading zeros ignored.\n"
    "\n"
    "Edge lists as you find them:\n"
    "  tab-separated, '#' comments         spantree -d '\\t' -c '#' links.tsv\n"
    "  '%' comments, space-separated       spantree -w -c '%' out.konect\n"
    "    columns with weight and time\n"
    "  '|'-separated, four columns,        spantree -d '|' -f 1,2 -c '#' rel.txt\n"
    "    '#' comments\n"
    "  the same, the third column kept     spantree -d '|' -c '#' -a 3=rel rel.txt\n"
    "  comma-separated with a header line  spantree --header *.csv\n"
    "  CRLF line ends                      spantree links.csv\n"
    "A UTF-8 byte-order mark at the start of a FILE is dropped; quoted fields are\n"
    "not understood.\n"
    "\n"
    "The root matters: Walrus and the page lay every component out along its tree,\n"
    "from its root outwards. A tree grown from a name at the edge of the graph is\n"
    "deep, and crams the hubs and most of the graph into a corner; grown from a hub\n"
    "(--root-by degree), it is shallow and shows the graph around its centre. Use\n"
    "--root to put the node you care about there, and --parent-by degree to hang\n"
    "every node from its best-linked neighbour one level up, so that the paths\n"
    "from the root run through the hubs.\n"
    "\n"
    "Too big to look at? Keep a part, the rules taken in turn: --keep, --depth, then\n"
    "--max-nodes and --max-links. Roots and the tree are those of the whole graph;\n"
    "every link between two nodes kept is kept, and the graph file tells on a node\n"
    "how many of its tree children were cut ($cut). With several --tree, the first\n"
    "cuts, and the others are grown over the part kept (a =NAME not kept gives way\n"
    "to --root-by). '--root NAME --keep 1 --depth 2' keeps NAME's neighbourhood,\n"
    "'--root-by degree --max-nodes 2000' the hubs of the largest components.\n"
    "\n"
    "Exit status: 0 done; 1 the input could not be read, the output could not be\n"
    "written, memory ran out, the graph is too large, a --root names no node or\n"
    "shares its component with another, or an attribute's name or value cannot be;\n"
    "2 usage error.\n"
    "\n"
    "Examples:\n"
    "  spantree -o links.graph links.csv\n"
    "  spantree -d '\\t' -l --color=component -o links.graph links.tsv.gz\n"
    "  spantree --root-by degree --parent-by degree --html -o deps.html deps.csv\n"
    "\n"
    "The manual page, spantree(1), describes the graph file and every rule.\n";

namespace {

// The two characters backslash and t stand for a tab; nothing else is an
// escape. The view is of arg or of a literal.
std::string_view unescape(const char* arg) { return strcmp(arg, "\\t") == 0 ? "\t" : arg; }

// How the offending option was written: "--name" for a long one, "-x" for a
// short one.
std::string option_name(char** argv, int optind, int optopt) {
  const char* arg = argv[optind - 1];
  // Only the part before '=' is kept: '--html=x' gives '--html'. Without a '=', strcspn returns
  // the full length and the word stays whole.
  if (strncmp(arg, "--", 2) == 0) return std::string(arg, strcspn(arg, "="));
  return std::string("-") + static_cast<char>(optopt);
}

// The codes of long options without a short one.
enum : int {
  // Starts above every value of an unsigned char, so that no code here can equal a short option's
  // letter; both kinds are cases of the same switch.
  kHeader = 256,
  kColor,
  kHtml,
  kTitle,
  kRoot,
  kRootBy,
  kParentBy,
  kKeep,
  kDepth,
  kMaxNodes,
  kMaxLinks,
  kNodes,
  kColorBy,
  kTree
};

// A number as every numeric option takes it: decimal digits only (no sign,
// no blank), leading zeros ignored, so that 08 is 8 and 064 is 64 (never
// octal), from 1 to max. Moves *p past the digits; false when there are
// none or the value is out of range.
bool parse_number(const char** p, long max, long* n) {
  const char* digits = *p;
  long value = 0;
  // The value sticks at max + 1 once it is too large, so a long run of digits cannot grow it
  // further, yet every digit is still consumed. With a max of 64, '700' goes 7, 65, 65 and is
  // refused below.
  for (; **p >= '0' && **p <= '9'; ++*p) value = std::min(value * 10 + (**p - '0'), max + 1);
  // An unmoved pointer means that there was no digit. On failure *n keeps its old value, but *p
  // may have moved.
  if (*p == digits || value < 1 || value > max) return false;
  *n = value;
  return true;
}

// "S,D": two column numbers from 1. False for anything else.
bool parse_fields(const char* arg, int* source, int* destination) {
  // The largest 32-bit int, so that the casts to int below lose nothing.
  constexpr long kMaxColumn = 2147483647;
  long s = 0, d = 0;
  const char* p = arg;
  // The tests run from left to right on one pointer: '2,1' reads 2, steps over the comma, reads 1
  // and must then be at the end. '2', '2,' and '2,1x' each fail at a later step, and the results
  // are written only when all of them pass.
  if (!parse_number(&p, kMaxColumn, &s) || *p++ != ',' || !parse_number(&p, kMaxColumn, &d) ||
      *p != '\0') {
    return false;
  }
  *source = static_cast<int>(s);
  *destination = static_cast<int>(d);
  return true;
}

// A number from 1 to kMaxThreads.
bool parse_threads(const char* arg, int* threads) {
  long n = 0;
  const char* p = arg;
  // parse_number stops at the first character that is no digit, so the end of the string is tested
  // here: '8x' would otherwise pass as 8.
  if (!parse_number(&p, kMaxThreads, &n) || *p != '\0') return false;
  *threads = static_cast<int>(n);
  return true;
}

// The long options that begin with what follows "--" in name, each as
// "'--option'", after ": possibilities:"; empty unless there are two or
// more (getopt_long takes a prefix of one option for that option).
std::string ambiguous_candidates(const std::string& name, const option* options) {
  // name must be at least two characters long, or substr throws; the caller asks only for names
  // longer than that. For '--co' the prefix is 'co', which finds comment, color and color-by.
  std::string prefix = name.substr(2), list;
  int count = 0;
  // The entry with a null name ends the table, so the table must keep it.
  for (const option* o = options; o->name != nullptr; ++o) {
    if (strncmp(o->name, prefix.c_str(), prefix.size()) != 0) continue;
    list += std::string(" '--") + o->name + "'";
    ++count;
  }
  return count >= 2 ? list : "";
}

// True when prefix begins with a space or a tab, which --whitespace skips
// at the start of every line before it looks for a comment prefix.
bool begins_with_blank(const std::string& prefix) {
  // The prefixes have been through unescape by now, so one typed as '\t' arrives here as a real
  // tab.
  return !prefix.empty() && (prefix[0] == ' ' || prefix[0] == '\t');
}

// A number by the rule of parse_number, from least (0 or 1) to 2^31 - 1
// (no graph has more nodes or links); *err names the option otherwise.
bool parse_count(const char* arg, const char* option, int64_t least, int64_t* count,
                 std::string* err) {
  long n = 0;
  const char* p = arg;
  // parse_number refuses 0, so a value of zeros alone is recognised here when least is 0: '00'
  // skips the parse and n stays 0. The test for an empty argument is needed because strspn and
  // strlen are both 0 for it.
  const bool zero = least == 0 && *arg != '\0' && strspn(arg, "0") == strlen(arg);
  if (!zero && (!parse_number(&p, INT32_MAX, &n) || *p != '\0')) {
    *err = std::string("option '") + option + "' takes a number from " + std::to_string(least) +
           " to " + std::to_string(INT32_MAX) + ", not '" + arg + "'";
    return false;
  }
  *count = n;
  return true;
}

// The keep options: --keep K (or 'largest'), --depth D, --max-nodes N,
// --max-links M. False with *err set for a bad value.
bool parse_keep(int code, const char* arg, keep_rules* keep, std::string* err) {
  // --keep and --max-nodes start from 1, while --depth and --max-links also take 0. The caller
  // passes only the four keep codes, so the default case is --max-links; a new keep option needs a
  // case of its own.
  switch (code) {
    case kKeep:
      if (strcmp(arg, "largest") == 0) {
        keep->components = 1;
        return true;
      }
      return parse_count(arg, "--keep", 1, &keep->components, err);
    case kDepth: return parse_count(arg, "--depth", 0, &keep->depth, err);
    case kMaxNodes: return parse_count(arg, "--max-nodes", 1, &keep->nodes, err);
    default: return parse_count(arg, "--max-links", 0, &keep->links, err);
  }
}

// Resolves the --tree rules and makes the first one the walk's: its roots
// and parents replace --root, --root-by and --parent-by.
bool apply_tree_rules(convert_settings* s, std::string* err) {
  // Must run before the assignments below, because it is given the roots and rules of --root,
  // --root-by and --parent-by, which they overwrite. The caller makes sure that there is at least
  // one rule, so trees[0] exists.
  if (!resolve_tree_rules(&s->trees, s->roots, s->rootBy, s->parentBy, err)) return false;
  const tree_rule& first = s->trees[0];
  s->roots = first.rootNames;
  s->rootBy = first.rootBy;
  // A max or min tree numbers the nodes by its own parents: the walk's
  // are of no account, and the first rule's are the cheapest.
  s->parentBy = first.kind == tree_kind::bfs ? first.parentBy : parent_rule::first;
  return true;
}

}  // namespace

// GNU getopt_long normally moves the FILE words behind the options as it scans, so argv may be
// reordered in place and 'a.csv -l b.csv' leaves both files at the end.
int parse_options(int argc, char** argv, bool stdinIsTerminal, options* o, std::string* err) {
  // With a null flag, getopt_long returns the last member of the entry. Where that is a short
  // option's letter, both spellings reach the same case below. A new option needs an entry here
  // and a case in the switch, and a short form also needs its letter in the string given to
  // getopt_long.
  static const option kLong[] = {
      {"output", required_argument, nullptr, 'o'},
      {"separator", required_argument, nullptr, 'd'},
      {"comment", required_argument, nullptr, 'c'},
      {"labels", no_argument, nullptr, 'l'},
      {"report", no_argument, nullptr, 'r'},
      {"html", no_argument, nullptr, kHtml},
      {"title", required_argument, nullptr, kTitle},
      {"stats", no_argument, nullptr, 's'},
      {"quiet", no_argument, nullptr, 'q'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {"color", required_argument, nullptr, kColor},
      {"fields", required_argument, nullptr, 'f'},
      {"whitespace", no_argument, nullptr, 'w'},
      {"header", no_argument, nullptr, kHeader},
      {"threads", required_argument, nullptr, 'j'},
      {"root", required_argument, nullptr, kRoot},
      {"root-by", required_argument, nullptr, kRootBy},
      {"parent-by", required_argument, nullptr, kParentBy},
      {"keep", required_argument, nullptr, kKeep},
      {"depth", required_argument, nullptr, kDepth},
      {"max-nodes", required_argument, nullptr, kMaxNodes},
      {"max-links", required_argument, nullptr, kMaxLinks},
      {"link-attr", required_argument, nullptr, 'a'},
      {"nodes", required_argument, nullptr, kNodes},
      {"color-by", required_argument, nullptr, kColorBy},
      {"tree", required_argument, nullptr, kTree},
      {nullptr, 0, nullptr, 0},
  };
  // Stops getopt_long from printing messages of its own; the caller gets the text through *err
  // instead.
  opterr = 0;
  // 0, not 1: glibc then starts afresh, even after a scan that stopped
  // inside a word such as "-hq".
  optind = 0;
  convert_settings& s = o->settings;
  int c;
  // Whether -d was given must be remembered apart from its value: '-w -d ,' is refused too,
  // although a comma is what the separator would be anyway.
  bool separatorGiven = false;
  bool threadsGiven = false;
  // The leading ':' makes a missing argument come back as ':' instead of '?', so that the two
  // errors get different messages. A ':' after a letter means that the option takes an argument.
  while ((c = getopt_long(argc, argv, ":o:d:c:f:wj:a:lrsqhV", kLong, nullptr)) != -1) {
    switch (c) {
      case 'o':
        // An empty argument can reach this point, as in '--output=' or -o followed by an empty
        // word, since getopt_long checks only that there is one.
        if (*optarg == '\0') {
          *err = "the output file name must not be empty";
          return 2;
        }
        o->output = optarg;
        break;
      case 'd':
      case 'c':
        // Every line begins with the empty string, so an empty comment prefix would skip the whole
        // input.
        if (*optarg == '\0') {
          *err =
              c == 'd' ? "the separator must not be empty" : "the comment prefix must not be empty";
          return 2;
        }
        if (c == 'd') {
          s.load.separator = unescape(optarg);
          separatorGiven = true;
        } else {
          // Prefixes add up over several -c options, while a repeated -d replaces the separator
          // given before.
          s.load.comment.list.emplace_back(unescape(optarg));
        }
        break;
      case 'f':
        // Both columns are written together or not at all, and neither can be 0, which the link
        // attribute step at the end relies on to see that -f was not given.
        if (!parse_fields(optarg, &s.load.sourceField, &s.load.destinationField)) {
          *err = "the fields must be two column numbers from 1, as in '-f 2,1', not '" +
                 std::string(optarg) + "'";
          return 2;
        }
        break;
      case 'w': s.load.whitespace = true; break;
      case kHeader: s.load.header = true; break;
      case 'j':
        if (!parse_threads(optarg, &s.threads)) {
          *err = "the thread count must be a number from 1 to " + std::to_string(kMaxThreads) +
                 ", not '" + optarg + "'";
          return 2;
        }
        threadsGiven = true;
        break;
      case 'l': s.labels = true; break;
      case 'r': s.report = true; break;
      case kHtml: s.page = true; break;
      case kTitle:
        if (*optarg == '\0') {
          *err = "the title must not be empty";
          return 2;
        }
        s.title = optarg;
        break;
      case 's': o->stats = true; break;
      case 'q': o->quiet = true; break;
      case kColor:
        // Values must be written in full: getopt_long accepts shortened option names, but 'comp'
        // is refused here.
        if (strcmp(optarg, "component") == 0) {
          s.color = color_mode::component;
        } else if (strcmp(optarg, "depth") == 0) {
          s.color = color_mode::depth;
        } else {
          *err = std::string("option '--color' takes 'component' or 'depth', not '") + optarg + "'";
          return 2;
        }
        break;
      case kRoot:
        if (*optarg == '\0') {
          *err = "the --root name must not be empty";
          return 2;
        }
        // Names are kept in the order given, and a repeated one is stored again; the check against
        // --keep further down counts it once.
        o->settings.roots.push_back(optarg);
        break;
      case kRootBy:
        if (strcmp(optarg, "first") == 0) {
          o->settings.rootBy = root_rule::first;
        } else if (strcmp(optarg, "degree") == 0) {
          o->settings.rootBy = root_rule::degree;
        } else {
          *err = std::string("option '--root-by' takes 'first' or 'degree', not '") + optarg + "'";
          return 2;
        }
        break;
      case kParentBy:
        if (strcmp(optarg, "first") == 0) {
          o->settings.parentBy = parent_rule::first;
        } else if (strcmp(optarg, "degree") == 0) {
          o->settings.parentBy = parent_rule::degree;
        } else {
          *err =
              std::string("option '--parent-by' takes 'first' or 'degree', not '") + optarg + "'";
          return 2;
        }
        break;
      case kKeep:
      case kDepth:
      case kMaxNodes:
      case kMaxLinks:
        // parse_keep has already set *err to a message that names the option, so nothing is added
        // here.
        if (!parse_keep(c, optarg, &s.keep, err)) return 2;
        break;
      case 'a':
        // emplace_back returns the new element, which the parser fills in place. After a failure
        // the element stays in the list, which does no harm only because the parse ends here.
        if (!parse_link_attribute(optarg, &s.linkAttributes.emplace_back(), err)) return 2;
        break;
      case kColorBy:
        if (*optarg == '\0') {
          *err = "the --color-by name must not be empty";
          return 2;
        }
        s.colorBy = optarg;
        break;
      case kNodes:
        if (*optarg == '\0') {
          *err = "the --nodes file name must not be empty";
          return 2;
        }
        o->nodeTables.push_back(optarg);
        break;
      case kTree:
        // The order of the rules matters: the first one becomes the walk's in apply_tree_rules.
        if (!parse_tree_rule(optarg, &s.trees.emplace_back(), err)) return 2;
        break;
      // Returns at once, so what follows is not looked at, but an error before it still counts:
      // '-h -j 0' shows the help, '-j 0 -h' is a usage error.
      case 'h': o->what = options::action::help; return 0;
      case 'V': o->what = options::action::version; return 0;
      case ':':
        *err = "option '" + option_name(argv, optind, optopt) + "' needs an argument";
        return 2;
      default: {
        std::string name = option_name(argv, optind, optopt);
        // For a long option that was given an argument it does not take, getopt_long sets optopt
        // to the option's code; for an unknown or ambiguous long name it sets 0. An unknown short
        // option sets optopt too, but its name, such as '-x', is only two characters long.
        bool known = optopt != 0 && name.size() > 2;  // a long option given an argument
        // The length test keeps short options out: the rest of '-x' after two characters is empty,
        // and an empty prefix would match every entry of the table.
        std::string candidates = name.size() > 2 ? ambiguous_candidates(name, kLong) : "";
        if (known) {
          *err = "option '" + name + "' takes no argument";
        } else if (!candidates.empty()) {
          *err = "option '" + name + "' is ambiguous; possibilities:" + candidates;
        } else {
          *err = "unknown option '" + name + "'";
        }
        return 2;
      }
    }
  }
  // From here on the whole command line is known. The first conflict found is the one reported, so
  // the order of these checks decides the message when there are several.
  if (s.page && s.report) {
    *err = "--html and --report cannot be used together";
    return 2;
  }
  if (s.color != color_mode::none && s.report) {
    *err = "--color and --report cannot be used together";
    return 2;
  }
  if (s.load.whitespace && separatorGiven) {
    *err = "--whitespace and --separator cannot be used together";
    return 2;
  }
  if (s.load.whitespace) {
    // Checked here and not when -c is read, because -w may come after it. A single prefix that
    // begins with a blank is enough to refuse the run.
    for (const std::string& prefix : s.load.comment.list) {
      if (!begins_with_blank(prefix)) continue;
      *err = "with --whitespace, the comment prefix '" + prefix +
             "' can never match: it begins with a blank, and blanks at the start of a line "
             "are skipped";
      return 2;
    }
  }
  // Must come before the roots are counted below: with --tree, the roots that count are those of
  // the first rule, not those of --root.
  if (!s.trees.empty() && !apply_tree_rules(&s, err)) return 2;
  // The named roots' components are kept first: --keep must take them all.
  std::vector<std::string> named = s.roots;
  // std::unique drops only neighbouring duplicates, so the names are sorted first, in a copy that
  // leaves s.roots in the order given. Roots b, a, b become a, b, b and count as 2.
  std::sort(named.begin(), named.end());
  const auto distinct = std::unique(named.begin(), named.end()) - named.begin();
  // With '--keep 1 --root a --root b' this compares 1 with 2 and refuses the run before any input
  // is read.
  if (s.keep.components < distinct) {
    *err = "--keep " + std::to_string(s.keep.components) + " keeps fewer components than the " +
           std::to_string(distinct) + " --root names are in";
    return 2;
  }
  // --color together with --report has been refused above, so at most one of the two holds here
  // and the message names the right one.
  if (!s.colorBy.empty() && (s.color != color_mode::none || s.report)) {
    *err = std::string("--color-by and ") + (s.report ? "--report" : "--color") +
           " cannot be used together";
    return 2;
  }
  if (!s.linkAttributes.empty()) {
    *err = check_attribute_names(s.linkAttributes, s.load.header);
    // An empty message means that the names are in order; *err is overwritten either way.
    if (!err->empty()) return 2;
    // The cells are split at every separator: so are the names then.
    if (s.load.sourceField == 0 && !s.load.whitespace) {
      // -f takes columns from 1 only, so a 0 here did not come from it. '-a 3=rel' without -f thus
      // takes the two names from columns 1 and 2. With -w this is not needed, as those columns are
      // its default.
      s.load.sourceField = 1;
      s.load.destinationField = 2;
    }
  }
  // Asked for only without -j, so that a count given by the user is not replaced.
  if (!threadsGiven) s.threads = default_threads();
  // The scan has left optind at the first word that is no option, so the rest of argv is the
  // FILEs; with none, the range is empty.
  o->inputs.assign(argv + optind, argv + argc);
  if (o->inputs.empty()) {
    // Waiting for an edge list to be typed is refused only when no FILE was given; an explicit '-'
    // passes even on a terminal.
    if (stdinIsTerminal) {
      *err = "missing edge list";
      return 2;
    }
    // Stored like a '-' that was typed, so that later steps need no case for an empty list;
    // stdinByDefault keeps the difference.
    o->inputs.push_back("-");
    o->stdinByDefault = true;
  }
  // Standard input is one stream, and the first reading would leave nothing for a second: '- a.csv
  // -' counts 2 and is refused.
  if (std::count(o->inputs.begin(), o->inputs.end(), "-") > 1) {
    *err = "standard input ('-') may be named only once";
    return 2;
  }
  // the page's title: --title, else the first input's file name
  const std::string& first = o->inputs[0];
  // 'data/links.csv' has its last slash at 4 and gives 'links.csv'. Without a slash, find_last_of
  // returns npos, and npos + 1 wraps to 0, so the whole name is taken. Standard input has no file
  // name, hence the fixed title.
  s.pageTitle = !s.title.empty() ? s.title
                : first == "-"   ? std::string("spantree")
                                 : first.substr(first.find_last_of('/') + 1);
  return 0;
}
