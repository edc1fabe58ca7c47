#include "graph/component_plan.h"

#include <algorithm>
#include <vector>

#include "base/parallel.h"
#include "graph/degree.h"
#include "graph/link_union.h"

huge_unset_vector<planned_component> plan_components(const link_pool& pool, root_rule rule,
                                                     int threads) {
  const size_t n = static_cast<size_t>(pool.identifiers());
  // Every entry is set by the union-find, on the threads.
  huge_unset_vector<int32_t> lowest(n);
  find_lowest_of_components(pool, threads, lowest.data());

  // Identifiers with a node number are in trees already, and out of the
  // plan: their entries are set to kTaken.
  constexpr int32_t kTaken = INT32_MAX;
  // The components are numbered in identifier order of their lowest
  // identifiers, on the threads: each stretch of identifiers counts those
  // it holds, and numbers them from the counts of the stretches before it.
  // A lowest identifier's entry then holds ~its place in the plan.
  std::vector<size_t> before(static_cast<size_t>(threads) + 1, 0);
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(n, threads, part, &begin, &end);
    size_t count = 0;
    for (size_t i = begin; i < end; ++i) {
      const auto id = static_cast<int32_t>(i);
      count += lowest[i] == id && pool.loadIndex(id) < 0;
    }
    before[static_cast<size_t>(part) + 1] = count;
  });
  for (size_t t = 1; t < before.size(); ++t) before[t] += before[t - 1];
  const size_t components = before.back();
  // Cleared on the threads, which touch its pages first: filled on one
  // thread as it grew, it took far longer (doc/performance.md, "Many small
  // components on the threads").
  huge_unset_vector<planned_component> plan(components);
  // By the degree rule, the standing of each component's best node so far,
  // ties to the lowest identifier.
  huge_unset_vector<degree_standing> best(rule == root_rule::degree ? components : 0);
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(components, threads, part, &begin, &end);
    std::fill(plan.begin() + static_cast<long>(begin), plan.begin() + static_cast<long>(end),
              planned_component{0, 0, 0});
    if (!best.empty()) {
      std::fill(best.begin() + static_cast<long>(begin), best.begin() + static_cast<long>(end), 0);
    }
  });
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(n, threads, part, &begin, &end);
    size_t c = before[static_cast<size_t>(part)];
    for (size_t i = begin; i < end; ++i) {
      const auto id = static_cast<int32_t>(i);
      if (pool.loadIndex(id) >= 0) {
        lowest[i] = kTaken;
      } else if (lowest[i] == id) {
        plan[c].root = static_cast<int32_t>(i);
        lowest[i] = ~static_cast<int32_t>(c++);
      }
    }
  });

  // Every other identifier finds its component at its lowest. A
  // component's links are half the sum of its nodes' degrees, once each
  // self-loop, which a degree counts once, is counted a second time
  // (below); until then links holds that sum. Identifiers in a row of one
  // component are added at once, so that the threads do not all wait on
  // the counts of one large component. An identifier's component is far
  // from those before it when its lines are, so that the entries of the
  // identifiers some places ahead are prefetched, first the entry of their
  // lowest and then their component's.
  constexpr size_t kAhead = 16;
  run_parallel(threads, [&](int part) {
    size_t begin, end;
    split_range(n, threads, part, &begin, &end);
    size_t runOf = SIZE_MAX;
    int32_t nodes = 0;
    int64_t links = 0;
    degree_standing top = 0;
    auto flush = [&]() {
      if (runOf == SIZE_MAX) return;
      planned_component& p = plan[runOf];
      __atomic_fetch_add(&p.nodes, nodes, __ATOMIC_RELAXED);
      __atomic_fetch_add(&p.links, links, __ATOMIC_RELAXED);
      if (!best.empty()) raise_standing(&best[runOf], top);
    };
    for (size_t i = begin; i < end; ++i) {
      if (i + 2 * kAhead < end) {
        const int32_t up = lowest[i + 2 * kAhead];
        if (up >= 0 && up != kTaken) __builtin_prefetch(&lowest[static_cast<size_t>(up)]);
      }
      if (i + kAhead < end) {
        const int32_t up = lowest[i + kAhead];
        const int32_t at = up >= 0 && up != kTaken ? lowest[static_cast<size_t>(up)] : up;
        if (at < 0) __builtin_prefetch(&plan.data()[~at]);
      }
      const auto id = static_cast<int32_t>(i);
      // A lowest identifier's entry was given its place above; the others
      // read their lowest's, which no thread changes now.
      const int32_t first = lowest[i];
      if (first == kTaken) continue;
      const auto c = static_cast<size_t>(first < 0 ? ~first : ~lowest[static_cast<size_t>(first)]);
      if (first >= 0) lowest[i] = ~static_cast<int32_t>(c);
      if (c != runOf) {
        flush();
        runOf = c;
        nodes = 0;
        links = 0;
        top = 0;
      }
      const uint32_t degree = pool.degree(id);
      ++nodes;
      links += degree;
      if (!best.empty()) {
        top = std::max(top, standing_of(degree, static_cast<uint32_t>(id)));
      }
    }
    flush();
  });
  if (!best.empty()) {
    run_parallel(threads, [&](int part) {
      size_t begin, end;
      split_range(components, threads, part, &begin, &end);
      for (size_t c = begin; c < end; ++c) {
        plan[c].root = static_cast<int32_t>(place_of(best[c]));
      }
    });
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
