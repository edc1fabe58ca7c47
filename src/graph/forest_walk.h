// forest_walk: the schedule of a run's walk, which decides in what order
// and in which way every component of a link pool is walked into the merged
// tree: the components of named roots first, then, on several threads, the
// first component alone and a plan of the others if what it leaves is
// worth one, the small planned components in runs walked many at once and
// the large ones alone; at the end the named roots' components put in
// their places. The tree's lists are the same whichever way it takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/tuning.h"
#include "graph/link_origins.h"
#include "graph/link_pool.h"
#include "graph/parent_choice.h"
#include "graph/root_choice.h"
#include "graph/wtree.h"

// One step of the schedule, told once it is taken. The components it walked
// are merged.components[first .. first + count - 1], in the order they were
// walked (before the named roots' are put in their places).
struct walk_step {
  enum kind_t {
    named,   // a named root's component, walked ahead of its turn (root)
    alone,   // one component walked from its root (root), large levels on the threads
    plan,    // the components left planned: count of them, none walked
    run,     // a run of small planned components walked many at once
    placed,  // the count named roots' components put in their places
  };
  kind_t kind;
  int32_t root;  // the input identifier of a named or alone step's root, else -1
  size_t first;
  size_t count;
};

struct forest_settings {
  // The input identifiers of the named roots, each once, in the order
  // given: their components are walked first, from them.
  std::vector<int32_t> roots;
  // The root of every other component.
  root_rule rootBy = root_rule::first;
  // The parent of every node among its neighbours one level up.
  parent_rule parentBy = parent_rule::first;
  // Threads for the walk (1 to kMaxThreads); one walks every component
  // alone, on it.
  int threads = 1;
  // When set, the walk records in it every merged link's input link and
  // whether it is written against its input direction (graph/link_origins.h):
  // a pass over the input links once every component is merged.
  link_origins* origins = nullptr;
  // Called after every step, when set.
  std::function<void(const walk_step&)> onStep;
};

enum class forest_end {
  walked,        // every component, each in its place
  tooManyLinks,  // the merged tree's links would pass tune.maxLinks
  rootsShared,   // two named roots are in one component
};

// Where two named roots meet: their places in forest_settings::roots.
struct shared_roots {
  size_t earlier = 0;
  size_t later = 0;
};

// Walks every component of pool (its index built, no tree walked) into
// merged, which is empty, by how and the walk's sizes in tune
// (wideLevelEntries, smallComponentLinks, batchLinks, planDivisor,
// maxLinks). On rootsShared, *shared tells which two roots.
forest_end walk_forest(link_pool* pool, const forest_settings& how, const tuning& tune,
                       wtree* merged, shared_roots* shared);
