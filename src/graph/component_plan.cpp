#include "graph/component_plan.h"

#include <algorithm>

#include "base/parallel.h"
#include "graph/link_union.h"

huge_unset_vector<planned_component> plan_components(const link_pool& pool, root_rule rule,
                                                     int threads) {
  const size_t n = static_cast<size_t>(pool.identifiers());
  huge_vector<int32_t> lowest(n);
  find_lowest_of_components(pool, threads, lowest.data());

  // In identifier order: a lowest identifier starts the next component,
  // whose place in the plan replaces it in its own entry, as ~place; every
  // other identifier finds its component there. A component's links are
  // half the sum of its nodes' degrees, once each self-loop, which a degree
  // counts once, is counted a second time (below); until then links holds
  // that sum. An identifier's component is far from those before it when
  // its lines are, so that the entries of the identifiers some places ahead
  // are prefetched, first the entry of their lowest and then their
  // component's.
  constexpr size_t kAhead = 16;
  // Identifiers with a node number are in trees already, and out of the
  // plan: their entries are set to kTaken.
  constexpr int32_t kTaken = INT32_MAX;
  size_t components = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto id = static_cast<int32_t>(i);
    components += lowest[i] == id && pool.loadIndex(id) < 0;
  }
  // Cleared on the threads, which touch its pages first: at 4 M links of
  // 2.6 M components, filling it on one thread as it grew took 0.11 s
  // against 0.05 s.
  huge_unset_vector<planned_component> plan(components);
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(components, threads, part, &begin, &end);
    std::fill(plan.begin() + static_cast<long>(begin), plan.begin() + static_cast<long>(end),
              planned_component{0, 0, 0});
  });
  size_t placed = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + 2 * kAhead < n)
      __builtin_prefetch(&lowest[static_cast<size_t>(lowest[i + 2 * kAhead])]);
    if (i + kAhead < n) {
      const int32_t at = lowest[static_cast<size_t>(lowest[i + kAhead])];
      if (at < 0) __builtin_prefetch(&plan.data()[~at]);
    }
    const auto id = static_cast<int32_t>(i);
    if (pool.loadIndex(id) >= 0) {
      lowest[i] = kTaken;
      continue;
    }
    const int32_t first = lowest[i];
    size_t c;
    if (first == id) {
      c = placed++;
      plan[c].root = id;
    } else {
      c = static_cast<size_t>(~lowest[static_cast<size_t>(first)]);
    }
    lowest[i] = ~static_cast<int32_t>(c);
    planned_component& p = plan[c];
    ++p.nodes;
    p.links += pool.degree(id);
    if (rule == root_rule::degree && pool.degree(id) > pool.degree(p.root)) p.root = id;
  }

  // The self-loops, counted on the threads over stretches of the links; a
  // run of self-loops in one component is added at once, so that a graph of
  // self-loops on one name does not have every thread wait on one count.
  const huge_vector<wlink>& links = pool.links;
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(links.size(), threads, part, &begin, &end);
    size_t runOf = 0;
    int64_t run = 0;
    for (size_t i = begin; i < end; ++i) {
      const wlink& l = links[i];
      if (l.source != l.destination) continue;
      const int32_t at = lowest[static_cast<size_t>(l.source)];
      if (at == kTaken) continue;
      const auto c = static_cast<size_t>(~at);
      if (c != runOf && run > 0) {
        __atomic_fetch_add(&plan[runOf].links, run, __ATOMIC_RELAXED);
        run = 0;
      }
      runOf = c;
      ++run;
    }
    if (run > 0) __atomic_fetch_add(&plan[runOf].links, run, __ATOMIC_RELAXED);
  });
  for (planned_component& p : plan) p.links /= 2;
  return plan;
}
