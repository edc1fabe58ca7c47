#include "graph/keep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "graph/level_walk.h"
#include "graph/link_pool.h"
#include "graph/link_ranks.h"
#include "graph/parent_choice.h"
#include "graph/wtree.h"
#include "load/loader.h"
#include "load/name_shards.h"
#include "test_support.h"

namespace {

using std::string;

// An edge list loaded and walked as a run does it, the named roots' components
// walked first from their names and then put in their places; the pool
// keeps its links, for the ranks and for the checks.
struct walked {
  link_pool pool;
  name_shards names{true};
  wtree tree;
  std::vector<int32_t> roots;  // the identifiers of the named roots

  walked(const string& text, const std::vector<string>& named, level_walk* wide = nullptr,
         parent_choice* parents = nullptr) {
    load_counts counts;
    string err;
    if (!load_csv_file(string_source(text), load_settings(), &pool, &names, &counts, &err)) {
      throw std::runtime_error(err);
    }
    pool.buildIndex(static_cast<int32_t>(names.size()));
    for (const string& name : named) {
      roots.push_back(static_cast<int32_t>(names.find(name)));
      tree.walkTree(&pool, roots.back(), wide, parents);
    }
    while (!pool.empty()) tree.walkTree(&pool, pool.nextSeed().source, wide, parents);
    tree.mergeTrees(roots.size());
  }

  string name(int32_t node) const {
    return string(names.name(tree.nodes[static_cast<size_t>(node - 1)]));
  }
};

keep_rules rules_of(int64_t components, int64_t depth, int64_t nodes, int64_t links) {
  keep_rules r;
  r.components = components;
  r.depth = depth;
  r.nodes = nodes;
  r.links = links;
  return r;
}

constexpr int64_t kAll = keep_rules::kAll;

// The kept tree as names: every component's links ("a>b" a tree link,
// "a-b" another), components apart by " | "; then the cuts ("0:2 c:1").
string shown(const walked& w, const keep_result& r) {
  string text;
  std::vector<bool> tree(w.tree.links.size());
  for (int32_t p : w.tree.treeLinks) tree[static_cast<size_t>(p)] = true;
  for (const component_span& c : w.tree.components) {
    if (!text.empty()) text += " |";
    if (c.links == 1) text += " " + w.name(c.firstNode);
    for (int32_t j = c.firstLink + 1; j < c.firstLink + c.links; ++j) {
      const wlink& l = w.tree.links[static_cast<size_t>(j)];
      text += " " + w.name(l.source) + (tree[static_cast<size_t>(j)] ? ">" : "-") +
              w.name(l.destination);
    }
  }
  text += " ;";
  for (const node_cut& cut : r.cuts) {
    text +=
        " " + (cut.node == 0 ? string("0") : w.name(cut.node)) + ":" + std::to_string(cut.children);
  }
  return text.substr(1);
}

TEST(Keep, EachRuleKeepsItsPart) {
  // Components: {a..f} 6 nodes with a cycle, {x,y,z} 3, {p,q} 2, {s,t} 2,
  // {u} a self-loop alone.
  const string graph = "a,b\na,c\nb,d\nc,e\nd,e\nx,y\np,q\ny,z\ne,f\nu,u\ns,t\n";
  const struct {
    const char* what;
    std::vector<string> roots;
    keep_rules rules;
    const char* kept;
  } cases[] = {
      {"everything",
       {},
       rules_of(kAll, kAll, kAll, kAll),
       "a>b a>c b>d c>e d-e e>f | x>y y>z | p>q | u-u | s>t ;"},
      {"the largest", {}, rules_of(1, kAll, kAll, kAll), "a>b a>c b>d c>e d-e e>f ; 0:4"},
      {"the three largest: of the two of 2 nodes, the first",
       {},
       rules_of(3, kAll, kAll, kAll),
       "a>b a>c b>d c>e d-e e>f | x>y y>z | p>q ; 0:2"},
      {"more than there are",
       {},
       rules_of(9, kAll, kAll, kAll),
       "a>b a>c b>d c>e d-e e>f | x>y y>z | p>q | u-u | s>t ;"},
      {"a named root's component counts first, in its place",
       {"t"},
       rules_of(2, kAll, kAll, kAll),
       "a>b a>c b>d c>e d-e e>f | t>s ; 0:3"},
      {"depth 0: the roots alone",
       {},
       rules_of(kAll, 0, kAll, kAll),
       "a | x | p | u-u | s ; a:2 x:1 p:1 s:1"},
      {"depth 2: the link between two kept nodes of level 2 stays",
       {},
       rules_of(kAll, 2, kAll, kAll),
       "a>b a>c b>d c>e d-e | x>y y>z | p>q | u-u | s>t ; e:1"},
      {"a named root's neighbourhood", {"d"}, rules_of(1, 1, kAll, kAll), "d>b d>e ; 0:4 b:1 e:2"},
      {"the first nodes, the largest component first",
       {},
       rules_of(kAll, kAll, 8, kAll),
       "a>b a>c b>d c>e d-e e>f | x>y ; 0:3 y:1"},
      {"the first nodes, each level by level",
       {},
       rules_of(kAll, kAll, 4, kAll),
       "a>b a>c b>d ; 0:4 c:1"},
      {"the links stop the cut at the node that would pass them (e, with two), and leave out "
       "every node after it, the roots of no links too",
       {},
       rules_of(kAll, kAll, kAll, 4),
       "a>b a>c b>d ; 0:4 c:1"},
      {"a node that reaches them is kept",
       {},
       rules_of(kAll, kAll, kAll, 5),
       "a>b a>c b>d c>e d-e ; 0:4 e:1"},
      {"no links: one root", {}, rules_of(kAll, kAll, kAll, 0), "a ; 0:4 a:2"},
      {"the rules in turn: the largest two, depth 1, 4 nodes",
       {},
       rules_of(2, 1, 4, kAll),
       "a>b a>c | x ; 0:3 b:1 c:1 x:1"},
      {"a named root's component first under the cut",
       {"z"},
       rules_of(kAll, kAll, 4, kAll),
       "a | z>y y>x ; 0:3 a:2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    walked w(graph, c.roots);
    const keep_result r = keep_part(&w.tree, c.rules, w.roots);
    EXPECT_EQ(shown(w, r), c.kept);
  }
}

// An oracle for what the rules keep, by its own breadth-first walks over an
// adjacency list of the input: component sizes, each node's distance from
// its component's root and its place in the walk.
struct oracle {
  std::vector<std::vector<int32_t>> adjacent;    // by identifier, in input order
  std::vector<std::vector<int32_t>> components;  // identifiers in walk order, in seed order
  std::vector<int32_t> distance, parent;         // parent -1 for a root

  oracle(const huge_vector<wlink>& links, int32_t ids, const std::vector<int32_t>& roots,
         bool byDegree)
      : adjacent(static_cast<size_t>(ids)),
        distance(static_cast<size_t>(ids), -1),
        parent(static_cast<size_t>(ids), -1) {
    for (const wlink& l : links) {
      adjacent[static_cast<size_t>(l.source)].push_back(l.destination);
      if (l.source != l.destination) {
        adjacent[static_cast<size_t>(l.destination)].push_back(l.source);
      }
    }
    // Which named root, if any, each identifier's component holds, found
    // by a search from each root.
    std::vector<int32_t> rootOf(static_cast<size_t>(ids), -1);
    for (int32_t r : roots) {
      std::vector<int32_t> stack{r};
      rootOf[static_cast<size_t>(r)] = r;
      while (!stack.empty()) {
        int32_t v = stack.back();
        stack.pop_back();
        for (int32_t u : adjacent[static_cast<size_t>(v)]) {
          if (rootOf[static_cast<size_t>(u)] < 0) {
            rootOf[static_cast<size_t>(u)] = r;
            stack.push_back(u);
          }
        }
      }
    }
    for (const wlink& l : links) {
      if (distance[static_cast<size_t>(l.source)] >= 0) continue;
      const int32_t root = rootOf[static_cast<size_t>(l.source)] >= 0
                               ? rootOf[static_cast<size_t>(l.source)]
                               : l.source;
      std::vector<int32_t> order{root};
      distance[static_cast<size_t>(root)] = 0;
      for (size_t i = 0; i < order.size(); ++i) {
        const int32_t v = order[i];
        for (int32_t u : adjacent[static_cast<size_t>(v)]) {
          if (distance[static_cast<size_t>(u)] < 0) {
            distance[static_cast<size_t>(u)] = distance[static_cast<size_t>(v)] + 1;
            parent[static_cast<size_t>(u)] = v;
            order.push_back(u);
          }
        }
      }
      if (byDegree) hang_by_degree(&order);
      components.push_back(order);
    }
  }

  // The degree rule for parents: each node hangs from its neighbour one
  // level up with the most links, the lower number on a tie, and a level is
  // numbered in the order of its parents' numbers, each parent's children
  // in the order of its list. The levels are those of the walk above.
  void hang_by_degree(std::vector<int32_t>* order) {
    std::map<int32_t, size_t> number;  // by identifier: place in the new order
    std::vector<int32_t> renumbered{(*order)[0]};
    number[(*order)[0]] = 0;
    for (size_t begin = 1; begin < order->size();) {
      const int32_t depth = distance[static_cast<size_t>((*order)[begin])];
      size_t end = begin;
      while (end < order->size() && distance[static_cast<size_t>((*order)[end])] == depth) ++end;
      std::vector<std::pair<std::pair<size_t, size_t>, int32_t>>
          level;  // (parent, list place), node
      for (size_t i = begin; i < end; ++i) {
        const int32_t w = (*order)[i];
        int32_t best = -1;
        for (int32_t x : adjacent[static_cast<size_t>(w)]) {
          if (distance[static_cast<size_t>(x)] != depth - 1) continue;
          const size_t links = adjacent[static_cast<size_t>(x)].size();
          if (best < 0 || links > adjacent[static_cast<size_t>(best)].size() ||
              (links == adjacent[static_cast<size_t>(best)].size() && number[x] < number[best])) {
            best = x;
          }
        }
        parent[static_cast<size_t>(w)] = best;
        const std::vector<int32_t>& list = adjacent[static_cast<size_t>(best)];
        const auto at = static_cast<size_t>(std::find(list.begin(), list.end(), w) - list.begin());
        level.push_back({{number[best], at}, w});
      }
      std::sort(level.begin(), level.end());
      for (const auto& entry : level) {
        number[entry.second] = renumbered.size();
        renumbered.push_back(entry.second);
      }
      begin = end;
    }
    *order = renumbered;
  }

  // Whether each identifier is kept, by the rules read on their own.
  std::vector<bool> kept(const keep_rules& rules, const std::vector<int32_t>& roots) const {
    std::vector<size_t> rank;
    for (int32_t r : roots) {
      for (size_t c = 0; c < components.size(); ++c) {
        if (components[c][0] == r) rank.push_back(c);
      }
    }
    std::vector<size_t> others;
    for (size_t c = 0; c < components.size(); ++c) {
      if (std::find(rank.begin(), rank.end(), c) == rank.end()) others.push_back(c);
    }
    // Largest first; of equal ones, the first: each time the first of the
    // largest left.
    while (!others.empty()) {
      size_t best = 0;
      for (size_t i = 1; i < others.size(); ++i) {
        if (components[others[i]].size() > components[others[best]].size()) best = i;
      }
      rank.push_back(others[best]);
      others.erase(others.begin() + static_cast<long>(best));
    }
    std::vector<bool> in(distance.size(), false);
    int64_t nodes = 0, links = 0;
    for (size_t i = 0; i < rank.size() && static_cast<int64_t>(i) < rules.components; ++i) {
      for (int32_t v : components[rank[i]]) {
        if (distance[static_cast<size_t>(v)] > rules.depth) continue;
        int64_t added = 0;
        for (int32_t u : adjacent[static_cast<size_t>(v)])
          added += in[static_cast<size_t>(u)] || u == v;
        if (nodes + 1 > rules.nodes || links + added > rules.links) return in;
        in[static_cast<size_t>(v)] = true;
        ++nodes;
        links += added;
      }
    }
    return in;
  }
};

// An undirected link by identifiers, its lower end first.
std::pair<int32_t, int32_t> ends(int32_t a, int32_t b) { return {std::min(a, b), std::max(a, b)}; }

TEST(Keep, KeepsWhatTheRulesSayOnRandomGraphs) {
  std::mt19937 rng(7);
  level_walk two(2, 0);
  parent_choice degree(1, 0);
  for (int round = 0; round < 400; ++round) {
    // Many small components and a few larger ones, repeats and self-loops.
    const int names = 3 + static_cast<int>(rng() % 60);
    const int links = 1 + static_cast<int>(rng() % 120);
    const int spread = 1 + static_cast<int>(rng() % 6);
    string text;
    std::vector<string> sources;
    for (int i = 0; i < links; ++i) {
      const int a = static_cast<int>(rng() % static_cast<unsigned>(names));
      const int b = rng() % 8 == 0
                        ? a
                        : (a + static_cast<int>(rng() % static_cast<unsigned>(spread * 2 + 1)) -
                           spread + names) %
                              names;
      text += "n" + std::to_string(a) + ",n" + std::to_string(b) + "\n";
      sources.push_back("n" + std::to_string(a));
    }
    std::vector<string> named;
    if (round % 3 == 1) named.push_back(sources[rng() % sources.size()]);
    auto pick = [&rng](int64_t most, int64_t least) {
      return rng() % 3 == 0 ? kAll
                            : least + static_cast<int64_t>(rng() % static_cast<unsigned>(most));
    };
    keep_rules rules = rules_of(pick(6, 1), pick(5, 0), pick(40, 1), pick(60, 0));
    if (rules.components < static_cast<int64_t>(named.size())) rules.components = kAll;
    SCOPED_TRACE(text + "rules " + std::to_string(rules.components) + " " +
                 std::to_string(rules.depth) + " " + std::to_string(rules.nodes) + " " +
                 std::to_string(rules.links) + (named.empty() ? "" : " root " + named[0]) +
                 (round % 4 == 3 ? ", parents by degree" : ""));

    // Every fourth round hangs the nodes by the degree rule.
    const bool byDegree = round % 4 == 3;
    walked w(text, named, round % 2 == 0 ? nullptr : &two, byDegree ? &degree : nullptr);
    const oracle o(w.pool.links, w.pool.identifiers(), w.roots, byDegree);
    const std::vector<bool> in = o.kept(rules, w.roots);
    const keep_result r = keep_part(&w.tree, rules, w.roots);
    const wtree& t = w.tree;

    // The kept nodes, in the order of the whole walk: components in seed
    // order, each in walk order.
    std::vector<int32_t> expected;
    std::map<int32_t, int32_t> cutOf;  // by identifier: tree children not kept
    int32_t componentsCut = 0;
    for (const std::vector<int32_t>& c : o.components) {
      bool any = false;
      for (int32_t v : c) {
        if (!in[static_cast<size_t>(v)]) continue;
        expected.push_back(v);
        any = true;
      }
      componentsCut += !any;
      for (int32_t v : c) {
        const int32_t p = o.parent[static_cast<size_t>(v)];
        if (!in[static_cast<size_t>(v)] && p >= 0 && in[static_cast<size_t>(p)]) ++cutOf[p];
      }
    }
    ASSERT_EQ(std::vector<int32_t>(t.nodes.begin(), t.nodes.end()), expected);
    ASSERT_EQ(t.numNodes, static_cast<int32_t>(expected.size()) + 1);

    // Every input link between kept nodes, and no other, by its ends.
    std::multiset<std::pair<int32_t, int32_t>> wanted, got;
    for (const wlink& l : w.pool.links) {
      if (in[static_cast<size_t>(l.source)] && in[static_cast<size_t>(l.destination)]) {
        wanted.insert(ends(l.source, l.destination));
      }
    }
    auto id = [&t](int32_t node) { return t.nodes[static_cast<size_t>(node - 1)]; };
    for (const wlink& l : t.links) {
      if (l.source != 0) got.insert(ends(id(l.source), id(l.destination)));
    }
    EXPECT_EQ(got, wanted);

    // Each kept node reached by the tree link from its parent in the whole
    // walk, the spans tiling the lists.
    ASSERT_EQ(t.treeLinks.size(), expected.size());
    for (size_t i = 0; i < t.treeLinks.size(); ++i) {
      const wlink& l = t.links[static_cast<size_t>(t.treeLinks[i])];
      ASSERT_EQ(l.destination, static_cast<int32_t>(i) + 1);
      const int32_t p = o.parent[static_cast<size_t>(expected[i])];
      EXPECT_EQ(l.source == 0 ? -1 : id(l.source), p);
      if (i > 0) {
        EXPECT_LT(t.treeLinks[i - 1], t.treeLinks[i]);
      }
    }
    int32_t node = 1, link = 0;
    for (const component_span& c : t.components) {
      EXPECT_EQ(c.firstNode, node);
      EXPECT_EQ(c.firstLink, link);
      int32_t deepest = 0;
      int64_t sum = 0;
      for (int32_t v = c.firstNode; v < c.firstNode + c.nodes; ++v) {
        deepest = std::max(deepest, o.distance[static_cast<size_t>(id(v))]);
        sum += o.distance[static_cast<size_t>(id(v))];
      }
      EXPECT_EQ(c.depth, deepest);
      EXPECT_EQ(c.depthSum, sum);
      node += c.nodes;
      link += c.links;
    }
    EXPECT_EQ(static_cast<size_t>(link), t.links.size());

    // The cuts, and what was dropped.
    std::vector<std::pair<int32_t, int32_t>> cuts, wantedCuts;
    if (componentsCut > 0) wantedCuts.emplace_back(0, componentsCut);
    for (size_t i = 0; i < expected.size(); ++i) {
      auto at = cutOf.find(expected[i]);
      if (at != cutOf.end()) wantedCuts.emplace_back(static_cast<int32_t>(i) + 1, at->second);
    }
    for (const node_cut& c : r.cuts) cuts.emplace_back(c.node, c.children);
    EXPECT_EQ(cuts, wantedCuts);
    EXPECT_EQ(r.droppedNodes, w.pool.identifiers() - static_cast<int64_t>(expected.size()));
    EXPECT_EQ(r.droppedLinks, static_cast<int64_t>(w.pool.links.size() - wanted.size()));
    EXPECT_EQ(r.droppedComponents, componentsCut);

    // The ranks of the kept links place each node's links as the input
    // has them among the kept ones.
    const link_ranks ranks = rank_links(w.pool, t);
    std::vector<std::vector<int32_t>> byInput(expected.size() + 1), byRank(expected.size() + 1);
    std::map<int32_t, int32_t> number;
    for (size_t i = 0; i < expected.size(); ++i) number[expected[i]] = static_cast<int32_t>(i) + 1;
    for (const wlink& l : w.pool.links) {
      if (!in[static_cast<size_t>(l.source)] || !in[static_cast<size_t>(l.destination)]) continue;
      const int32_t a = number[l.source], b = number[l.destination];
      byInput[static_cast<size_t>(a)].push_back(b);
      if (a != b) byInput[static_cast<size_t>(b)].push_back(a);
    }
    for (size_t v = 0; v < byInput.size(); ++v) byRank[v].assign(byInput[v].size(), -1);
    auto place = [&](int32_t v, uint32_t rank, int32_t other) {
      std::vector<int32_t>& list = byRank[static_cast<size_t>(v)];
      if (rank < list.size()) list[rank] = other;
    };
    for (size_t j = 0; j < t.links.size(); ++j) {
      const wlink& l = t.links[j];
      if (l.source == 0) continue;
      place(l.source, ranks.atSource[j], l.destination);
      if (l.source != l.destination) place(l.destination, ranks.atDestination[j], l.source);
    }
    EXPECT_EQ(byRank, byInput);
  }
}

}  // namespace
