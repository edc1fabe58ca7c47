// The degree rule's roots, as root_choice finds them on one thread and the
// plan on several, on graphs large enough for the union-find's threads to
// meet on the same sets, against a plain search of every component.
#include "graph/root_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graph/component_plan.h"

namespace {

// Components each made of a path from its lowest identifier to a hub, the
// component's best, which has the highest identifier and a few leaves: a
// join of two sets lost anywhere on the path leaves the lowest identifier's
// set without the hub. One long path all threads join at once, many short
// ones, single links and self-loops, all in random order.
void fill(link_pool* pool, int32_t* ids, std::mt19937& rng) {
  int32_t next = 0;
  auto component = [&](int32_t path, int32_t leaves) {
    const int32_t hub = next + path + leaves;
    for (int32_t i = 0; i + 1 < path; ++i) pool->links.emplace_back(next + i, next + i + 1);
    pool->links.emplace_back(hub, next + path - 1);
    for (int32_t i = 0; i < leaves; ++i) pool->links.emplace_back(next + path + i, hub);
    next = hub + 1;
  };
  component(200000, 5);
  for (int i = 0; i < 10000; ++i) component(1 + static_cast<int32_t>(rng() % 20), 3);
  for (int i = 0; i < 10000; ++i, next += 2) {
    pool->links.emplace_back(next, rng() % 4 == 0 ? next : next + 1);
  }
  std::shuffle(pool->links.begin(), pool->links.end(), rng);
  *ids = next;
}

TEST(RootChoice, DegreeRuleFindsEveryComponentsBestAloneAndPlannedOnAnyThreadCount) {
  std::mt19937 rng(7);
  for (int threads : {1, 4, 15}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    link_pool pool;
    int32_t n = 0;
    fill(&pool, &n, rng);
    pool.buildIndex(n, threads);
    const root_choice rule(pool, root_rule::degree);
    // The plan's components come in the order of their lowest identifiers.
    const auto plan = plan_components(pool, root_rule::degree, threads);

    std::vector<std::vector<int32_t>> next(static_cast<size_t>(n));
    for (const wlink& l : pool.links) {
      next[static_cast<size_t>(l.source)].push_back(l.destination);
      next[static_cast<size_t>(l.destination)].push_back(l.source);
    }
    std::vector<char> seen(static_cast<size_t>(n), 0);
    // The fixture's self-loops leave identifiers of no link, which the plan
    // counts as components of their own.
    size_t components = 0, planned = 0;
    for (int32_t lowest = 0; lowest < n; ++lowest) {
      if (seen[static_cast<size_t>(lowest)]) continue;
      ++planned;
      if (next[static_cast<size_t>(lowest)].empty()) continue;
      ++components;
      int32_t best = lowest;
      std::vector<int32_t> todo{lowest};
      seen[static_cast<size_t>(lowest)] = 1;
      while (!todo.empty()) {
        int32_t id = todo.back();
        todo.pop_back();
        if (pool.degree(id) > pool.degree(best) ||
            (pool.degree(id) == pool.degree(best) && id < best)) {
          best = id;
        }
        for (int32_t other : next[static_cast<size_t>(id)]) {
          if (!seen[static_cast<size_t>(other)]) {
            seen[static_cast<size_t>(other)] = 1;
            todo.push_back(other);
          }
        }
      }
      ASSERT_EQ(rule.rootOf(wlink(lowest, lowest)), best) << "component of " << lowest;
      ASSERT_LT(planned - 1, plan.size());
      ASSERT_EQ(plan[planned - 1].root, best) << "planned component of " << lowest;
    }
    EXPECT_GT(components, 10000u);
    EXPECT_EQ(plan.size(), planned);
  }
}

}  // namespace
