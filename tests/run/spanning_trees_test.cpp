// --tree checked independently of how the trees are grown: on seeded random
// edge lists with repeated links, self-loops, links without a weight and
// several components, every qualifier's links must form a tree from node 0
// that leads away from it, a max: or min: tree must weigh what a plain
// Kruskal over the input's links finds, a bfs: tree must give every node
// its distance from its component's root by the rule, the first tree must
// number the nodes level by level and order the links as the walk gathers
// them, and every thread count must write the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/options.h"
#include "graph_reader.h"
#include "test_support.h"

namespace {

using std::string;

struct input_link {
  string a, b;
  bool weighted;
  int w;
};

// Components of a few names each, links drawn inside them: repeats,
// self-loops, and about one in six links without a weight.
std::vector<input_link> random_links(std::mt19937& rng) {
  std::vector<input_link> links;
  const int groups = 1 + static_cast<int>(rng() % 4);
  const int count = 1 + static_cast<int>(rng() % 40);
  for (int i = 0; i < count; ++i) {
    const int g = static_cast<int>(rng() % static_cast<unsigned>(groups));
    const unsigned size = 2 + static_cast<unsigned>(g) * 3;
    string a = "g" + std::to_string(g) + "n" + std::to_string(rng() % size);
    string b = rng() % 8 == 0 ? a : "g" + std::to_string(g) + "n" + std::to_string(rng() % size);
    const bool weighted = rng() % 6 != 0;
    links.push_back({a, b, weighted, static_cast<int>(rng() % 7) - 3});
    if (rng() % 5 == 0) links.push_back(links.back());
  }
  return links;
}

string edge_list(const std::vector<input_link>& links) {
  string text;
  for (const input_link& l : links) {
    text += l.a + "," + l.b + "," + (l.weighted ? std::to_string(l.w) : "") + "\n";
  }
  return text;
}

// The input graph by name: each name's neighbours with the links' count.
// Its names are those given, in the order given (the input's identifiers),
// and then those of the links as they first appear.
struct input_graph {
  std::vector<string> order;  // names as they first appear
  std::map<string, std::vector<string>> next;
  std::map<string, int> degree;        // a self-loop once, repeats each time
  std::map<string, string> component;  // a name's component, by its first name

  explicit input_graph(const std::vector<input_link>& links,
                       const std::vector<string>& names = {}) {
    std::map<string, string> up;
    std::function<string(const string&)> find = [&](const string& v) {
      return up[v] == v ? v : up[v] = find(up[v]);
    };
    for (const string& n : names) {
      up[n] = n;
      order.push_back(n);
    }
    for (const input_link& l : links) {
      for (const string& n : {l.a, l.b}) {
        if (up.count(n) == 0) {
          up[n] = n;
          order.push_back(n);
        }
      }
      next[l.a].push_back(l.b);
      next[l.b].push_back(l.a);
      ++degree[l.a];
      if (l.b != l.a) ++degree[l.b];
      string ra = find(l.a), rb = find(l.b);
      if (ra == rb) continue;
      // The earlier name stays the representative.
      auto ia = std::find(order.begin(), order.end(), ra) - order.begin();
      auto ib = std::find(order.begin(), order.end(), rb) - order.begin();
      if (ia < ib) {
        up[rb] = ra;
      } else {
        up[ra] = rb;
      }
    }
    for (const string& n : order) component[n] = find(n);
  }
  int degree_of(const string& n) const {
    const auto at = degree.find(n);
    return at != degree.end() ? at->second : 0;
  }
  size_t components() const {
    std::set<string> c;
    for (const auto& e : component) c.insert(e.second);
    return c.size();
  }
  std::map<string, int> distances(const string& root) const {
    std::map<string, int> d{{root, 0}};
    std::vector<string> queue{root};
    for (size_t i = 0; i < queue.size(); ++i) {
      const auto at = next.find(queue[i]);
      if (at == next.end()) continue;
      for (const string& o : at->second) {
        if (d.count(o) == 0) {
          d[o] = d[queue[i]] + 1;
          queue.push_back(o);
        }
      }
    }
    return d;
  }
};

// The total weight of the maximum (minimum) spanning forest: Kruskal over
// the weighted links, then the others, which weigh nothing.
long kruskal_weight(const std::vector<input_link>& links, bool maximum) {
  std::vector<input_link> sorted = links;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [maximum](const input_link& x, const input_link& y) {
                     if (x.weighted != y.weighted) return x.weighted;
                     return maximum ? x.w > y.w : x.w < y.w;
                   });
  std::map<string, string> up;
  std::function<string(const string&)> find = [&](const string& v) {
    if (up.count(v) == 0) up[v] = v;
    return up[v] == v ? v : up[v] = find(up[v]);
  };
  long total = 0;
  for (const input_link& l : sorted) {
    string ra = find(l.a), rb = find(l.b);
    if (ra == rb) continue;
    up[ra] = rb;
    if (l.weighted) total += l.w;
  }
  return total;
}

converted run_with(const std::vector<string>& words, const string& text) {
  std::vector<string> args = {"spantree"};
  args.insert(args.end(), words.begin(), words.end());
  args.push_back("-");
  std::vector<char*> argv;
  for (string& a : args) argv.push_back(a.data());
  options o;
  string err;
  EXPECT_EQ(parse_options(static_cast<int>(argv.size()), argv.data(), false, &o, &err), 0) << err;
  return convert_sources({string_source(text)}, o.settings);
}

// The words of a run one after the other, for a trace.
string joined(const std::vector<string>& words) {
  return std::accumulate(words.begin(), words.end(), string(),
                         [](string s, const string& w) { return s + w + " "; });
}

// The run of words (words[4] the count of its threads) on 2 and on 5
// threads writes bytes.
void expect_same_bytes_on_threads(std::vector<string> words, const string& text,
                                  const string& bytes) {
  for (const char* threads : {"2", "5"}) {
    words[4] = threads;
    EXPECT_EQ(run_with(words, text).bytes, bytes) << "-j " << threads;
  }
}

// Every node's name by its number, unquoted ("" for node 0).
std::vector<string> node_names(const parsed_graph& g) {
  std::vector<string> name(static_cast<size_t>(g.numNodes));
  for (const auto& v : g.attribute("$name")->nodeValues) {
    name[static_cast<size_t>(v.first)] = v.second.substr(1, v.second.size() - 2);
  }
  return name;
}

// The values of g's link attribute, by link.
std::map<int64_t, string> link_values(const parsed_graph& g, const string& attribute) {
  std::map<int64_t, string> values;
  for (const auto& v : g.attribute(attribute)->linkValues) values[v.first] = v.second;
  return values;
}

// The rules of a --tree list, in its order.
std::vector<string> tree_rules(const std::vector<string>& list) {
  std::vector<string> rules;
  for (size_t w = 0; w + 1 < list.size(); w += 2) {
    if (list[w] == "--tree") rules.push_back(list[w + 1]);
  }
  return rules;
}

// One tree of g, by its qualifier: every node's parent link, checked to
// be a tree from node 0 whose links lead away from it.
struct file_tree {
  std::vector<int64_t> parentLink;  // by node, -1 for node 0
  std::vector<int> depth;
};

file_tree tree_of(const parsed_graph& g, const graph_qualifier& q) {
  file_tree t;
  t.parentLink.assign(static_cast<size_t>(g.numNodes), -1);
  EXPECT_EQ(q.attributes[0].first, "$root");
  EXPECT_EQ(q.attributes[0].second, 0u) << "every tree's root is the one $root";
  const graph_attribute& links = g.attributes[q.attributes[1].second];
  EXPECT_EQ(static_cast<int64_t>(links.linkValues.size()), g.numNodes - 1) << q.name;
  for (const auto& v : links.linkValues) {
    EXPECT_EQ(v.second, "T");
    const int64_t child = g.links[static_cast<size_t>(v.first)].second;
    EXPECT_EQ(t.parentLink[static_cast<size_t>(child)], -1) << q.name << ": two parents";
    t.parentLink[static_cast<size_t>(child)] = v.first;
  }
  t.depth.assign(static_cast<size_t>(g.numNodes), -1);
  t.depth[0] = 0;
  for (int64_t n = 1; n < g.numNodes; ++n) {
    // Up to node 0, in fewer steps than there are nodes.
    int64_t at = n;
    int steps = 0;
    while (at != 0 && steps <= g.numNodes && t.parentLink[static_cast<size_t>(at)] >= 0) {
      at = g.links[static_cast<size_t>(t.parentLink[static_cast<size_t>(at)])].first;
      ++steps;
    }
    EXPECT_EQ(at, 0) << q.name << ": node " << n << " does not hang from node 0";
    t.depth[static_cast<size_t>(n)] = steps;
  }
  return t;
}

// The first tree numbers the nodes and orders the links: each component
// level by level from its root, a level's nodes in the order of their
// parents' numbers, each parent's children in the input order of their
// tree links (the first input link of its two ends and its weight, which
// is the one every rule takes); then every node in turn gathers its links
// to the nodes not numbered below it, in input order. A link that a
// further tree turned round is compared as it was.
void expect_numbered_by(const parsed_graph& g, const file_tree& t, const std::vector<string>& name,
                        const std::map<int64_t, string>& weight,
                        const std::map<int64_t, string>& reversed,
                        const std::vector<input_link>& links) {
  const auto n = static_cast<size_t>(g.numNodes);
  std::map<string, int64_t> number;
  for (size_t v = 1; v < n; ++v) number[name[v]] = static_cast<int64_t>(v);
  auto value = [](const input_link& l) { return l.weighted ? std::to_string(l.w) : string(); };
  auto weight_of = [&weight](int64_t j) {
    const auto at = weight.find(j);
    return at != weight.end() ? at->second : string();
  };
  auto position = [&](size_t child) {
    const int64_t j = t.parentLink[child];
    const string &a = name[static_cast<size_t>(g.links[static_cast<size_t>(j)].first)],
                 &b = name[static_cast<size_t>(g.links[static_cast<size_t>(j)].second)];
    for (size_t i = 0; i < links.size(); ++i) {
      const input_link& l = links[i];
      if (((l.a == a && l.b == b) || (l.a == b && l.b == a)) && value(l) == weight_of(j)) return i;
    }
    ADD_FAILURE() << a << "," << b << " is no input link";
    return links.size();
  };
  std::vector<std::vector<size_t>> children(n);
  std::vector<size_t> roots;
  for (size_t v = 1; v < n; ++v) {
    const auto p = static_cast<size_t>(g.links[static_cast<size_t>(t.parentLink[v])].first);
    (p == 0 ? roots : children[p]).push_back(v);
  }
  for (std::vector<size_t>& c : children) {
    std::stable_sort(c.begin(), c.end(),
                     [&](size_t x, size_t y) { return position(x) < position(y); });
  }
  std::vector<size_t> order, numbers(n - 1);
  for (size_t root : roots) {
    size_t i = order.size();
    order.push_back(root);
    for (; i < order.size(); ++i) {
      order.insert(order.end(), children[order[i]].begin(), children[order[i]].end());
    }
  }
  std::iota(numbers.begin(), numbers.end(), size_t{1});
  EXPECT_EQ(order, numbers) << "the nodes are not numbered level by level along the first tree";

  using row = std::tuple<int64_t, int64_t, string, bool>;
  std::vector<row> want, got;
  for (size_t u = 1; u < n; ++u) {
    const auto k = static_cast<int64_t>(u);
    if (std::find(roots.begin(), roots.end(), u) != roots.end()) want.push_back({0, k, "", false});
    for (const input_link& l : links) {
      const int64_t a = number.at(l.a), b = number.at(l.b);
      if (a == k && b >= k) want.push_back({k, b, value(l), false});
      if (b == k && a > k) want.push_back({k, a, value(l), true});
    }
  }
  ASSERT_GE(g.links.size(), want.size());
  for (size_t j = 0; j < want.size(); ++j) {
    const auto at = static_cast<int64_t>(j);
    row r{g.links[j].first, g.links[j].second, weight_of(at), reversed.count(at) > 0};
    if (std::get<0>(r) > std::get<1>(r)) {
      std::swap(std::get<0>(r), std::get<1>(r));
      std::get<3>(r) = !std::get<3>(r);
    }
    got.push_back(r);
  }
  EXPECT_EQ(got, want) << "the links are not in the order the first tree gathers them";
}

// Tree t of g, grown by rule of the --tree list `list`, checked against
// the graph it spans, in (links its links): one root link for each of its
// components, a max: or min: one of the weight a plain Kruskal over links
// finds, a bfs: one from the root of its rule and at every node's distance
// from it, each node hung from its best-linked neighbour one level up when
// PARENTS is degree. A root named that in does not hold goes by the rule.
void expect_forest_of(const parsed_graph& g, const file_tree& t, const std::vector<string>& name,
                      const std::map<int64_t, string>& weight, const string& rule,
                      const std::vector<string>& list, const std::vector<input_link>& links,
                      const input_graph& in) {
  int64_t roots = 0;
  long total = 0;
  for (int64_t n = 1; n < g.numNodes; ++n) {
    const auto& l = g.links[static_cast<size_t>(t.parentLink[static_cast<size_t>(n)])];
    if (l.first == 0) {
      ++roots;
      continue;
    }
    const auto at = weight.find(t.parentLink[static_cast<size_t>(n)]);
    if (at != weight.end()) total += std::stol(at->second);
  }
  EXPECT_EQ(roots, static_cast<int64_t>(in.components())) << "one root link a component";
  const bool weighted = rule == "max:w" || rule == "min:w";
  if (weighted) {
    EXPECT_EQ(total, kruskal_weight(links, rule == "max:w"));
  }
  // Every component's root by its rule: the root options give those of
  // the rules that name none.
  const bool byOptions = rule == "bfs" || weighted;
  const string named = rule.rfind("bfs:=", 0) == 0        ? rule.substr(5, rule.find(':', 5) - 5)
                       : byOptions && list[0] == "--root" ? list[1]
                                                          : string();
  // A root named by the rule leaves the other components' to --root-by.
  const bool degreeRoots =
      rule.rfind("bfs:degree", 0) == 0 || ((byOptions || !named.empty()) && list[0] == "--root-by");
  for (int64_t n = 1; n < g.numNodes; ++n) {
    if (g.links[static_cast<size_t>(t.parentLink[static_cast<size_t>(n)])].first != 0) {
      continue;
    }
    const string& root = name[static_cast<size_t>(n)];
    const string& first = in.component.at(root);
    if (in.component.count(named) > 0 && first == in.component.at(named)) {
      EXPECT_EQ(root, named);
    } else if (degreeRoots) {
      for (const auto& e : in.degree) {
        if (in.component.at(e.first) == first) {
          EXPECT_LE(e.second, in.degree_of(root));
        }
      }
    } else {
      EXPECT_EQ(root, first);
    }
    if (weighted) continue;
    // A breadth-first tree from its root: every node at its distance.
    const std::map<string, int> d = in.distances(root);
    for (int64_t m = 1; m < g.numNodes; ++m) {
      const string& other = name[static_cast<size_t>(m)];
      if (in.component.at(other) != first) continue;
      EXPECT_EQ(t.depth[static_cast<size_t>(m)] - 1, d.at(other)) << other;
    }
  }
  const bool degreeParents =
      std::count(rule.begin(), rule.end(), ':') == 2 && rule.substr(rule.size() - 7) == ":degree";
  if (!degreeParents) return;
  // Each node's parent has the most links of its neighbours one level up.
  for (int64_t n = 1; n < g.numNodes; ++n) {
    const auto& l = g.links[static_cast<size_t>(t.parentLink[static_cast<size_t>(n)])];
    if (l.first == 0) continue;
    const string& me = name[static_cast<size_t>(n)];
    for (int64_t m = 1; m < g.numNodes; ++m) {
      const string& other = name[static_cast<size_t>(m)];
      const auto& mine = in.next.at(me);
      if (t.depth[static_cast<size_t>(m)] + 1 != t.depth[static_cast<size_t>(n)] ||
          std::find(mine.begin(), mine.end(), other) == mine.end()) {
        continue;
      }
      EXPECT_LE(in.degree.at(other), in.degree.at(name[static_cast<size_t>(l.first)]));
    }
  }
}

TEST(SpanningTrees, EveryTreeIsTheForestItsRuleAsksFor) {
  const std::vector<std::vector<string>> lists = {
      {"--tree", "bfs", "--tree", "max:w", "--tree", "min:w"},
      {"--tree", "bfs:degree", "--tree", "bfs", "--tree", "bfs:first:degree", "--tree", "max:w"},
      {"--root-by", "degree", "--tree", "bfs:first", "--tree", "min:w", "--tree", "bfs"},
      {"--tree", "bfs:degree:degree", "--tree", "bfs:=g0n1", "--tree", "max:w"},
      {"--tree", "max:w", "--tree", "bfs", "--tree", "min:w"},
      {"--root-by", "degree", "--tree", "min:w", "--tree", "bfs:first:degree"},
      {"--root", "g0n1", "--tree", "max:w", "--tree", "bfs:degree"},
  };
  std::mt19937 rng(20270103);
  for (int round = 0; round < 60; ++round) {
    std::vector<input_link> links = random_links(rng);
    if (std::none_of(links.begin(), links.end(),
                     [](const input_link& l) { return l.a == "g0n1" || l.b == "g0n1"; })) {
      links.push_back({"g0n0", "g0n1", true, 2});
    }
    const string text = edge_list(links);
    const input_graph in(links);
    for (const std::vector<string>& list : lists) {
      SCOPED_TRACE(text + "with " + joined(list));
      std::vector<string> words = {"-l", "-a", "3=w", "-j", "1"};
      words.insert(words.end(), list.begin(), list.end());
      converted c = run_with(words, text);
      ASSERT_TRUE(c.ok) << c.err;
      expect_same_bytes_on_threads(words, text, c.bytes);
      parsed_graph g;
      string err;
      ASSERT_TRUE(read_graph_file(c.bytes, &g, &err)) << err;
      const std::vector<string> name = node_names(g);
      const std::map<int64_t, string> weight = link_values(g, "$w"),
                                      reversed = link_values(g, "$reversed");

      // The input's links, each with its direction and weight, are all
      // written, and what else is written is node 0's links and copies of
      // input links.
      std::multiset<std::tuple<string, string, string>> written, given;
      for (const input_link& l : links)
        given.insert({l.a, l.b, l.weighted ? std::to_string(l.w) : ""});
      int64_t rootLinks = 0;
      for (size_t j = 0; j < g.links.size(); ++j) {
        if (g.links[j].first == 0) {
          ++rootLinks;
          continue;
        }
        string s = name[static_cast<size_t>(g.links[j].first)];
        string d = name[static_cast<size_t>(g.links[j].second)];
        if (reversed.count(static_cast<int64_t>(j)) > 0) std::swap(s, d);
        const auto w = weight.find(static_cast<int64_t>(j));
        written.insert({s, d, w != weight.end() ? w->second : ""});
      }
      for (const auto& l : given) {
        auto at = written.find(l);
        ASSERT_NE(at, written.end()) << std::get<0>(l) << "," << std::get<1>(l) << " lost";
        written.erase(at);
      }
      for (const auto& l : written) EXPECT_GE(given.count(l), 1u) << "not a copy";
      EXPECT_EQ(
          static_cast<int64_t>(written.size()) + rootLinks - static_cast<int64_t>(in.components()),
          c.counts.treeLinksAdded);

      ASSERT_EQ(g.qualifiers.size(),
                static_cast<size_t>(std::count(list.begin(), list.end(), "--tree")));
      const std::vector<string> rules = tree_rules(list);
      for (size_t q = 0; q < rules.size(); ++q) {
        SCOPED_TRACE(rules[q]);
        EXPECT_EQ(g.qualifiers[q].type, "$spanning_tree");
        file_tree t = tree_of(g, g.qualifiers[q]);
        if (q == 0) expect_numbered_by(g, t, name, weight, reversed, links);
        expect_forest_of(g, t, name, weight, rules[q], list, links, in);
      }
    }
  }
}

// A cut with several trees: the first tree cuts the part as it does alone,
// the same nodes, links and first tree, and every further tree spans the
// part kept, its nodes and the input links between them, as its rule asks:
// a named root the cut left out goes by the tree's rule for roots.
TEST(SpanningTrees, FurtherTreesOfACutSpanThePartKept) {
  const std::vector<std::vector<string>> cuts = {{"--max-nodes", "5"},
                                                 {"--depth", "1"},
                                                 {"--keep", "1", "--max-links", "4"},
                                                 {"--keep", "2", "--depth", "2"},
                                                 {"--max-links", "9"}};
  const std::vector<std::vector<string>> lists = {
      {"--tree", "bfs", "--tree", "max:w", "--tree", "bfs:=g1n4", "--tree", "min:w"},
      {"--root-by", "degree", "--tree", "bfs:first", "--tree", "bfs", "--tree", "bfs:first:degree",
       "--tree", "max:w"},
      {"--tree", "max:w", "--tree", "bfs:degree:degree", "--tree", "bfs:=g0n1"},
      {"--root-by", "degree", "--tree", "min:w", "--tree", "bfs:=g1n4:degree"},
      {"--root", "g0n1", "--tree", "bfs:degree", "--tree", "max:w"},
  };
  std::mt19937 rng(20270105);
  for (int round = 0; round < 40; ++round) {
    std::vector<input_link> links = random_links(rng);
    // The named roots are on some line, g1n4 the last, where a cut is
    // likeliest to leave it out.
    links.push_back({"g0n0", "g0n1", true, 2});
    links.push_back({"g1n0", "g1n4", true, 1});
    const string text = edge_list(links);
    const input_graph whole(links);
    for (const std::vector<string>& cut : cuts) {
      for (const std::vector<string>& list : lists) {
        std::vector<string> words = {"-l", "-a", "3=w", "-j", "1"};
        words.insert(words.end(), cut.begin(), cut.end());
        // The first tree alone, with the options before it.
        std::vector<string> alone = words;
        const auto firstTree = std::find(list.begin(), list.end(), "--tree");
        alone.insert(alone.end(), list.begin(), firstTree + 2);
        words.insert(words.end(), list.begin(), list.end());
        SCOPED_TRACE(text + "with " + joined(words));
        const converted c = run_with(words, text), one = run_with(alone, text);
        ASSERT_TRUE(c.ok) << c.err;
        ASSERT_TRUE(one.ok) << one.err;
        expect_same_bytes_on_threads(words, text, c.bytes);
        parsed_graph g, first;
        string err;
        ASSERT_TRUE(read_graph_file(c.bytes, &g, &err)) << err;
        ASSERT_TRUE(read_graph_file(one.bytes, &first, &err)) << err;
        ASSERT_EQ(g.numNodes, first.numNodes);
        EXPECT_EQ(g.attribute("$name")->nodeValues, first.attribute("$name")->nodeValues);
        const graph_attribute* cutHere = g.attribute("$cut");
        ASSERT_EQ(cutHere != nullptr, first.attribute("$cut") != nullptr);
        if (cutHere != nullptr) {
          EXPECT_EQ(cutHere->nodeValues, first.attribute("$cut")->nodeValues);
        }
        EXPECT_EQ(g.attributes[g.qualifiers[0].attributes[1].second].linkValues,
                  first.attributes[first.qualifiers[0].attributes[1].second].linkValues)
            << "the first tree's links";
        const std::map<int64_t, string> weight = link_values(g, "$w"),
                                        reversed = link_values(g, "$reversed"),
                                        reversedAlone = link_values(first, "$reversed");
        // The links of the first tree alone come first, some turned round.
        ASSERT_GE(g.links.size(), first.links.size());
        for (size_t j = 0; j < first.links.size(); ++j) {
          const auto at = static_cast<int64_t>(j);
          const bool turned = reversed.count(at) != reversedAlone.count(at);
          EXPECT_EQ(g.links[j], turned ? std::make_pair(first.links[j].second, first.links[j].first)
                                       : first.links[j])
              << "link " << j;
        }

        // The part kept: its names in the input's order, and the input
        // links between them, every one written.
        const std::vector<string> name = node_names(g);
        const std::set<string> keptNames(name.begin() + 1, name.end());
        std::vector<string> identifiers;
        for (const string& n : whole.order) {
          if (keptNames.count(n) > 0) identifiers.push_back(n);
        }
        std::vector<input_link> kept;
        for (const input_link& l : links) {
          if (keptNames.count(l.a) > 0 && keptNames.count(l.b) > 0) kept.push_back(l);
        }
        const input_graph part(kept, identifiers);
        int64_t rootLinks = 0;
        for (const auto& l : first.links) rootLinks += l.first == 0;
        EXPECT_EQ(first.links.size() - static_cast<size_t>(rootLinks), kept.size());
        // What is written after them is node 0's links and copies of kept links.
        std::set<std::tuple<string, string, string>> between;
        for (const input_link& l : kept) {
          const string w = l.weighted ? std::to_string(l.w) : "";
          between.insert({l.a, l.b, w});
          between.insert({l.b, l.a, w});
        }
        for (size_t j = first.links.size(); j < g.links.size(); ++j) {
          if (g.links[j].first == 0) continue;
          const auto w = weight.find(static_cast<int64_t>(j));
          EXPECT_EQ(between.count({name[static_cast<size_t>(g.links[j].first)],
                                   name[static_cast<size_t>(g.links[j].second)],
                                   w != weight.end() ? w->second : ""}),
                    1u)
              << "link " << j << " is no kept link";
        }

        const std::vector<string> rules = tree_rules(list);
        ASSERT_EQ(rules.size(), g.qualifiers.size());
        for (size_t q = 1; q < rules.size(); ++q) {
          SCOPED_TRACE(rules[q]);
          expect_forest_of(g, tree_of(g, g.qualifiers[q]), name, weight, rules[q], list, kept,
                           part);
        }
      }
    }
  }
}

// The lists of the links and the sort of their weights go to the threads
// only from 65,536 links on: a graph that large, with hubs, repeats and
// links without a weight, gives the same bytes on every thread count, the
// whole graph or a part of it.
TEST(SpanningTrees, LargeGraphsGiveTheSameTreesOnEveryThreadCount) {
  std::mt19937 rng(20270104);
  string text;
  for (int i = 0; i < 70000; ++i) {
    // About one link in four to one of eight hubs.
    const auto a = rng() % 4 == 0 ? rng() % 8 : rng() % 20000, b = rng() % 20000;
    text += "n" + std::to_string(a) + ",n" + std::to_string(b) + "," +
            (rng() % 10 == 0 ? string() : std::to_string(rng() % 50)) + "\n";
  }
  for (const std::vector<string>& trees :
       {std::vector<string>{"--tree", "max:w", "--tree", "bfs:degree"},
        std::vector<string>{"--tree", "bfs", "--tree", "bfs:first:degree", "--tree", "min:w"},
        // a part large enough for the threads
        std::vector<string>{"--tree", "bfs", "--tree", "max:w", "--tree", "bfs:degree",
                            "--max-links", "66000"}}) {
    std::vector<string> words = {"-a", "3=w", "-j", "1"};
    words.insert(words.end(), trees.begin(), trees.end());
    const converted one = run_with(words, text);
    ASSERT_TRUE(one.ok) << one.err;
    EXPECT_GE(one.counts.links - one.counts.droppedLinks, 65536) << "a part too small";
    words[3] = "6";
    EXPECT_EQ(run_with(words, text).bytes, one.bytes) << trees[1];
  }
}

}  // namespace
