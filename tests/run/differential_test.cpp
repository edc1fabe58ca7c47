// The whole run, as the executable does it, against the plain transcription
// in oracle.cpp: many seeded random edge lists, cut into several inputs at
// random bytes and read in random sizes, with every separator, comment
// prefixes, columns, blanks, header, labels, report and root setting, on
// one thread and on several, in blocks of a few bytes and of the usual size.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "graph_reader.h"
#include "oracle.h"
#include "run/tree_rule.h"
#include "test_support.h"

namespace {

using std::string;

enum class shape { mixed, pairs, chain, star };

string name_of(int i, std::mt19937& rng) {
  // Mostly short names, some beyond the length kept inline in the name table,
  // some with the bytes that --labels escapes or replaces.
  string n = "n" + std::to_string(i);
  switch (rng() % 16) {
    case 0: n += string(30, 'x'); break;
    case 1: n += "\"q\\\b\t\f"; break;
    case 2: n += string("\0\1\2\x7f\xff", 5); break;
    default: break;
  }
  return n;
}

// Blanks between the columns of a --whitespace line: a run of spaces and
// tabs.
string blanks(std::mt19937& rng) {
  string run;
  for (size_t i = 0, n = 1 + rng() % 3; i < n; ++i) run += rng() % 2 ? ' ' : '\t';
  return run;
}

// A cell of column c for the link attributes: a column of ints (one in
// eight a leading zero's string), of doubles, of bools or of strings, by c.
string value_cell(int c, std::mt19937& rng) {
  switch (c % 4) {
    case 0: return rng() % 8 == 0 ? "007" : std::to_string(static_cast<int>(rng() % 200) - 100);
    case 1: return std::to_string(rng() % 100) + "." + std::to_string(rng() % 100);
    case 2: return rng() % 2 ? "true" : "FALSE";
    default: return "w" + std::to_string(rng() % 100);
  }
}

// One line holding the link's two names by the rules of o, with further
// columns, empty ones among them, where the rules take columns (with link
// attributes, value_cell's).
string link_line(const string& source, const string& destination, const oracle_settings& o,
                 std::mt19937& rng) {
  const string separator(o.separator);
  if (!o.whitespace && o.sourceField == 0) return source + separator + destination;
  int s = o.sourceField > 0 ? o.sourceField : 1;
  int d = o.destinationField > 0 ? o.destinationField : 2;
  int columns = std::max(s, d) + static_cast<int>(rng() % 3) - (rng() % 8 == 0);
  string line = o.whitespace && rng() % 4 == 0 ? blanks(rng) : "";
  for (int c = 1; c <= columns; ++c) {
    if (c > 1) line += o.whitespace ? blanks(rng) : separator;
    if (c == s) {
      line += source;
    } else if (c == d) {
      line += destination;
    } else if (o.whitespace || rng() % 4 != 0) {
      line += o.valueColumns.empty() ? "w" + std::to_string(rng() % 100) : value_cell(c, rng);
    }
  }
  if (o.whitespace && rng() % 4 == 0) line += blanks(rng);
  return line;
}

string random_edge_list(shape s, const oracle_settings& o, std::mt19937& rng) {
  int names = 2 + static_cast<int>(rng() % 120);
  auto any = [&] { return static_cast<int>(rng() % static_cast<unsigned>(names)); };
  std::vector<std::pair<int, int>> links;
  switch (s) {
    case shape::mixed:
      for (int i = 0, m = static_cast<int>(rng() % 250); i < m; ++i)
        links.emplace_back(any(), any());
      break;
    case shape::pairs:
      for (int i = 0; i + 1 < names; i += 2) links.emplace_back(i, rng() % 3 ? i + 1 : i);
      break;
    case shape::chain:
      for (int i = 0; i + 1 < names; ++i) links.emplace_back(i, i + 1);
      break;
    case shape::star:
      for (int i = 1; i < names; ++i) links.emplace_back(rng() % 2 ? 0 : i, 0);
      break;
  }
  // Repeats in both directions and self-loops, then shuffled lines.
  for (size_t i = 0, extra = links.size() / 4; i < extra && !links.empty(); ++i) {
    auto l = links[rng() % links.size()];
    if (rng() % 2) std::swap(l.first, l.second);
    if (rng() % 3 == 0) l.second = l.first;
    links.push_back(l);
  }
  std::shuffle(links.begin(), links.end(), rng);

  std::vector<string> label(static_cast<size_t>(names));
  for (int i = 0; i < names; ++i) label[static_cast<size_t>(i)] = name_of(i, rng);
  const string separator(o.separator);
  const std::vector<string>& prefixes = o.comment.list;
  auto comment = [&] {
    string c = prefixes.empty() ? "#" : prefixes[rng() % prefixes.size()];
    return (o.whitespace && rng() % 2 ? blanks(rng) : "") + c + label[0] + separator + "c\n";
  };
  string text = rng() % 8 == 0 ? "\xEF\xBB\xBF" : "";
  if (o.header) {
    if (rng() % 2) text += comment() + (rng() % 2 ? "\n" : " \t\n");
    text += rng() % 2 ? "source" + separator + "target\n" : "nodes\n";
  }
  for (const auto& l : links) {
    if (!prefixes.empty() && rng() % 8 == 0) text += comment();
    text += link_line(label[static_cast<size_t>(l.first)], label[static_cast<size_t>(l.second)], o,
                      rng);
    switch (rng() % 10) {
      case 0: text += "\r\n"; break;
      case 1: text += "\r"; break;  // an ordinary byte: glues this line to the next
      case 2: text += "\n\n"; break;
      case 3: text += "\nnoseparator\n" + separator + "x\n"; break;
      case 4: text += "\n \t\n"; break;
      default: text += "\n";
    }
  }
  if (rng() % 2 && !text.empty()) text.pop_back();
  return text;
}

// Cuts text into one to three inputs at random bytes: a cut inside a line
// makes two lines.
std::vector<string> cut(const string& text, std::mt19937& rng) {
  std::vector<string> inputs;
  size_t at = 0;
  for (int pieces = 1 + static_cast<int>(rng() % 3); pieces > 1; --pieces) {
    size_t end = at + (text.size() > at ? rng() % (text.size() - at + 1) : 0);
    inputs.push_back(text.substr(at, end - at));
    at = end;
  }
  inputs.push_back(text.substr(at));
  return inputs;
}

// How the walk goes on several threads (tuning): levels from wideLevelEntries
// entries on (0: all of them) are expanded on the threads, and components
// below smallComponentLinks links (0: none) are walked many at once, in
// batches of about batchLinks links, when what the first component leaves
// is worth a plan by planDivisor (0: always).
struct walk_sizes {
  size_t wideLevelEntries;
  size_t smallComponentLinks;
  size_t batchLinks;
  size_t planDivisor;
};

// How the inputs are read: in blocks of blockBytes, which grow to hold about
// blockLines lines where the inputs come as regular files (their sizes
// known) and the run is on threads.
struct read_sizes {
  size_t blockBytes;
  size_t blockLines = 0;
  bool regularFiles = false;
};

// Every thread count gives the oracle's bytes; blocks of a few bytes make
// small inputs cross many blocks (and their lines grow blocks), chunks of
// the graph file's lists of a few lines make a small graph cross many chunks,
// and walk sizes of a few entries and links make a small graph take every
// way of the walk on several threads.
void expect_oracles_bytes(const std::vector<string>& texts, const oracle_settings& o, size_t chunk,
                          size_t outputBuffer, size_t chunkLines, const read_sizes& read,
                          const walk_sizes& walk,
                          const std::vector<int>& threadCounts = {1, 2, 7}) {
  string refusal;
  const string expected = oracle_convert(texts, o, &refusal);
  for (int threads : threadCounts) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    convert_settings settings = real_settings(o);
    settings.threads = threads;
    settings.tune.chunkLines = chunkLines;
    settings.tune.blockBytes = read.blockBytes;
    settings.tune.blockLines = read.blockLines;
    settings.tune.wideLevelEntries = walk.wideLevelEntries;
    settings.tune.smallComponentLinks = walk.smallComponentLinks;
    settings.tune.batchLinks = walk.batchLinks;
    settings.tune.planDivisor = walk.planDivisor;
    std::vector<input_source> inputs;
    for (const string& t : texts) {
      inputs.push_back(string_source(t, chunk));
      if (read.regularFiles) inputs.back().size = t.size();
    }
    if (!o.nodeTables.empty()) {
      std::vector<input_source> tables;
      for (const string& t : o.nodeTables) tables.push_back(string_source(t, chunk));
      settings.nodeTables = input_list(std::move(tables));
    }
    converted c = convert_sources(inputs, settings, outputBuffer);
    if (!refusal.empty()) {
      ASSERT_FALSE(c.ok);
      ASSERT_EQ(c.err, refusal);
      ASSERT_EQ(c.bytes, "");
      continue;
    }
    ASSERT_TRUE(c.ok) << c.err;
    ASSERT_EQ(c.bytes, expected);
  }
}

// The roots of a run on inputs, drawn by rng: half the runs keep the first
// rule alone, the others take the degree rule or one to three names, some of
// them given twice, sharing a component or on no line.
void draw_roots(const std::vector<string>& inputs, oracle_settings* o, std::mt19937& rng) {
  if (rng() % 2) return;
  if (rng() % 2) o->rootBy = root_rule::degree;
  std::vector<string> names;
  oracle_load(inputs, *o, &names);
  if (names.empty() || rng() % 3 == 0) return;
  for (size_t i = 0, n = 1 + rng() % 3; i < n; ++i) {
    o->roots.push_back(rng() % 16 == 0 ? "absent" : names[rng() % names.size()]);
  }
}

// A --tree list drawn by rng for a run of o: its first rule the walk's own
// as o asks for it, spelt in full or left to the defaults, or, when o
// takes attributes, in half the runs a max or min one by the values of one
// of them, of those in numeric (by their numbers from 1) when there are
// any; then one to three further trees, by the breadth-first rules and by
// the first attribute's values (a usage error, or an attribute that is no
// number, only fails the run).
std::vector<tree_rule> draw_trees(const oracle_settings& o, const std::vector<size_t>& numeric,
                                  std::mt19937& rng) {
  const char* const kRoots[] = {"first", "degree"};
  const char* const kParents[] = {"first", "degree"};
  std::vector<string> given;
  string weighedBy = "v1";  // the further max and min trees' attribute
  if (!o.valueColumns.empty() && rng() % 2 == 0) {
    // the attribute drawn before the kind, as the draws of the seeds have it
    const size_t pick = rng();
    const char* kind = rng() % 2 ? "max:" : "min:";
    weighedBy = "v" + std::to_string(numeric.empty() ? 1 + pick % o.valueColumns.size()
                                                     : numeric[pick % numeric.size()]);
    given.push_back(kind + weighedBy);
  } else if (rng() % 2 || !o.roots.empty()) {
    given.push_back("bfs");
  } else {
    given.push_back(string("bfs:") + kRoots[o.rootBy == root_rule::degree] + ":" +
                    kParents[o.parentBy == parent_rule::degree]);
  }
  std::vector<string> further = {"bfs:degree", "bfs:first:degree", "bfs:degree:degree",
                                 "bfs:first"};
  for (const char* kind : {"max:", "min:"}) {
    if (!o.valueColumns.empty() && given[0] != kind + weighedBy)
      further.push_back(kind + weighedBy);
  }
  std::shuffle(further.begin(), further.end(), rng);
  further.resize(1 + rng() % 3);
  given.insert(given.end(), further.begin(), further.end());
  std::vector<tree_rule> rules(given.size());
  string err;
  for (size_t k = 0; k < given.size(); ++k) parse_tree_rule(given[k].c_str(), &rules[k], &err);
  if (!resolve_tree_rules(&rules, o.roots, o.rootBy, o.parentBy, &err)) rules.resize(1);
  return rules;
}

// The attributes of o (by their numbers from 1) whose columns hold names
// on no line, which numbered_links can fill with numbers.
std::vector<size_t> nameless_attributes(const oracle_settings& o) {
  const int s = o.sourceField > 0 ? o.sourceField : 1;
  const int d = o.destinationField > 0 ? o.destinationField : 2;
  std::vector<size_t> out;
  for (size_t k = 0; k < o.valueColumns.size(); ++k) {
    if (o.valueColumns[k] != s && o.valueColumns[k] != d) out.push_back(k + 1);
  }
  return out;
}

// The links of inputs again, one a line by the rules of o, in one input:
// each value column that holds no name a number drawn by rng (small
// integers, many tied, or decimals), so that a max or min tree can be
// grown by any of them. Lines that are cut, glued or hold stray cells
// leave few columns of the random edge lists numeric.
std::vector<string> numbered_links(const std::vector<string>& inputs, const oracle_settings& o,
                                   std::mt19937& rng) {
  std::vector<string> names;
  const std::vector<oracle_link> pool = oracle_load(inputs, o, &names);
  const int s = o.sourceField > 0 ? o.sourceField : 1;
  const int d = o.destinationField > 0 ? o.destinationField : 2;
  // a number last, so that a name that ends in '\r' (an input cut after
  // one) does not lose it at the end of the line
  int columns = std::max(s, d) + 1;
  for (int c : o.valueColumns) columns = std::max(columns, c + 1);
  const string separator = o.whitespace ? " " : string(o.separator);
  const bool decimals = rng() % 2;
  string text = o.header ? "source" + separator + "target\n" : "";
  for (const oracle_link& l : pool) {
    for (int c = 1; c <= columns; ++c) {
      if (c > 1) text += separator;
      if (c == s) {
        text += names[static_cast<size_t>(l.first)];
      } else if (c == d) {
        text += names[static_cast<size_t>(l.second)];
      } else {
        text += std::to_string(rng() % 10);
        if (decimals) text += "." + std::to_string(rng() % 100);
      }
    }
    text += "\n";
  }
  return {text};
}

// The run of inputs with further trees, over the part keep cuts: the same
// outcome on every thread count, and a graph file that reads back with a
// spanning tree qualifier for every rule; a run at all when runs.
void expect_trees_alike(const std::vector<string>& texts, const oracle_settings& o,
                        const std::vector<tree_rule>& rules, const keep_rules& keep, bool runs) {
  converted first;
  for (int threads : {1, 2, 7}) {
    SCOPED_TRACE(std::to_string(threads) + " threads, with --tree");
    convert_settings settings = real_settings(o);
    settings.threads = threads;
    settings.trees = rules;
    settings.keep = keep;
    settings.tune.wideLevelEntries = 1;
    settings.tune.smallComponentLinks = 3;
    std::vector<input_source> inputs;
    for (const string& t : texts) inputs.push_back(string_source(t));
    converted c = convert_sources(inputs, settings);
    if (threads == 1) {
      first = c;
      ASSERT_TRUE(c.ok || !runs) << c.err;
      if (!c.ok) continue;
      parsed_graph g;
      string err;
      ASSERT_TRUE(read_graph_file(c.bytes, &g, &err)) << err;
      ASSERT_EQ(g.qualifiers.size(), rules.size());
      continue;
    }
    ASSERT_EQ(c.ok, first.ok);
    ASSERT_EQ(c.err, first.err);
    ASSERT_EQ(c.bytes, first.bytes);
  }
}

// One to two --nodes tables for the names of inputs, drawn by rng, in a
// third of the runs: columns t1, t2, ... of value_cell's, some cells empty
// and some rows short, rows in a random order with names given twice and
// names on no link among them, and comment lines. Names that the table's
// rules would split or read as a comment get no row.
void draw_node_tables(const std::vector<string>& inputs, oracle_settings* o, std::mt19937& rng) {
  if (rng() % 3 != 0) return;
  std::vector<string> names;
  oracle_load(inputs, *o, &names);
  std::vector<string> rows;
  for (const string& n : names) {
    bool split = n.find_first_of(" \t") != string::npos || n.find(o->separator) != string::npos;
    bool comment = false;
    for (const string& prefix : o->comment.list)
      comment = comment || n.compare(0, prefix.size(), prefix) == 0;
    if (!n.empty() && !split && !comment && rng() % 4 != 0) rows.push_back(n);
  }
  for (size_t i = 0, m = rng() % 3; i < m; ++i) rows.push_back("absent" + std::to_string(i));
  for (size_t i = 0, m = rows.empty() ? 0 : rng() % 3; i < m; ++i)
    rows.push_back(rows[rng() % rows.size()]);
  std::shuffle(rows.begin(), rows.end(), rng);
  const string separator(o->separator);
  auto gap = [&] { return o->whitespace ? blanks(rng) : separator; };
  int column = 1;
  for (size_t t = 0, tables = 1 + rng() % 2; t < tables; ++t) {
    int first = column, columns = 1 + static_cast<int>(rng() % 3);
    string text = "name";
    for (int c = 0; c < columns; ++c) text += gap() + "t" + std::to_string(column++);
    text += "\n";
    for (const string& row : rows) {
      if (!o->comment.list.empty() && rng() % 8 == 0) text += o->comment.list[0] + "x\n";
      string line = row;
      int cells = columns - (rng() % 6 == 0);
      for (int c = 0; c < cells; ++c) {
        // An empty cell only where the columns are not cut at blanks.
        line += gap() + (!o->whitespace && rng() % 5 == 0 ? "" : value_cell(first + c, rng));
      }
      text += line + "\n";
    }
    o->nodeTables.push_back(text);
  }
}

TEST(Differential, RandomEdgeListsGiveTheOraclesBytes) {
  const char* const kSeparators[] = {",", "\t", "::"};
  const std::vector<string> kComments[] = {{}, {"#"}, {"#", "%"}, {"//", "#"}};
  for (unsigned seed = 1; seed <= 900; ++seed) {
    std::mt19937 rng(seed);
    oracle_settings o;
    o.separator = kSeparators[rng() % 3];
    o.comment = kComments[rng() % 4];
    // A third of the runs take columns: at every separator, or at blanks.
    switch (rng() % 6) {
      case 0:
        o.sourceField = 1 + static_cast<int>(rng() % 4);
        o.destinationField = rng() % 5 == 0 ? o.sourceField : 1 + static_cast<int>(rng() % 4);
        break;
      case 1:
        o.whitespace = true;
        if (rng() % 2) {
          o.sourceField = 1 + static_cast<int>(rng() % 3);
          o.destinationField = 1 + static_cast<int>(rng() % 3);
        }
        break;
      default: break;
    }
    o.header = rng() % 4 == 0;
    o.labels = rng() % 2;
    o.report = rng() % 4 == 0;
    // A third of the runs take link attributes from one to three columns,
    // splitting at every separator where they did not. Drawn apart, as the
    // roots are.
    std::mt19937 valueRng(seed + 3000);
    if (valueRng() % 3 == 0) {
      if (o.sourceField == 0 && !o.whitespace) {
        o.sourceField = 1;
        o.destinationField = 2;
      }
      for (size_t k = 0, n = 1 + valueRng() % 3; k < n; ++k) {
        o.valueColumns.push_back(1 + static_cast<int>(valueRng() % 6));
      }
    }
    string text = random_edge_list(static_cast<shape>(seed % 4), o, rng);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<string> inputs = cut(text, rng);
    // Drawn apart, so that the draws above stay those of the runs before
    // roots could be chosen.
    std::mt19937 rootRng(seed);
    draw_roots(inputs, &o, rootRng);
    // Node tables, drawn apart as well; not with the tree report, which
    // has no attributes.
    std::mt19937 tableRng(seed + 4000);
    if (!o.report) draw_node_tables(inputs, &o, tableRng);
    size_t chunk = 1 + rng() % 64;
    size_t outputBuffer = rng() % 2 ? 256 : 1 << 20;
    size_t chunkLines = 1 + rng() % 5;
    read_sizes read{rng() % 4 == 0 ? size_t{1} << 20 : 1 + rng() % 48};
    // Every level on the threads, or the larger ones only: then a component
    // mixes levels taken both ways. Drawn apart, as the roots are.
    walk_sizes walk;
    walk.wideLevelEntries = rng() % 2 ? 0 : 1 + rng() % 24;
    // No component, or those below a few links, walked many at once, in
    // batches of one component or of a few.
    std::mt19937 walkRng(seed + 1000);
    walk.smallComponentLinks = walkRng() % 4 == 0 ? 0 : 1 + walkRng() % 12;
    walk.batchLinks = walkRng() % 3 == 0 ? 1 : 1 + walkRng() % 40;
    walk.planDivisor = walkRng() % 4 == 0 ? tuning().planDivisor : 0;
    // Half the runs read regular files, whose blocks grow past a first one
    // of fewer lines than asked for.
    std::mt19937 readRng(seed + 2000);
    read.regularFiles = readRng() % 2;
    read.blockLines = readRng() % 3 == 0 ? tuning().blockLines : 1 + readRng() % 6;
    // Half the runs hang every node from its best-linked neighbour.
    std::mt19937 parentRng(seed + 3000);
    if (parentRng() % 2) o.parentBy = parent_rule::degree;
    expect_oracles_bytes(inputs, o, chunk, outputBuffer, chunkLines, read, walk);
    if (HasFatalFailure()) return;
    // A quarter of the runs that write a graph file again with further
    // trees. Drawn apart, as the roots are.
    std::mt19937 treeRng(seed + 4000);
    string refusal;
    oracle_convert(inputs, o, &refusal);
    if (o.report || !refusal.empty() || treeRng() % 4 != 0) continue;
    // A max or min first tree by an attribute that is a number: one of
    // the input's, or, where it has none, one the links are written again
    // with (of its own draws, as the roots are).
    std::vector<std::vector<string>> cells;
    oracle_load(inputs, o, nullptr, &cells);
    std::vector<size_t> numeric;
    for (size_t k = 0; k < o.valueColumns.size(); ++k) {
      const string type = oracle_link_type(cells, k);
      if (type == "int" || type == "double") numeric.push_back(k + 1);
    }
    const bool renumber = numeric.empty();
    if (renumber) numeric = nameless_attributes(o);
    const std::vector<tree_rule> rules = draw_trees(o, numeric, treeRng);
    std::vector<string> treeInputs = inputs;
    if (renumber && !numeric.empty() && rules[0].kind != tree_kind::bfs) {
      std::mt19937 numberRng(seed + 5000);
      treeInputs = numbered_links(inputs, o, numberRng);
    }
    // A third of them cut a part, the named roots' components all kept.
    std::mt19937 keepRng(seed + 6000);
    auto below = [&keepRng](unsigned n) { return static_cast<int64_t>(keepRng() % n); };
    keep_rules keep;
    if (below(3) == 0) {
      if (below(2)) keep.components = static_cast<int64_t>(o.roots.size()) + 1 + below(2);
      if (below(2)) keep.depth = below(3);
      if (below(2)) keep.nodes = 1 + below(12);
      if (below(3) == 0) keep.links = below(12);
    }
    // a max or min first tree by a number, and the further ones by the same
    expect_trees_alike(treeInputs, o, rules, keep,
                       rules[0].kind != tree_kind::bfs && !numeric.empty());
    if (HasFatalFailure()) return;
  }
}

// Small shapes that walking many components at once must place right, each
// with the first rule, the degree rule, a root named in the middle and the
// degree rule for roots and parents alike, at
// component and batch sizes that end the runs of small components
// everywhere: before and after a large one, at a component walked ahead,
// after every component or a few; and once with the plan left out when the
// first component leaves little.
TEST(Differential, SmallShapesWalkedManyAtOnceGiveTheOraclesBytes) {
  std::mt19937 rng(23);
  auto line = [](int a, int b) { return "v" + std::to_string(a) + ",v" + std::to_string(b); };
  auto shuffled = [&rng](std::vector<string> lines) {
    std::shuffle(lines.begin(), lines.end(), rng);
    string text;
    for (const string& l : lines) text += l + "\n";
    return text;
  };
  std::vector<string> pairs, path, hub, loops;
  // Components of one link and of two, a node of two links between two of
  // one.
  for (int i = 0; i < 60; i += 3) {
    pairs.push_back(line(i, i + 1));
    if (i % 2) pairs.push_back(line(i + 2, i + 1));
  }
  // A path of 30 links among components of one.
  path = pairs;
  for (int i = 0; i < 30; ++i) path.push_back(line(100 + i, 101 + i));
  // A hub with leaves, some of them the ends of short paths, beside pairs.
  hub = pairs;
  for (int i = 1; i <= 12; ++i) {
    hub.push_back(line(200, 200 + i));
    if (i % 3 == 0) hub.push_back(line(200 + i, 300 + i));
  }
  // A self-loop alone, a link repeated both ways, a self-loop on a link's
  // end, and a repeated self-loop.
  loops = {line(400, 400), line(401, 402), line(402, 401), line(401, 402),
           line(403, 404), line(404, 404), line(405, 405), line(405, 405)};
  for (const string& p : pairs) loops.push_back(p);

  const std::vector<std::pair<const char*, string>> shapes = {{"pairs", shuffled(pairs)},
                                                              {"path", shuffled(path)},
                                                              {"hub", shuffled(hub)},
                                                              {"loops", shuffled(loops)}};
  const walk_sizes sizes[] = {{0, 1, 1, 0},  {0, 3, 1, 0},       {0, 3, 4, 0},
                              {4, 50, 7, 0}, {0, 1000, 1000, 0}, {0, 3, 4, 1}};
  for (const auto& [name, text] : shapes) {
    // The name on the middle line, in a component among the others.
    const size_t middle = text.find('\n', text.size() / 2) + 1;
    const string named = text.substr(middle, text.find(',', middle) - middle);
    for (int roots = 0; roots < 4; ++roots) {
      oracle_settings o;
      if (roots == 1 || roots == 3) o.rootBy = root_rule::degree;
      if (roots == 2) o.roots = {named};
      if (roots == 3) o.parentBy = parent_rule::degree;
      for (const walk_sizes& walk : sizes) {
        SCOPED_TRACE(string(name) + ", roots " + std::to_string(roots) + ", small " +
                     std::to_string(walk.smallComponentLinks) + ", batch " +
                     std::to_string(walk.batchLinks));
        expect_oracles_bytes({text}, o, 1 << 20, 1 << 20, 3, {1 << 20}, walk, {2, 3, 7});
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(Differential, BundledExampleMatchesTheOracleAndItsGraphFile) {
  string text = read_file(EXAMPLES_DIR "/network.csv");
  ASSERT_FALSE(text.empty());
  for (bool labels : {false, true}) {
    oracle_settings o;
    o.labels = labels;
    expect_oracles_bytes({text}, o, 1 << 20, 1 << 20, 3, {64}, {0, 4, 3, 0});
  }
  EXPECT_EQ(oracle_convert(text), read_file(EXAMPLES_DIR "/network.graph"));
}

}  // namespace
