// libFuzzer target: arbitrary bytes through loading, the component trees,
// the merge and the writer, into memory. The first byte chooses the
// separator, the comment prefix and --labels. Besides not crashing, every
// input must give a graph file that parses back into a spanning tree rooted
// at node 0, and component trees equal to those of the plain transcription.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "edge_list.h"
#include "link_pool.h"
#include "name_table.h"
#include "oracle.h"
#include "output.h"
#include "wtree.h"

namespace {

void require(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "fuzz check failed: %s\n", what);
    abort();
  }
}

// Reads the number after key at or after *at; moves *at past it.
long long number_after(const std::string& text, const char* key, size_t* at) {
  size_t found = text.find(key, *at);
  require(found != std::string::npos, key);
  *at = found + strlen(key);
  return strtoll(text.c_str() + *at, nullptr, 10);
}

void check_graph_file(const std::string& g, bool labels) {
  size_t at = 0;
  long long n = number_after(g, "\t@numNodes=", &at);
  long long l = number_after(g, "\t@numLinks=", &at);
  require(n >= 1, "at least the root");
  std::vector<std::pair<long long, long long>> links;
  for (long long i = 0; i < l; ++i) {
    long long s = number_after(g, "{ @source=", &at);
    long long d = number_after(g, "@destination=", &at);
    require(s >= 0 && s < n && d >= 0 && d < n, "link ends below the node count");
    links.emplace_back(s, d);
  }
  size_t linksEnd = g.find("\t];\n\t@paths=;");
  require(linksEnd != std::string::npos && g.find("{ @source=", at) > linksEnd,
          "as many link lines as counted");
  at = g.find("@name=$tree_link;");
  require(at != std::string::npos, "tree-link attribute");
  size_t end = g.find("\t\t\t];", at);
  std::vector<long long> tree;
  for (;;) {
    size_t next = g.find("{ @id=", at);
    if (next == std::string::npos || next > end) break;
    at = next;
    long long p = number_after(g, "{ @id=", &at);
    require(p >= 0 && p < l, "tree-link position below the link count");
    require(tree.empty() || p > tree.back(), "tree-link positions strictly ascending");
    tree.push_back(p);
  }
  // n - 1 tree links, each leading from a node already reached to a new
  // one, in the order a walk from the root takes them, reach every node.
  require(static_cast<long long>(tree.size()) == n - 1, "n - 1 tree links");
  std::vector<char> reached(static_cast<size_t>(n), 0);
  reached[0] = 1;
  std::vector<std::vector<long long>> children(static_cast<size_t>(n));
  for (long long p : tree) {
    auto [s, d] = links[static_cast<size_t>(p)];
    children[static_cast<size_t>(s)].push_back(d);
  }
  std::vector<long long> todo{0};
  long long seen = 1;
  while (!todo.empty()) {
    long long v = todo.back();
    todo.pop_back();
    for (long long c : children[static_cast<size_t>(v)]) {
      require(!reached[static_cast<size_t>(c)], "every node reached once");
      reached[static_cast<size_t>(c)] = 1;
      ++seen;
      todo.push_back(c);
    }
  }
  require(seen == n, "the tree links span the graph from the root");
  if (labels) {
    size_t names = g.find("@name=$name;");
    require(names != std::string::npos, "name attribute");
    long long last = 0;
    for (size_t p = names; (p = g.find("\t\t\t\t{ @id=", p)) != std::string::npos; ++last) {
      p += 10;
      require(strtoll(g.c_str() + p, nullptr, 10) == last + 1, "one name per node, in order");
    }
    require(last == n - 1, "a name for every node but the root");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kSeparators[] = {",", "\t", "::", ", "};
  const uint8_t choice = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  load_settings settings;
  settings.separator = kSeparators[choice & 3];
  settings.comment = choice & 4 ? "#" : "";
  const bool labels = choice & 8;

  size_t at = 0;
  read_function read = [&](char* buffer, size_t n) -> ssize_t {
    n = std::min(n, text.size() - at);
    n = std::min<size_t>(n, 1 + (choice >> 4) * 7);  // odd read sizes
    memcpy(buffer, text.data() + at, n);
    at += n;
    return static_cast<ssize_t>(n);
  };
  link_pool pool;
  name_table names(labels);
  load_counts counts;
  std::string err;
  require(load_edge_list(read, "'fuzz'", settings, &pool, &names, &counts, &err) == 0, "loads");
  pool.buildIndex(static_cast<int32_t>(names.size()));
  std::vector<std::unique_ptr<wtree>> trees;
  while (!pool.empty()) trees.push_back(std::make_unique<wtree>(&pool));

  std::vector<oracle_tree> slow = oracle_components(
      oracle_load(text, std::string(settings.separator), std::string(settings.comment)));
  require(slow.size() == trees.size(), "as many components as the oracle");
  node_labels nodeLabels;
  nodeLabels.names = &names;
  for (size_t t = 0; t < trees.size(); ++t) {
    const wtree& f = *trees[t];
    require(f.nodes == slow[t].nodes && f.treeLinks == slow[t].treeLinks &&
                f.numNodes == slow[t].numNodes && f.links.size() == slow[t].links.size(),
            "component tree equals the oracle's");
    for (size_t j = 0; j < f.links.size(); ++j) {
      require(f.links[j].source == slow[t].links[j].first &&
                  f.links[j].destination == slow[t].links[j].second,
              "component links equal the oracle's");
    }
    nodeLabels.identifiers.insert(nodeLabels.identifiers.end(), f.nodes.begin(), f.nodes.end());
  }

  wtree merged(&trees);
  std::string graph;
  output out(&graph, 4096);
  require(merged.outputWalrusFormat(out, labels ? &nodeLabels : nullptr) == 0, "writes");
  check_graph_file(graph, labels);
  return 0;
}
