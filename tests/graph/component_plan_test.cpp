// The plan of every component against a plain search of each, on graphs
// large enough for the threads' stretches of links to cut runs of
// self-loops and for the union-find's threads to meet on the same sets.
#include "graph/component_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using std::string;

// Paths, stars, pairs, self-loops alone and long runs of self-loops on one
// node, with repeated links, in random order; identifiers then given in
// order of first appearance, as the loader gives them.
void fill(link_pool* pool, int32_t* ids, std::mt19937& rng) {
  std::vector<wlink> links;
  int32_t next = 0;
  for (int c = 0; c < 3000; ++c) {
    const int32_t size = 1 + static_cast<int32_t>(rng() % (c % 100 == 0 ? 2000 : 6));
    for (int32_t i = 1; i < size; ++i) {
      int32_t to = rng() % 2 ? next + i - 1 : next;
      links.emplace_back(next + i, to);
      if (rng() % 8 == 0) links.emplace_back(to, next + i);
    }
    const int loops = c % 500 == 0 ? 50000 : static_cast<int>(rng() % 3);
    for (int l = 0; l < loops; ++l) links.emplace_back(next, next);
    if (size == 1 && loops == 0) links.emplace_back(next, next);
    next += size;
  }
  std::shuffle(links.begin(), links.end(), rng);
  // The long runs of self-loops kept together, as lines of one name in a row.
  std::stable_partition(links.begin(), links.end(),
                        [](const wlink& l) { return l.source != l.destination; });
  std::vector<int32_t> renamed(static_cast<size_t>(next), -1);
  int32_t given = 0;
  auto rename = [&](int32_t id) {
    int32_t& r = renamed[static_cast<size_t>(id)];
    if (r < 0) r = given++;
    return r;
  };
  for (const wlink& l : links) {
    int32_t s = rename(l.source);
    pool->links.emplace_back(s, rename(l.destination));
  }
  *ids = given;
}

TEST(ComponentPlan, EveryComponentsRootAndSizesOnAnyThreadCount) {
  std::mt19937 rng(11);
  link_pool pool;
  int32_t n = 0;
  fill(&pool, &n, rng);
  pool.buildIndex(n, 4);

  // The expected plan: components by their lowest identifier, each with its
  // first node, its node of most links (ties to the lowest identifier), and
  // its counts.
  std::vector<std::vector<int32_t>> next(static_cast<size_t>(n));
  std::vector<int64_t> linksAt(static_cast<size_t>(n), 0);
  for (const wlink& l : pool.links) {
    next[static_cast<size_t>(l.source)].push_back(l.destination);
    next[static_cast<size_t>(l.destination)].push_back(l.source);
  }
  std::vector<int32_t> component(static_cast<size_t>(n), -1);
  std::vector<planned_component> first, degree;
  for (int32_t lowest = 0; lowest < n; ++lowest) {
    if (component[static_cast<size_t>(lowest)] >= 0) continue;
    const auto c = static_cast<int32_t>(first.size());
    planned_component p{lowest, 0, 0};
    int32_t best = lowest;
    std::vector<int32_t> todo{lowest};
    component[static_cast<size_t>(lowest)] = c;
    while (!todo.empty()) {
      int32_t id = todo.back();
      todo.pop_back();
      ++p.nodes;
      if (pool.degree(id) > pool.degree(best) ||
          (pool.degree(id) == pool.degree(best) && id < best)) {
        best = id;
      }
      for (int32_t other : next[static_cast<size_t>(id)]) {
        if (component[static_cast<size_t>(other)] < 0) {
          component[static_cast<size_t>(other)] = c;
          todo.push_back(other);
        }
      }
    }
    first.push_back(p);
    p.root = best;
    degree.push_back(p);
  }
  for (const wlink& l : pool.links) {
    ++first[static_cast<size_t>(component[static_cast<size_t>(l.source)])].links;
  }
  for (size_t c = 0; c < first.size(); ++c) degree[c].links = first[c].links;

  // Then with some components taken by trees, as the walk leaves them
  // (their nodes numbered, their links taken): a few, so that the links are
  // gone over, and most of the links, so that the lists are. Only the
  // others are planned.
  struct stage {
    const char* what;
    int every, rest;  // components c with c % every == rest are taken
  };
  for (const stage& st :
       {stage{"none taken", 0, 0}, stage{"a few taken", 7, 1}, stage{"most taken", 2, 0}}) {
    std::vector<planned_component> wantFirst, wantDegree;
    int64_t taken = 0;
    for (size_t c = 0; c < first.size(); ++c) {
      if (st.every > 0 && static_cast<int>(c) % st.every == st.rest) {
        taken += first[c].links;
      } else {
        wantFirst.push_back(first[c]);
        wantDegree.push_back(degree[c]);
      }
    }
    for (int32_t id = 0; id < n; ++id) {
      const bool isTaken = st.every > 0 && component[static_cast<size_t>(id)] % st.every == st.rest;
      pool.nodeIndex(id) = isTaken ? 0 : -1;
    }
    pool.took(taken - (static_cast<int64_t>(pool.links.size()) - pool.remaining()));
    ASSERT_EQ(st.every == 2, pool.remaining() * 2 < static_cast<int64_t>(pool.links.size()))
        << "the stages take the two ways";
    for (int threads : {1, 4, 15}) {
      for (root_rule rule : {root_rule::first, root_rule::degree}) {
        SCOPED_TRACE(string(st.what) + ", " + std::to_string(threads) + " threads, rule " +
                     std::to_string(static_cast<int>(rule)));
        const auto plan = plan_components(pool, rule, threads);
        const std::vector<planned_component>& expected =
            rule == root_rule::first ? wantFirst : wantDegree;
        ASSERT_EQ(plan.size(), expected.size());
        for (size_t c = 0; c < plan.size(); ++c) {
          ASSERT_EQ(plan[c].root, expected[c].root) << "component " << c;
          ASSERT_EQ(plan[c].nodes, expected[c].nodes) << "component " << c;
          ASSERT_EQ(plan[c].links, expected[c].links) << "component " << c;
        }
      }
    }
  }
}

}  // namespace
