// The walk's schedule: which components it walks when and how, told step by
// step, and the tree it leaves, which is that of the walk one component
// after the other on one thread whatever the schedule.
#include "graph/forest_walk.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "load/loader.h"
#include "load/name_shards.h"
#include "test_support.h"

namespace {

using std::string;

struct walk_sizes {
  size_t smallComponentLinks = tuning().smallComponentLinks;
  size_t batchLinks = tuning().batchLinks;
  size_t planDivisor = tuning().planDivisor;
  int64_t maxLinks = tuning().maxLinks;
};

// A schedule's steps in short: "named N", "alone N" by root name, "plan C",
// "run C" and "placed C" by count, joined by "; ", and how it ended.
struct walked {
  string steps;
  forest_end end = forest_end::walked;
  shared_roots shared;
  std::unique_ptr<wtree> tree;
  std::unique_ptr<link_origins> origins;  // when asked for
};

walked walk_text(const string& text, int threads, root_rule rule, const std::vector<string>& roots,
                 const walk_sizes& sizes, bool record = false) {
  link_pool pool;
  name_shards names(true);
  load_counts counts;
  string err;
  if (!load_csv_file(string_source(text), load_settings(), &pool, &names, &counts, &err)) {
    throw std::runtime_error(err);
  }
  pool.buildIndex(static_cast<int32_t>(names.size()), threads);
  forest_settings how;
  for (const string& r : roots) how.roots.push_back(static_cast<int32_t>(names.find(r)));
  how.rootBy = rule;
  how.threads = threads;
  walked w;
  if (record) w.origins = std::make_unique<link_origins>();
  how.origins = w.origins.get();
  w.tree = std::make_unique<wtree>();
  size_t next = 0;  // where the next walking step must start
  how.onStep = [&](const walk_step& s) {
    static const char* const kKinds[] = {"named", "alone", "plan", "run", "placed"};
    if (!w.steps.empty()) w.steps += "; ";
    w.steps += kKinds[s.kind];
    if (s.kind == walk_step::named || s.kind == walk_step::alone) {
      w.steps += " " + string(names.name(s.root));
      EXPECT_EQ(s.count, 1u) << w.steps;
    } else {
      EXPECT_EQ(s.root, -1) << w.steps;
      w.steps += " " + std::to_string(s.count);
    }
    if (s.kind == walk_step::placed) {
      EXPECT_EQ(s.first, 0u);
      return;
    }
    EXPECT_EQ(s.first, next) << w.steps;
    if (s.kind != walk_step::plan) next += s.count;
    EXPECT_EQ(w.tree->components.size(), next) << w.steps;
  };
  tuning tune;
  tune.smallComponentLinks = sizes.smallComponentLinks;
  tune.batchLinks = sizes.batchLinks;
  tune.planDivisor = sizes.planDivisor;
  tune.maxLinks = sizes.maxLinks;
  tune.wideLevelEntries = 0;  // every level of a component walked alone on the threads
  w.end = walk_forest(&pool, how, tune, w.tree.get(), &w.shared);
  if (w.end == forest_end::walked) {
    EXPECT_TRUE(pool.empty());
  }
  return w;
}

std::vector<int32_t> plain(const huge_unset_vector<int32_t>& v) { return {v.begin(), v.end()}; }
std::vector<std::pair<int32_t, int32_t>> pairs(const wtree& t) {
  std::vector<std::pair<int32_t, int32_t>> r;
  for (const wlink& l : t.links) r.emplace_back(l.source, l.destination);
  return r;
}

// Components in input order: a (a path of 4 links, through b c d e), f g
// (1 link), h (a hub of 3 links), i j (1), k l (1), m (a self-loop).
const char kForest[] = "a,b\nf,g\nb,c\nh,x\nc,d\ni,j\nh,y\nk,l\nd,e\nh,z\nm,m\n";

struct schedule_case {
  const char* what;
  int threads;
  root_rule rule;
  std::vector<string> roots;
  walk_sizes sizes;
  const char* steps;
};

walk_sizes sized(size_t small, size_t batch, size_t divisor = 0) {
  walk_sizes s;
  s.smallComponentLinks = small;
  s.batchLinks = batch;
  s.planDivisor = divisor;
  return s;
}

const schedule_case kSchedules[] = {
    {"one thread walks each component alone from its seed's source",
     1,
     root_rule::first,
     {},
     {},
     "alone a; alone f; alone h; alone i; alone k; alone m"},
    {"one thread, by degree: the hub roots its component",
     1,
     root_rule::degree,
     {},
     {},
     "alone b; alone f; alone h; alone i; alone k; alone m"},
    {"named roots first, in the order given, then placed",
     1,
     root_rule::first,
     {"k", "c"},
     {},
     "named k; named c; alone f; alone h; alone i; alone m; placed 2"},
    {"the first component is walked before the plan",
     2,
     root_rule::first,
     {},
     sized(1000, 1000),
     "alone a; plan 5; run 5"},
    {"by degree the plan comes first",
     2,
     root_rule::degree,
     {},
     sized(1000, 1000),
     "plan 6; run 6"},
    {"named roots before the first component and the plan",
     2,
     root_rule::first,
     {"y"},
     sized(1000, 1000),
     "named y; alone a; plan 4; run 4; placed 1"},
    // 7 of the 11 links left after the first component: a plan when 7 *
    // divisor * (threads - 1) is at least 11.
    {"what is left is worth a plan by the divisor",
     2,
     root_rule::first,
     {},
     sized(1000, 1000, 2),
     "alone a; plan 5; run 5"},
    {"what is left is too little for a plan by the divisor",
     2,
     root_rule::first,
     {},
     sized(1000, 1000, 1),
     "alone a; alone f; alone h; alone i; alone k; alone m"},
    {"what is left is worth a plan for more threads",
     3,
     root_rule::first,
     {},
     sized(1000, 1000, 1),
     "alone a; plan 5; run 5"},
    // 3 left after f: 3 * 3 is below 11.
    {"named roots and the first component leave too little for a plan",
     2,
     root_rule::first,
     {"a", "h"},
     sized(1000, 1000, 3),
     "named a; named h; alone f; alone i; alone k; alone m; placed 2"},
    {"a run ends before a large component, which is walked alone",
     2,
     root_rule::first,
     {},
     sized(2, 1000),
     "alone a; plan 5; run 1; alone h; run 3"},
    {"a large component first makes no empty run",
     2,
     root_rule::degree,
     {},
     sized(2, 1000),
     "plan 6; alone b; run 1; alone h; run 3"},
    // A component adds its links and its root link to the run.
    {"a run ends once it holds a batch of links",
     2,
     root_rule::first,
     {},
     sized(1000, 4),
     "alone a; plan 5; run 2; run 2; run 1"},
    {"a batch of one link is a run per component",
     2,
     root_rule::first,
     {},
     sized(1000, 1),
     "alone a; plan 5; run 1; run 1; run 1; run 1; run 1"},
    {"without small components every one is walked alone",
     3,
     root_rule::first,
     {},
     sized(0, 1000),
     "alone a; plan 5; alone f; alone h; alone i; alone k; alone m"},
};

TEST(ForestWalk, SchedulesEachComponentAsItsSizeAndTheSettingsSay) {
  for (const schedule_case& c : kSchedules) {
    SCOPED_TRACE(c.what);
    walked w = walk_text(kForest, c.threads, c.rule, c.roots, c.sizes, true);
    ASSERT_EQ(w.end, forest_end::walked);
    EXPECT_EQ(w.steps, c.steps);
    // The tree is the one-thread walk's, and so are the links' origins
    // recorded (graph/link_ranks_test.cpp checks those).
    walked alone = walk_text(kForest, 1, c.rule, c.roots, walk_sizes(), true);
    ASSERT_EQ(w.origins->position.size(), w.tree->links.size());
    EXPECT_EQ(
        std::vector<uint32_t>(w.origins->position.begin(), w.origins->position.end()),
        std::vector<uint32_t>(alone.origins->position.begin(), alone.origins->position.end()));
    EXPECT_EQ(w.origins->reversed, alone.origins->reversed);
    EXPECT_EQ(plain(w.tree->nodes), plain(alone.tree->nodes));
    EXPECT_EQ(pairs(*w.tree), pairs(*alone.tree));
    EXPECT_EQ(plain(w.tree->treeLinks), plain(alone.tree->treeLinks));
    EXPECT_EQ(w.tree->numNodes, alone.tree->numNodes);
  }
}

TEST(ForestWalk, EndsAtTwoRootsOfOneComponentAndAtTheLinkLimit) {
  for (int threads : {1, 2}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    walked shared = walk_text(kForest, threads, root_rule::first, {"k", "e", "x", "b"}, {});
    EXPECT_EQ(shared.end, forest_end::rootsShared);
    EXPECT_EQ(shared.steps, "named k; named e; named x");
    EXPECT_EQ(shared.shared.earlier, 1u);
    EXPECT_EQ(shared.shared.later, 3u);

    // 11 input links and a root link for each of 6 components: 17 fit,
    // and with 16 the walk ends at the sixth component.
    walk_sizes sizes = sized(0, 1000);
    sizes.maxLinks = 17;
    EXPECT_EQ(walk_text(kForest, threads, root_rule::first, {}, sizes).end, forest_end::walked);
    sizes.maxLinks = 16;
    walked over = walk_text(kForest, threads, root_rule::first, {}, sizes);
    EXPECT_EQ(over.end, forest_end::tooManyLinks);
    EXPECT_EQ(over.tree->components.size(), 6u);
  }
}

}  // namespace
