#include "graph/forest_walk.h"

#include <algorithm>
#include <memory>

#include "base/parallel.h"
#include "graph/component_plan.h"
#include "graph/level_walk.h"

// The named roots' components come first: which component a name is in is
// known only once it is walked, and walking it first spares the union-find
// over every link that would tell it before; putting them in their places
// afterwards moves only the components they pass (doc/performance.md, The
// roots). On several threads, unless the components walked first leave too
// little of the graph (tuning::planDivisor), the union-find runs all the
// same, on what is left, and plans every component left, so that the small
// ones can be walked many at once.
forest_end walk_forest(link_pool* pool, const forest_settings& how, const tuning& tune,
                       wtree* merged, shared_roots* shared) {
  // Every component is walked straight into the merged tree, whose lists
  // are reserved whole: one link per input link plus a root link and a
  // span per component, one tree link and one node per identifier. Pages
  // are taken only as the lists fill.
  const size_t links = pool->links.size(), ids = static_cast<size_t>(pool->identifiers());
  const size_t mostComponents = std::min(links, ids);
  merged->links.reserve(links + mostComponents);
  merged->treeLinks.reserve(ids);
  merged->nodes.reserve(ids);
  merged->components.reserve(mostComponents);
  const bool threads = how.threads > 1;
  std::unique_ptr<level_walk> wide;
  if (threads) wide = std::make_unique<level_walk>(how.threads, tune.wideLevelEntries);
  std::unique_ptr<parent_choice> parents;
  if (how.parentBy == parent_rule::degree) {
    parents = std::make_unique<parent_choice>(how.threads, tune.wideLevelEntries);
  }

  // Tells a step that added count components from first (none for the
  // plan). The merged tree ends with a link per input link and a root link
  // per component.
  auto told = [&](walk_step::kind_t kind, int32_t root, size_t first, size_t count) {
    if (how.onStep) how.onStep({kind, root, first, count});
    return static_cast<int64_t>(links + merged->components.size()) <= tune.maxLinks;
  };
  auto added = [&](walk_step::kind_t kind, int32_t root, size_t first) {
    return told(kind, root, first, merged->components.size() - first);
  };
  auto walk = [&](walk_step::kind_t kind, int32_t root) {
    const size_t first = merged->components.size();
    merged->walkTree(pool, root, wide.get(), parents.get());
    return added(kind, root, first);
  };
  auto place = [&]() {
    merged->mergeTrees(how.roots.size(), how.threads);
    if (how.origins != nullptr) {
      *how.origins = find_link_origins(*pool, *merged, pool->takeLists());
    }
    if (!how.roots.empty()) told(walk_step::placed, -1, 0, how.roots.size());
    return forest_end::walked;
  };

  for (size_t i = 0; i < how.roots.size(); ++i) {
    // A root numbered already is in the component of a root before it.
    const int32_t number = pool->nodeIndex(how.roots[i]);
    if (number >= 0) {
      size_t before = 0;
      for (int32_t last = merged->components[0].nodes; last < number;
           last += merged->components[++before].nodes) {
      }
      *shared = {before, i};
      return forest_end::rootsShared;
    }
    if (!walk(walk_step::named, how.roots[i])) return forest_end::tooManyLinks;
  }

  // By the first rule, the first component, often most of the graph, is
  // walked before the plan is made: when it is the whole graph, there is
  // no plan to make, and what it leaves may be too little to be worth a
  // plan, which passes over every identifier and link
  // (tuning::planDivisor). By the degree rule the roots need the
  // union-find in any case.
  bool planned = threads;
  if (threads && how.rootBy == root_rule::first && !pool->empty()) {
    if (!walk(walk_step::alone, pool->nextSeed().source)) return forest_end::tooManyLinks;
    const auto left = static_cast<uint64_t>(pool->remaining());
    const uint64_t divisor = tune.planDivisor;
    planned = divisor == 0 || left * divisor * static_cast<uint64_t>(how.threads - 1) >=
                                  static_cast<uint64_t>(links);
  }
  if (!planned) {
    const root_choice rule(*pool, how.rootBy);
    while (!pool->empty()) {
      if (!walk(walk_step::alone, rule.rootOf(pool->nextSeed()))) return forest_end::tooManyLinks;
    }
    return place();
  }
  huge_unset_vector<planned_component> plan;
  if (!pool->empty()) {
    plan = plan_components(*pool, how.rootBy, how.threads);
    if (!told(walk_step::plan, -1, merged->components.size(), plan.size()))
      return forest_end::tooManyLinks;
  }
  // The small components in runs: a run ends before a large one and once it
  // holds a batch of links. The threads start with the first run.
  std::unique_ptr<thread_team> team;
  size_t runStart = 0, runLinks = 0;
  // Walks the run plan[runStart .. last - 1]; the next one starts at next.
  auto walkRun = [&](size_t last, size_t next) {
    const size_t start = runStart;
    runStart = next;
    runLinks = 0;
    if (last == start) return true;
    if (!team) team = std::make_unique<thread_team>(how.threads);
    const size_t first = merged->components.size();
    merged->walkPlanned(pool, plan.data() + start, last - start, team.get(), how.threads,
                        how.parentBy);
    return added(walk_step::run, -1, first);
  };
  for (size_t c = 0; c < plan.size(); ++c) {
    const planned_component& p = plan[c];
    if (static_cast<size_t>(p.links) >= tune.smallComponentLinks) {
      if (!walkRun(c, c + 1) || !walk(walk_step::alone, p.root)) return forest_end::tooManyLinks;
      continue;
    }
    runLinks += static_cast<size_t>(p.links) + 1;
    if (runLinks >= tune.batchLinks && !walkRun(c + 1, c + 1)) return forest_end::tooManyLinks;
  }
  if (!walkRun(plan.size(), plan.size())) return forest_end::tooManyLinks;
  return place();
}
