// spantree: turns an edge list into a graph file with a breadth-first
// spanning tree, for a 3-D hyperbolic graph visualiser.
//
// Exit status: 0 done; 1 the input could not be read, the output could not
// be written, memory ran out, or the graph is too large; 2 usage error (a
// page of --html to a terminal among them).
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

#include "app/message.h"
#include "app/options.h"
#include "app/output_file.h"
#include "base/output.h"
#include "base/progress.h"
#include "input/input_list.h"
#include "run/convert.h"

namespace {

// Every message is escaped (app/message.h): the names and separators in it
// come from the command line and the files.
int fail(const std::string& message) {
  fprintf(stderr, "spantree: %s\n", escape_message(message).c_str());
  return 1;
}

void warn(const std::string& message) {
  fprintf(stderr, "spantree: warning: %s\n", escape_message(message).c_str());
}

// For --help and --version.
int print(const char* text) {
  output out(STDOUT_FILENO, 1 << 16);  // room for the whole text
  out.put(text);
  return out.flush() ? 0 : fail(std::string("cannot write output: ") + strerror(out.error()));
}

int usage_error(const std::string& message) {
  fprintf(stderr, "spantree: %s\nTry 'spantree --help'.\n", escape_message(message).c_str());
  return 2;
}

// A standard descriptor closed at start would be handed out by the next
// open(), and the graph file could land in the input file. Holding it on
// /dev/null opened the other way round keeps it failing as it would have.
void hold_closed_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
      open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
  }
}

void print_stats(const convert_counts& c, bool cut, double seconds) {
  auto line = [](const char* what, long long n) {
    fprintf(stderr, "spantree: %s: %lld\n", what, n);
  };
  line("lines", static_cast<long long>(c.load.lines));
  line("links", c.links);
  line("lines skipped", static_cast<long long>(c.load.skipped));
  line("comment lines skipped", static_cast<long long>(c.load.comments));
  line("distinct names", c.names);
  // With the keep rules, what follows describes the part kept.
  if (cut) {
    line("nodes dropped", c.droppedNodes);
    line("links dropped", c.droppedLinks);
    line("components dropped", c.droppedComponents);
  }
  line("components", c.components);
  fprintf(stderr, "spantree: largest component: %lld nodes, %lld links\n",
          static_cast<long long>(c.largestNodes), static_cast<long long>(c.largestLinks));
  line("tree links", c.treeLinks);
  line("non-tree links", c.links - c.droppedLinks - c.treeLinks);
  // Depths below each component's root, over every node but node 0.
  line("deepest tree depth", c.deepest);
  const int64_t nodes = c.names - c.droppedNodes;
  fprintf(stderr, "spantree: mean tree depth: %.2f\n",
          nodes > 0 ? static_cast<double>(c.depthSum) / static_cast<double>(nodes) : 0.0);
  line("self-loops", static_cast<long long>(c.load.selfLoops));
  // --tree: the first tree's figures are those above, and its weight
  // when it is a max or min one; every further tree's depths, and the
  // weight of a max or min one.
  const tree_weight& w = c.firstWeight;
  if (w.weighted && w.integer) {
    fprintf(stderr, "spantree: tree 1 (%s): weight %lld\n", escape_message(c.firstRule).c_str(),
            static_cast<long long>(w.intWeight));
  }
  if (w.weighted && !w.integer) {
    fprintf(stderr, "spantree: tree 1 (%s): weight %.17g\n", escape_message(c.firstRule).c_str(),
            w.weight);
  }
  for (size_t t = 0; t < c.trees.size(); ++t) {
    const convert_counts::tree_count& tree = c.trees[t];
    fprintf(stderr, "spantree: tree %zu (%s): deepest depth %d, mean depth %.2f", t + 2,
            escape_message(tree.rule).c_str(), tree.deepest,
            nodes > 0 ? static_cast<double>(tree.depthSum) / static_cast<double>(nodes) : 0.0);
    if (tree.weighted && tree.integer)
      fprintf(stderr, ", weight %lld", static_cast<long long>(tree.intWeight));
    if (tree.weighted && !tree.integer) fprintf(stderr, ", weight %.17g", tree.weight);
    fputc('\n', stderr);
  }
  if (!c.trees.empty()) line("links written for the further trees", c.treeLinksAdded);
  for (const attribute_count& a : c.attributes) {
    fprintf(stderr, "spantree: %s attribute $%s: %s, %llu values, %llu distinct\n",
            a.node ? "node" : "link", a.identifier.c_str(),
            std::string(type_keyword(a.type)).c_str(), static_cast<unsigned long long>(a.values),
            static_cast<unsigned long long>(a.distinct));
  }
  fprintf(stderr, "spantree: wall time: %.3f s\n", seconds);
}

int run(const options& o) {
  auto start = std::chrono::steady_clock::now();
  std::string err;
  // Each FILE is opened at its turn (input/input_list.h), so one that
  // cannot be opened fails the run there, still before anything is written.
  input_list inputs = input_list::files(o.inputs);
  bool toFile = !o.output.empty() && o.output != "-";
  output_file file;
  if (toFile && !file.open(o.output, &err)) return fail(err);
  // A page is one long line of base64 that no terminal shows usefully, as
  // compressors refuse to write compressed data there.
  if (o.settings.page && isatty(toFile ? file.fd() : STDOUT_FILENO)) {
    return usage_error(
        "--html does not write the page to a terminal: give -o FILE or redirect "
        "standard output");
  }

  // A progress line between the lines of a graph file on the same terminal
  // would only garble it.
  progress meter(!o.quiet && isatty(STDERR_FILENO) && (toFile || !isatty(STDOUT_FILENO)));
  convert_settings settings = o.settings;
  settings.meter = &meter;
  settings.attributeStats = o.stats;
  settings.nodeTables = input_list::files(o.nodeTables);
  convert_counts counts;
  output out(toFile ? file.fd() : STDOUT_FILENO);
  if (toFile) out.name = "'" + o.output + "'";
  bool converted = convert(inputs, settings, out, &counts, &err);
  meter.clear();
  if (!converted || (toFile && !file.commit(&err))) return fail(err);

  if (o.stdinByDefault && counts.inputs[0].lines == 0) {
    warn("standard input is empty (no FILE was given)");
  }
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string warning = no_link_warning(inputs.name(i), counts.inputs[i], settings.load);
    if (!warning.empty()) warn(warning);
  }
  if (counts.droppedNodes > 0 || counts.droppedLinks > 0) {
    auto many = [](int64_t n, const char* what) {
      return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    warn("kept a part of the graph: dropped " + many(counts.droppedNodes, "node") + ", " +
         many(counts.droppedLinks, "link") + " and " +
         many(counts.droppedComponents, "whole component"));
  }
  // Walrus opens a graph file without links but throws when it starts
  // drawing it; the page and the report have no such trouble.
  if (counts.links == counts.droppedLinks && !settings.page && !settings.report) {
    warn("the graph has no links; Walrus loads such a file but cannot draw it");
  }
  for (const std::string& warning : counts.warnings) warn(warning);
  if (counts.namesReplaced > 0) {
    warn(std::to_string(counts.namesReplaced) +
         (counts.namesReplaced == 1 ? " name contains" : " names contain") +
         " bytes 0x00-0x02, written as '?'");
  }
  if (o.stats) {
    print_stats(counts, !settings.keep.keepsAll(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  hold_closed_standard_descriptors();
  ignore_file_size_signal();
  options o;
  std::string err;
  if (parse_options(argc, argv, isatty(STDIN_FILENO) != 0, &o, &err) != 0) return usage_error(err);
  if (o.what == options::action::help) return print(kUsage);
  if (o.what == options::action::version) return print("spantree " SPANTREE_VERSION "\n");
  try {
    return run(o);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
}
