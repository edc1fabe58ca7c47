#include "graph/link_origins.h"

#include <algorithm>
#include <utility>

#include "graph/link_pool.h"
#include "graph/wtree.h"

link_origins find_link_origins(const link_pool& pool, const wtree& merged,
                               huge_vector<uint32_t> room) {
  // As rank_links() finds the ranks: each node's expansion appends the
  // input links it gathers, those whose lower-numbered end it is, to
  // merged.links in one run in input order, so the input links taken in
  // input order meet each run in order.
  const size_t n = static_cast<size_t>(merged.numNodes);
  huge_vector<uint32_t> next(n, UINT32_MAX);  // the place of each node's next link in its run
  for (size_t j = merged.links.size(); j-- > 0;) {
    next[static_cast<size_t>(merged.links[j].source)] = static_cast<uint32_t>(j);
  }
  huge_vector<int32_t> number(merged.nodes.size());
  for (size_t i = 0; i < merged.nodes.size(); ++i) {
    number[static_cast<size_t>(merged.nodes[i])] = static_cast<int32_t>(i + 1);
  }
  link_origins o;
  // Within its capacity, assign() keeps room's storage.
  o.position = std::move(room);
  o.position.assign(merged.links.size(), 0);
  o.reversed.assign(merged.links.size(), false);
  // Prefetched as rank_links() does: the numbers of the link kAhead
  // places ahead, the run's place of the one half as far, and where its
  // position goes for the one a quarter as far.
  constexpr size_t kAhead = 16;
  const huge_vector<wlink>& links = pool.links;
  const size_t count = links.size();
  auto low = [&number](const wlink& l) {
    return static_cast<size_t>(std::min(number[static_cast<size_t>(l.source)],
                                        number[static_cast<size_t>(l.destination)]));
  };
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      __builtin_prefetch(&number[static_cast<size_t>(links[i + kAhead].source)]);
      __builtin_prefetch(&number[static_cast<size_t>(links[i + kAhead].destination)]);
    }
    if (i + kAhead / 2 < count) __builtin_prefetch(&next[low(links[i + kAhead / 2])]);
    if (i + kAhead / 4 < count) {
      __builtin_prefetch(&o.position[next[low(links[i + kAhead / 4])]], 1);
    }
    const int32_t a = number[static_cast<size_t>(links[i].source)],
                  b = number[static_cast<size_t>(links[i].destination)];
    // The gatherer, the lower-numbered end, is the written link's source.
    const size_t j = next[static_cast<size_t>(std::min(a, b))]++;
    o.position[j] = static_cast<uint32_t>(i);
    o.reversed[j] = a > b;
  }
  return o;
}

huge_vector<int32_t> destination_ids(const wtree& merged) {
  huge_vector<int32_t> ids(merged.links.size());
  for (size_t j = 0; j < merged.links.size(); ++j) {
    ids[j] = merged.nodes[static_cast<size_t>(merged.links[j].destination) - 1];
  }
  return ids;
}

void follow_cut(link_origins* origins, const huge_vector<int32_t>& before, const wtree& cut,
                int64_t identifiers) {
  std::vector<bool> kept(static_cast<size_t>(identifiers));
  for (int32_t id : cut.nodes) kept[static_cast<size_t>(id)] = true;
  size_t k = 0;
  for (size_t j = 0; j < before.size(); ++j) {
    if (!kept[static_cast<size_t>(before[j])]) continue;
    origins->position[k] = origins->position[j];
    origins->reversed[k] = origins->reversed[j];
    ++k;
  }
  origins->position.resize(k);
  origins->reversed.resize(k);
}
