#include "run/convert.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/output.h"
#include "base/parallel.h"
#include "base/progress.h"
#include "graph/forest_walk.h"
#include "graph/link_origins.h"
#include "graph/link_pool.h"
#include "graph/link_ranks.h"
#include "graph/wtree.h"
#include "load/name_shards.h"
#include "run/first_tree.h"
#include "run/further_trees.h"
#include "run/input_values.h"
#include "write/attributes.h"
#include "write/display_name.h"
#include "write/page.h"
#include "write/page_trees.h"
#include "write/tree_report.h"

namespace {

// The progress line is redrawn at most every 4096 components: asking the
// clock for every one of millions of tiny components costs more than
// building them.
constexpr int64_t kComponentsPerTick = 4096;

void count_component(const component_span& c, convert_counts* counts) {
  ++counts->components;
  counts->treeLinks += c.nodes - 1;
  counts->depthSum += c.depthSum;
  counts->deepest = std::max(counts->deepest, c.depth);
  if (c.nodes > counts->largestNodes) {
    counts->largestNodes = c.nodes;
    counts->largestLinks = c.links - 1;  // its root link aside
  }
}

// The counts of every component of merged, afresh.
void recount(const wtree& merged, convert_counts* counts) {
  counts->components = counts->treeLinks = counts->depthSum = 0;
  counts->largestNodes = counts->largestLinks = counts->deepest = 0;
  for (const component_span& c : merged.components) count_component(c, counts);
}

// Whether the first tree of settings is a max or min one.
bool weighted_first(const convert_settings& settings) {
  return !settings.trees.empty() && settings.trees[0].kind != tree_kind::bfs;
}

// A name given for a root: the same name given twice is one root.
struct named_root {
  const std::string* name;
  int32_t id;
};

// The input identifier of every root name, each name once, in the order
// given.
bool find_roots(const name_shards& names, const std::vector<std::string>& given,
                std::vector<named_root>* roots, std::string* err) {
  std::unordered_set<int64_t> seen;
  for (const std::string& name : given) {
    int64_t id = names.find(name);
    if (id < 0) {
      *err = "--root '" + name + "': no such name in the input";
      return false;
    }
    if (seen.insert(id).second) roots->push_back({&name, static_cast<int32_t>(id)});
  }
  return true;
}

// The roots named for the trees after the first, each tree's as
// find_roots finds them.
bool find_tree_roots(const name_shards& names, const std::vector<tree_rule>& rules,
                     std::vector<std::vector<named_root>>* roots, std::string* err) {
  roots->resize(rules.size());
  for (size_t t = 1; t < rules.size(); ++t) {
    if (!find_roots(names, rules[t].rootNames, &(*roots)[t], err)) {
      if (rules[t].rootsGiven) *err = "--tree '" + rules[t].given + "': no such name in the input";
      return false;
    }
  }
  return true;
}

// The node numbers of the roots named for the trees after the first: by
// the pool's node index; or, in a part cut from the graph (cut), where
// merged holds them, a name the cut left out not at all, so that its
// component's root goes by the tree's rule.
std::vector<std::vector<named_node>> number_roots(
    const std::vector<std::vector<named_root>>& treeRoots, link_pool& pool, const wtree& merged,
    bool cut) {
  std::unordered_map<int32_t, int32_t> kept;
  if (cut) {
    for (const std::vector<named_root>& roots : treeRoots) {
      for (const named_root& r : roots) kept.emplace(r.id, -1);
    }
    for (size_t i = 0; i < merged.nodes.size() && !kept.empty(); ++i) {
      auto at = kept.find(merged.nodes[i]);
      if (at != kept.end()) at->second = static_cast<int32_t>(i) + 1;
    }
  }
  std::vector<std::vector<named_node>> named(treeRoots.size());
  for (size_t t = 0; t < treeRoots.size(); ++t) {
    for (const named_root& r : treeRoots[t]) {
      const int32_t number = cut ? kept.at(r.id) : pool.nodeIndex(r.id);
      if (number > 0) named[t].push_back({r.name, number});
    }
  }
  return named;
}

// Grows the trees after the first from the named roots, named (as
// number_roots numbers them), and counts them: into merged, origins fitted
// with them when given; or, for a page (page not null), into page alone,
// merged left as it is.
bool grow_further_trees(const convert_settings& settings,
                        const std::vector<std::vector<named_node>>& named,
                        const attribute_columns* linkValues, wtree* merged, link_origins* origins,
                        std::vector<grown_tree>* trees, page_trees* page, convert_counts* counts,
                        std::string* err) {
  std::vector<tree_weight> weights;
  if (page != nullptr) {
    further_forests grown;
    if (!grow_forests(settings.trees, named, linkValues, settings.threads, *merged, origins, &grown,
                      err)) {
      return false;
    }
    append_display_name(settings.trees[0].given, &page->firstName);
    for (size_t t = 1; t < settings.trees.size(); ++t) {
      const tree_rule& r = settings.trees[t];
      forest& f = grown.forests[t - 1];
      trees->push_back({r.given, {}, f.deepest, f.depthSum});
      std::string shown;
      append_display_name(r.given, &shown);
      page->further.push_back({std::move(shown),
                               r.kind != tree_kind::bfs            ? page_tree::kind::weighted
                               : r.parentBy == parent_rule::degree ? page_tree::kind::bfsDegree
                                                                   : page_tree::kind::bfsFirst,
                               std::move(f.parentLink)});
    }
    weights = std::move(grown.weights);
  } else if (!grow_trees(settings.trees, named, linkValues, settings.threads, merged, origins,
                         trees, &weights, &counts->treeLinksAdded, err)) {
    return false;
  }
  for (size_t t = 0; t < trees->size(); ++t) {
    const grown_tree& g = (*trees)[t];
    const tree_weight& w = weights[t];
    counts->trees.push_back({settings.trees[t + 1].given, g.deepest, g.depthSum, w.weighted,
                             w.integer, w.intWeight, w.weight});
  }
  return true;
}

// Loads every input into pool, opening each at its turn, and finds the
// root names in *roots; the name table is handed on in *kept only when the
// names are written.
bool load_all(const input_list& inputs, const convert_settings& settings, progress& meter,
              link_pool* pool, std::vector<named_root>* roots,
              std::vector<std::vector<named_root>>* treeRoots, std::unique_ptr<name_shards>* kept,
              input_values* taken, convert_counts* counts, std::string* err) {
  std::unique_ptr<attribute_columns>* values = &taken->links;
  // The tree report writes no attributes, but a max or min first tree
  // needs its weights.
  const bool attributes =
      !settings.linkAttributes.empty() && (!settings.report || weighted_first(settings));
  bool keepNames = settings.labels || settings.page;
  auto names = std::make_unique<name_shards>(keepNames, load_shards(settings.threads));
  uint64_t total = inputs.totalSize(), before = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    input_source in;
    if (!inputs.open(i, &in, err)) return false;
    if (attributes && i == 0 &&
        !open_link_attributes(&in, settings.load, settings.linkAttributes, values, err)) {
      return false;
    }
    // Compressed data counts its decompressed bytes: the total is unknown.
    if (in.size == 0) total = 0;
    load_settings load;
    static_cast<line_rules&>(load) = settings.load;
    load.threads = settings.threads;
    static_cast<tuning&>(load) = settings.tune;
    if (attributes) {
      load.valueColumns = (*values)->columns();
      (*values)->beginInput(in.name, settings.load.header);
      load.values = values->get();
    }
    load.onBlock = [&meter, before, total](uint64_t bytes) {
      meter.reading(before + bytes, total);
    };
    load_counts& own = counts->inputs.emplace_back();
    if (!load_csv_file(in, load, pool, names.get(), &own, err)) return false;
    counts->load += own;
    before += in.size;
  }
  counts->links = static_cast<int64_t>(pool->links.size());
  counts->names = names->size();
  if (!find_roots(*names, settings.roots, roots, err)) return false;
  if (!find_tree_roots(*names, settings.trees, treeRoots, err)) return false;
  if (settings.report && *values) (*values)->finish(pool->links.size(), settings.threads);
  if (!settings.report) {
    input_value_settings how;
    static_cast<tuning&>(how) = settings.tune;
    how.load = &settings.load;
    how.nodeTables = &settings.nodeTables;
    how.colorBy = &settings.colorBy;
    how.distinct = settings.attributeStats;
    how.threads = settings.threads;
    if (!finish_input_values(how, pool->links.size(), *names, taken, &counts->attributes,
                             &counts->warnings, err)) {
      return false;
    }
  }
  if (keepNames) *kept = std::move(names);
  return true;
}

// Walks every component of pool into merged (graph/forest_walk.h), keeping
// the counts and the progress line as the components come, and records
// every link's origin in *origins when it is given.
bool walk_all(link_pool* pool, const std::vector<named_root>& roots,
              const convert_settings& settings, progress& meter, wtree* merged,
              link_origins* origins, convert_counts* counts, std::string* err) {
  forest_settings how;
  how.origins = origins;
  for (const named_root& r : roots) how.roots.push_back(r.id);
  how.rootBy = settings.rootBy;
  how.parentBy = settings.parentBy;
  how.threads = settings.threads;
  how.onStep = [&](const walk_step&) {
    const int64_t before = counts->components;
    for (auto c = static_cast<size_t>(before); c < merged->components.size(); ++c) {
      count_component(merged->components[c], counts);
    }
    if (counts->components / kComponentsPerTick != before / kComponentsPerTick) {
      meter.building(static_cast<uint64_t>(counts->components));
    }
  };
  shared_roots shared;
  switch (walk_forest(pool, how, settings.tune, merged, &shared)) {
    case forest_end::walked: return true;
    case forest_end::rootsShared:
      *err = "--root '" + *roots[shared.earlier].name + "' and --root '" +
             *roots[shared.later].name + "' are in one component";
      return false;
    case forest_end::tooManyLinks: break;
  }
  *err = kTooManyLinks;
  return false;
}

// Cuts merged to the part rules keep and counts that part afresh; origins,
// when not null, follow the cut.
keep_result keep_part_of(wtree* merged, const keep_rules& rules,
                         const std::vector<named_root>& roots, link_origins* origins,
                         convert_counts* counts) {
  std::vector<int32_t> ids;
  for (const named_root& r : roots) ids.push_back(r.id);
  huge_vector<int32_t> beforeCut;
  if (origins != nullptr) beforeCut = destination_ids(*merged);
  keep_result kept = keep_part(merged, rules, ids);
  if (origins != nullptr) follow_cut(origins, beforeCut, *merged, counts->names);
  counts->droppedNodes = kept.droppedNodes;
  counts->droppedLinks = kept.droppedLinks;
  counts->droppedComponents = kept.droppedComponents;
  recount(*merged, counts);
  return kept;
}

}  // namespace

bool convert(const input_list& inputs, const convert_settings& settings, output& out,
             convert_counts* counts, std::string* err) {
  progress quiet(false);
  progress& meter = settings.meter != nullptr ? *settings.meter : quiet;

  link_pool pool;
  std::vector<named_root> roots;
  std::vector<std::vector<named_root>> treeRoots;
  std::unique_ptr<name_shards> names;
  input_values values;
  if (!load_all(inputs, settings, meter, &pool, &roots, &treeRoots, &names, &values, counts, err)) {
    return false;
  }
  // Every component adds a root link to the merged tree.
  if (counts->links > 0 && counts->links + 1 > settings.tune.maxLinks) {
    *err = kTooManyLinks;
    return false;
  }
  pool.buildIndex(static_cast<int32_t>(counts->names), settings.threads);

  wtree merged;
  // The link attributes are looked up by each link's input link, and the
  // max and min trees weigh the links by them.
  const bool further = settings.trees.size() > 1 && !settings.report;
  const bool weighted =
      further && std::any_of(settings.trees.begin(), settings.trees.end(),
                             [](const tree_rule& r) { return r.kind != tree_kind::bfs; });
  // A max or min first tree finds the origins as it gathers the links
  // again.
  const bool first = weighted_first(settings);
  link_origins origins;
  // When only the link attributes' lists read them, the origins are found
  // on a thread of their own while the graph file's first lists are
  // written, and the pool is released there once they are found
  // (doc/performance.md, Link attributes).
  const bool cut = !settings.keep.keepsAll();
  const bool originsLate = values.links && !further && !first && !cut && !settings.page &&
                           settings.threads > 1 && values.colorBy != values.links.get();
  if (!walk_all(&pool, roots, settings, meter, &merged,
                (values.links || weighted) && !originsLate && !first ? &origins : nullptr, counts,
                err)) {
    return false;
  }
  std::unique_ptr<side_task> originsFound;
  if (originsLate) {
    originsFound = std::make_unique<side_task>([&pool, &merged, &origins] {
      origins = find_link_origins(pool, merged, pool.takeLists());
      pool.release();
    });
  }
  if (first) {
    counts->firstRule = settings.trees[0].given;
    if (!number_by_weight(settings.trees[0], values.links.get(), settings.threads, &pool, &merged,
                          &origins, &counts->firstWeight, err)) {
      return false;
    }
    recount(merged, counts);
  }
  // The part kept, before the further trees, which grow over it alone:
  // for the page before the pool goes, as its ranks are read from the pool;
  // otherwise after, so that the cut adds nothing to the pool's memory (the
  // run's peak). The origins are never found late with a cut.
  keep_result kept;
  link_origins* cutOrigins = values.links ? &origins : nullptr;
  if (cut && settings.page) kept = keep_part_of(&merged, settings.keep, roots, cutOrigins, counts);
  // The page holds where every link stands in the input, read from the
  // pool's links before they go.
  link_ranks ranks;
  if (settings.page) ranks = rank_links(pool, merged);
  if (cut && !settings.page) {
    pool.release();
    kept = keep_part_of(&merged, settings.keep, roots, cutOrigins, counts);
  }
  std::vector<std::vector<named_node>> named;
  if (further) named = number_roots(treeRoots, pool, merged, cut);
  std::vector<grown_tree> trees;
  page_trees pageTrees;
  if (further && !grow_further_trees(settings, named, values.links.get(), &merged,
                                     values.links || weighted ? &origins : nullptr, &trees,
                                     settings.page ? &pageTrees : nullptr, counts, err)) {
    return false;
  }
  if (!originsLate) pool.release();
  if (settings.report) {
    label_counts written;
    tree_report_options how;
    how.names = names.get();
    how.written = &written;
    bool ok = merged.printTree(out, how, err);
    counts->namesReplaced = written.replaced;
    return ok;
  }

  out.onDrain = [&meter](uint64_t bytes) { meter.writing(bytes); };
  bool ok;
  if (settings.page) {
    page_settings page;
    static_cast<tuning&>(page) = settings.tune;
    page.depthColors = settings.color == color_mode::depth;
    page.parentsByDegree = settings.parentBy == parent_rule::degree;
    page.cuts = &kept.cuts;
    page.title = settings.pageTitle;
    page.meter = &meter;
    if (!pageTrees.further.empty()) page.trees = &pageTrees;
    page.firstForest = first;
    // the first root named: nodes[i - 1] is node i's identifier
    if (!roots.empty()) {
      auto at = std::find(merged.nodes.begin(), merged.nodes.end(), roots.front().id);
      if (at != merged.nodes.end())
        page.startNode = static_cast<int32_t>(at - merged.nodes.begin()) + 1;
    }
    const input_attributes attributes{values.links.get(), &origins, values.nodes.get(),
                                      &merged.nodes};
    if (values.links || values.nodes) page.attributes = &attributes;
    // the page's attributes are the links' and then the nodes'
    if (values.colorBy != nullptr) {
      const bool node = values.colorBy == values.nodes.get() && values.links;
      page.colorBy = static_cast<int64_t>(values.colorByIndex + (node ? values.links->size() : 0));
    }
    ok = write_page(out, merged, ranks, *names, page, err);
  } else {
    label_counts written;
    std::vector<uint32_t> colors = node_colors(merged, settings.color), linkColors;
    if (values.colorBy != nullptr) {
      color_by_attribute(values, merged, origins, &colors, &linkColors);
    }
    graph_file_options how;
    static_cast<tuning&>(how) = settings.tune;
    how.names = names.get();
    how.colors = !colors.empty() ? &colors : nullptr;
    how.linkColors = linkColors.empty() ? nullptr : &linkColors;
    how.cuts = &kept.cuts;
    const input_attributes attributes{values.links.get(), &origins, values.nodes.get(),
                                      &merged.nodes, originsFound.get()};
    if (values.links || values.nodes) how.attributes = &attributes;
    how.title = settings.title;
    how.trees = trees.empty() ? nullptr : &trees;
    // The origins' thread is one of the run's.
    how.threads = settings.threads - (originsLate ? 1 : 0);
    how.written = &written;
    ok = merged.outputWalrusFormat(out, how, err);
    counts->namesReplaced = written.replaced;
  }
  out.onDrain = nullptr;
  return ok;
}
