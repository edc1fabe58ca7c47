#include "write/page_trees.h"

#include "graph/wtree.h"
#include "write/page_varint.h"

namespace {

void put_name(std::string* to, const std::string& name) {
  put_varint(to, name.size());
  to->append(name);
}

}  // namespace

void append_page_trees(const wtree& merged, const std::vector<int32_t>& parent,
                       const std::vector<bool>& inTree, const page_trees& trees, std::string* to) {
  const size_t n = parent.size();
  put_varint(to, trees.further.size() + 1);
  put_name(to, trees.firstName);
  for (const page_tree& t : trees.further) put_name(to, t.name);
  // Where each node's list of links has its children and its non-tree
  // links, and each node's place among its parent's children.
  std::vector<uint32_t> children(n, 0), childPlace(n, 0);
  for (size_t v = 1; v < n; ++v) childPlace[v] = children[static_cast<size_t>(parent[v])]++;
  const auto firstChild = [&parent](size_t v) { return parent[v] != 0 ? 1u : 0u; };
  // Every tree's places, those of non-tree links counted in one pass over
  // the links, in the page's order.
  std::vector<std::vector<uint32_t>> places(trees.further.size(), std::vector<uint32_t>(n, 0));
  for (size_t k = 0; k < trees.further.size(); ++k) {
    const std::vector<int32_t>& up = trees.further[k].parentLink;
    for (size_t v = 1; v < n; ++v) {
      const int32_t p = up[v];
      if (p < 0 || !inTree[static_cast<size_t>(p)]) continue;
      const wlink& l = merged.links[static_cast<size_t>(p)];
      // the first tree's link to the node's parent, or to one of its children
      places[k][v] = static_cast<size_t>(l.destination) == v
                         ? 1
                         : 1 + firstChild(v) + childPlace[static_cast<size_t>(l.destination)];
    }
  }
  std::vector<uint32_t> seen(n, 0);
  for (size_t i = 0; i < merged.links.size(); ++i) {
    if (inTree[i]) continue;
    const size_t s = static_cast<size_t>(merged.links[i].source);
    const size_t d = static_cast<size_t>(merged.links[i].destination);
    for (size_t k = 0; k < trees.further.size(); ++k) {
      const std::vector<int32_t>& up = trees.further[k].parentLink;
      if (up[s] == static_cast<int32_t>(i)) {
        places[k][s] = 1 + firstChild(s) + children[s] + seen[s];
      } else if (up[d] == static_cast<int32_t>(i)) {
        places[k][d] = 1 + firstChild(d) + children[d] + seen[d];
      }
    }
    ++seen[s];
    if (d != s) ++seen[d];
  }
  std::string bytes;
  for (size_t k = 0; k < trees.further.size(); ++k) {
    put_varint(to, static_cast<uint64_t>(trees.further[k].how));
    bytes.clear();
    for (size_t v = 1; v < n; ++v) put_varint(&bytes, places[k][v]);
    put_varint(to, bytes.size());
    to->append(bytes);
  }
}
