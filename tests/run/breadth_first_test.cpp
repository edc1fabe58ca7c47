// The trees of the graph file against a breadth-first search of the test's
// own over the file's links, for random graphs with repeated links,
// self-loops and several components, by either parent rule: every node at
// its distance from its component's root, hung from the right neighbour one
// level up, numbered level by level in the order of its parent and of the
// link that reaches it; the same bytes on any number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graph_reader.h"
#include "oracle.h"
#include "test_support.h"

namespace {

using std::string;

// Components of up to 60 names each, most of them with a few hubs that
// many links touch, a third of the links repeated (either way round) and
// some self-loops, lines shuffled.
string random_graph(std::mt19937& rng) {
  std::vector<std::pair<int, int>> links;
  int base = 0;
  for (int c = 0, components = 1 + static_cast<int>(rng() % 5); c < components; ++c) {
    const int names = 1 + static_cast<int>(rng() % 60);
    const int hubs = 1 + static_cast<int>(rng() % 3);
    auto any = [&] { return base + static_cast<int>(rng() % static_cast<unsigned>(names)); };
    auto hub = [&] { return base + static_cast<int>(rng() % static_cast<unsigned>(hubs)); };
    // A path through the component keeps it connected.
    for (int i = 1; i < names; ++i) links.emplace_back(base + i - 1, base + i);
    for (int i = 0, m = static_cast<int>(rng() % 120); i < m; ++i) {
      links.emplace_back(rng() % 2 ? hub() : any(), any());
    }
    if (names == 1) links.emplace_back(base, base);
    base += names;
  }
  for (size_t i = 0, extra = links.size() / 3; i < extra; ++i) {
    std::pair<int, int> l = links[rng() % links.size()];
    if (rng() % 2) std::swap(l.first, l.second);
    if (rng() % 5 == 0) l.second = l.first;
    links.push_back(l);
  }
  std::shuffle(links.begin(), links.end(), rng);
  string text;
  for (const auto& [a, b] : links)
    text += "v" + std::to_string(a) + ",v" + std::to_string(b) + "\n";
  return text;
}

// What the graph file g says of its trees, and their checks against its
// links: returns "" when they hold, else the first one that fails.
string check_trees(const parsed_graph& g, parent_rule rule) {
  const auto n = static_cast<size_t>(g.numNodes);
  std::vector<std::vector<int64_t>> neighbours(n);
  std::vector<int64_t> degree(n, 0);
  std::vector<int64_t> roots;
  for (const auto& [s, d] : g.links) {
    if (s == 0) {
      roots.push_back(d);
      continue;
    }
    if (s > d) return "link " + std::to_string(s) + " : " + std::to_string(d) + " leads back";
    neighbours[static_cast<size_t>(s)].push_back(d);
    neighbours[static_cast<size_t>(d)].push_back(s);
    ++degree[static_cast<size_t>(s)];
    if (d != s) ++degree[static_cast<size_t>(d)];
  }
  // Every node but 0 has one tree link, which leads to it from its parent.
  std::vector<int64_t> parent(n, -1), reachedBy(n, -1);
  for (const auto& [id, value] : g.attribute("$tree_link")->linkValues) {
    const auto& [s, d] = g.links[static_cast<size_t>(id)];
    if (parent[static_cast<size_t>(d)] != -1) return "node " + std::to_string(d) + " hung twice";
    parent[static_cast<size_t>(d)] = s;
    reachedBy[static_cast<size_t>(d)] = id;
  }
  // The search of every component from its root.
  std::vector<int64_t> distance(n, -1), component(n, -1);
  for (size_t c = 0; c < roots.size(); ++c) {
    std::queue<int64_t> todo;
    todo.push(roots[c]);
    distance[static_cast<size_t>(roots[c])] = 0;
    while (!todo.empty()) {
      const int64_t v = todo.front();
      todo.pop();
      component[static_cast<size_t>(v)] = static_cast<int64_t>(c);
      for (int64_t w : neighbours[static_cast<size_t>(v)]) {
        if (distance[static_cast<size_t>(w)] != -1) continue;
        distance[static_cast<size_t>(w)] = distance[static_cast<size_t>(v)] + 1;
        todo.push(w);
      }
    }
  }
  std::vector<int64_t> depth(n, 0);
  for (size_t v = 1; v < n; ++v) {
    const string node = "node " + std::to_string(v);
    const int64_t p = parent[v];
    if (p < 0 || p >= static_cast<int64_t>(v)) return node + " has no parent before it";
    depth[v] = p == 0 ? 0 : depth[static_cast<size_t>(p)] + 1;
    if (component[v] < 0 || depth[v] != distance[v]) return node + " is not at its distance";
    if (p == 0) continue;
    // The parent by the rule, of the neighbours one level up: the one
    // with the most links, the lowest number on a tie, or the lowest
    // number, which the walk expands first.
    int64_t best = -1;
    for (int64_t w : neighbours[v]) {
      if (distance[static_cast<size_t>(w)] != distance[v] - 1) continue;
      auto key = [&](int64_t u) {
        return std::make_pair(rule == parent_rule::degree ? degree[static_cast<size_t>(u)] : 0, -u);
      };
      if (best == -1 || key(w) > key(best)) best = w;
    }
    if (p != best)
      return node + " hangs from " + std::to_string(p) + ", not " + std::to_string(best);
    // Numbered after the node before it: by depth, then parent, then the
    // link that reached it.
    const size_t before = v - 1;
    if (parent[before] != 0 && component[before] == component[v] &&
        std::make_tuple(depth[before], parent[before], reachedBy[before]) >=
            std::make_tuple(depth[v], p, reachedBy[v])) {
      return node + " is numbered out of order";
    }
  }
  return "";
}

// The runs compared for one input: one thread, and on several every level
// and every component on the threads, or only the large ones.
struct walk_setup {
  int threads;
  size_t wideLevelEntries, smallComponentLinks, batchLinks, planDivisor;
};
constexpr walk_setup kSetups[] = {
    {1, 1 << 14, 1 << 13, 1 << 17, 10}, {2, 0, 0, 1, 0},         {4, 1, 5, 7, 0},
    {8, 6, 1 << 13, 1 << 17, 0},        {3, 3, 40, 1 << 17, 10},
};

TEST(BreadthFirst, EveryTreeIsABreadthFirstTreeByItsParentRule) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    const string text = random_graph(rng);
    for (parent_rule parents : {parent_rule::first, parent_rule::degree}) {
      for (root_rule roots : {root_rule::first, root_rule::degree}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", parents by " +
                     (parents == parent_rule::degree ? "degree" : "first") + ", roots by " +
                     (roots == root_rule::degree ? "degree" : "first"));
        string bytes;
        for (const walk_setup& w : kSetups) {
          convert_settings settings;
          settings.parentBy = parents;
          settings.rootBy = roots;
          settings.threads = w.threads;
          settings.tune.wideLevelEntries = w.wideLevelEntries;
          settings.tune.smallComponentLinks = w.smallComponentLinks;
          settings.tune.batchLinks = w.batchLinks;
          settings.tune.planDivisor = w.planDivisor;
          converted c = convert_sources({string_source(text)}, settings);
          ASSERT_TRUE(c.ok) << c.err;
          if (bytes.empty()) {
            bytes = c.bytes;
          } else {
            // Not shown: the files run to thousands of lines.
            ASSERT_TRUE(c.bytes == bytes) << "other bytes on " << w.threads << " threads";
          }
        }
        parsed_graph g;
        string err;
        ASSERT_TRUE(read_graph_file(bytes, &g, &err)) << err;
        ASSERT_EQ(check_trees(g, parents), "");
        // The first rule is the walk as it always was.
        if (parents == parent_rule::first) {
          oracle_settings o;
          o.rootBy = roots;
          ASSERT_TRUE(bytes == oracle_convert(text, o)) << "not the walk's bytes";
        }
      }
    }
  }
}

// A fixture where the two rules part: d is reached first from b, which has
// fewer links than c; g's two neighbours one level up are tied, and the
// lower number wins. The degree rule numbers c's children e, d, f in the
// order of c's lines.
TEST(BreadthFirst, TheDegreeRuleHangsANodeFromItsBestLinkedNeighbour) {
  const string text = "a,b\na,c\nb,d\nc,e\nc,d\nc,f\nd,g\ne,g\nb,b\nc,e\n";
  for (parent_rule parents : {parent_rule::first, parent_rule::degree}) {
    convert_settings settings;
    settings.parentBy = parents;
    settings.labels = true;
    converted c = convert_sources({string_source(text)}, settings);
    ASSERT_TRUE(c.ok) << c.err;
    parsed_graph g;
    string err;
    ASSERT_TRUE(read_graph_file(c.bytes, &g, &err)) << err;
    std::map<int64_t, string> name;
    for (const auto& [id, value] : g.attribute("$name")->nodeValues) name[id] = value;
    string tree;
    for (const auto& [id, value] : g.attribute("$tree_link")->linkValues) {
      const auto& [s, d] = g.links[static_cast<size_t>(id)];
      if (s != 0) tree += name[s] + ">" + name[d] + " ";
    }
    EXPECT_EQ(tree,
              parents == parent_rule::degree
                  ? "\"a\">\"b\" \"a\">\"c\" \"c\">\"e\" \"c\">\"d\" \"c\">\"f\" \"e\">\"g\" "
                  : "\"a\">\"b\" \"a\">\"c\" \"b\">\"d\" \"c\">\"e\" \"c\">\"f\" \"d\">\"g\" ");
    EXPECT_EQ(check_trees(g, parents), "");
  }
}

}  // namespace
