#include "graph/link_origins.h"

#include <algorithm>

#include "graph/link_pool.h"
#include "graph/wtree.h"

link_origins find_link_origins(const link_pool& pool, const wtree& merged) {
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
  o.position.assign(merged.links.size(), 0);
  o.reversed.assign(merged.links.size(), false);
  const huge_vector<wlink>& links = pool.links;
  for (size_t i = 0; i < links.size(); ++i) {
    const int32_t a = number[static_cast<size_t>(links[i].source)],
                  b = number[static_cast<size_t>(links[i].destination)];
    const size_t j = next[static_cast<size_t>(std::min(a, b))]++;
    o.position[j] = static_cast<uint32_t>(i);
    o.reversed[j] = merged.links[j].source != a;
  }
  return o;
}
