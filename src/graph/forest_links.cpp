/*
 * Gives a forest over the merged tree's nodes as ascending link positions, every link running from
 * parent to child. A link is used as it stands, turned in place while no tree holds it, or doubled
 * by an appended one; what one fit takes or appends, later fits of the same object respect and
 * share.
 */
#include "graph/forest_links.h"

#include <cstdint>

#include "graph/link_origins.h"
#include "graph/wtree.h"

forest_fitter::forest_fitter(wtree* merged, link_origins* origins)
    : merged_(*merged), origins_(origins) {
  taken_.assign(merged_.links.size(), false);
  // Links of the existing tree count as taken from the start, so no fit turns them.
  for (int32_t j : merged_.treeLinks) taken_[static_cast<size_t>(j)] = true;
}

std::vector<int32_t> forest_fitter::fit(const forest& f, const std::vector<int32_t>& roots) {
  std::vector<int32_t> out;
  out.reserve(merged_.nodes.size());
  for (size_t c = 0; c < roots.size(); ++c) {
    const component_span& s = merged_.components[c];
    // An unchanged root keeps the link it has; another root gets one from node 0, added once and
    // found again by later fits.
    if (roots[c] == s.firstNode) {
      out.push_back(s.firstLink);
      continue;
    }
    auto found = rootLinks_.find(roots[c]);
    if (found == rootLinks_.end()) {
      found = rootLinks_.emplace(roots[c], add(0, roots[c], 0, false)).first;
    }
    out.push_back(found->second);
  }
  for (int32_t v = 1; v < merged_.numNodes; ++v) {
    const int32_t j = f.parentLink[static_cast<size_t>(v)];
    if (j < 0) continue;
    const int32_t p = f.parent[static_cast<size_t>(v)];
    wlink& l = merged_.links[static_cast<size_t>(j)];
    const auto at = static_cast<size_t>(j);
    if (l.source != p) {
      // Turning a taken link would break the tree that lists it, so an opposite one is appended,
      // with the same input position and the flag flipped. The append may move the links, leaving
      // l invalid.
      if (taken_[at]) {
        auto found = turned_.find(j);
        if (found == turned_.end()) {
          const uint32_t input = origins_ != nullptr ? origins_->position[at] : 0;
          const bool reversed = origins_ != nullptr && !origins_->reversed[at];
          found = turned_.emplace(j, add(p, v, input, reversed)).first;
        }
        out.push_back(found->second);
        continue;
      }
      l.setlink(p, v);
      if (origins_ != nullptr) origins_->reversed[at] = !origins_->reversed[at];
    }
    taken_[at] = true;
    out.push_back(j);
  }
  // The positions are distinct: in ascending order through a set of bits
  // over the links, faster than sorting them (0.1 s for the 1.8 M nodes of
  // 10 M powerlaw links).
  std::vector<uint64_t> bits((merged_.links.size() + 63) / 64, 0);
  for (int32_t j : out) bits[static_cast<size_t>(j) / 64] |= uint64_t{1} << (j % 64);
  out.clear();
  for (size_t w = 0; w < bits.size(); ++w) {
    for (uint64_t b = bits[w]; b != 0; b &= b - 1) {
      // Position 70, for example, is bit 6 of word 1: 1 * 64 + 6.
      out.push_back(static_cast<int32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(b))));
    }
  }
  return out;
}

// Grows taken_ and the origins along with the links, since all are indexed by link position.
int32_t forest_fitter::add(int32_t from, int32_t to, uint32_t input, bool reversed) {
  const auto j = static_cast<int32_t>(merged_.links.size());
  merged_.links.emplace_back(from, to);
  taken_.push_back(true);
  if (origins_ != nullptr) {
    origins_->position.push_back(input);
    origins_->reversed.push_back(reversed);
  }
  return j;
}
