#include "graph/link_ranks.h"

#include <algorithm>

#include "graph/link_pool.h"
#include "graph/wtree.h"

link_ranks rank_links(const link_pool& pool, const wtree& merged) {
  // Every input link is gathered by the expansion of its end with the lower
  // number (a link to a node expanded before is skipped, and numbers follow
  // the order of expansion), and a node's expansion appends the links it
  // gathers to merged.links in one run, in the order of its list: the input
  // order. So the input links taken in input order, each counted at its
  // lower end, meet every node's run in order: the k-th input link
  // gathered by v is the k-th link of v's run. Root links (source 0) are
  // no input links.
  const size_t n = static_cast<size_t>(merged.numNodes);
  constexpr uint32_t kNone = UINT32_MAX;
  huge_vector<uint32_t> next(n, kNone);  // the place of each node's next link in its run
  for (size_t j = merged.links.size(); j-- > 0;) {
    next[static_cast<size_t>(merged.links[j].source)] = static_cast<uint32_t>(j);
  }
  huge_vector<uint32_t> seen(n, 0);  // each node's input links met so far
  // Each identifier's number, read from the tree rather than the pool's
  // index, which components put in their places after the walk (named
  // roots) leave behind; 0 for one the tree does not hold (graph/keep.h).
  huge_vector<int32_t> number(static_cast<size_t>(pool.identifiers()));
  for (size_t i = 0; i < merged.nodes.size(); ++i) {
    number[static_cast<size_t>(merged.nodes[i])] = static_cast<int32_t>(i + 1);
  }
  link_ranks r;
  r.atSource.assign(merged.links.size(), 0);
  r.atDestination.assign(merged.links.size(), 0);
  r.againstInput.assign(merged.links.size(), 0);
  // The node entries of the link kAhead places ahead are prefetched, and
  // the counters of the one half as far, whose numbers are then at hand:
  // the ranks took far less time than without (doc/performance.md,
  // "Figures behind the constants").
  constexpr size_t kAhead = 16;
  const huge_vector<wlink>& links = pool.links;
  const size_t count = links.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      __builtin_prefetch(&number[static_cast<size_t>(links[i + kAhead].source)]);
      __builtin_prefetch(&number[static_cast<size_t>(links[i + kAhead].destination)]);
    }
    if (i + kAhead / 2 < count) {
      const wlink& soon = links[i + kAhead / 2];
      const int32_t a = number[static_cast<size_t>(soon.source)],
                    b = number[static_cast<size_t>(soon.destination)];
      __builtin_prefetch(&next[static_cast<size_t>(std::min(a, b))]);
      __builtin_prefetch(&seen[static_cast<size_t>(a)]);
      __builtin_prefetch(&seen[static_cast<size_t>(b)]);
    }
    const wlink& l = links[i];
    const int32_t a = number[static_cast<size_t>(l.source)],
                  b = number[static_cast<size_t>(l.destination)];
    if (a == 0 || b == 0) continue;
    const size_t low = static_cast<size_t>(std::min(a, b)),
                 high = static_cast<size_t>(std::max(a, b));
    const size_t j = next[low]++;
    r.atSource[j] = seen[low]++;
    r.atDestination[j] = low == high ? r.atSource[j] : seen[high]++;
    r.againstInput[j] = a > b ? 1 : 0;
  }
  return r;
}
