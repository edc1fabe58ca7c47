/*
 * Colours nodes and links by one input attribute in two steps. First the distinct values of the
 * attribute are counted, ordered and given a colour by their rank, which yields one colour per
 * input entry. Then that table is carried over to the merged tree, through the node identifiers
 * for a node attribute or through the link origins for a link attribute. Whatever has no entry or
 * no value keeps kRootColor, which the vectors are filled with at the start.
 */
#include "write/attribute_colors.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "graph/link_origins.h"
#include "graph/wtree.h"
#include "load/attribute_columns.h"
#include "write/palette.h"

namespace {

// The value of entry i as a key: the number, or the text.
struct value_key {
  int32_t number;
  std::string_view text;
  bool operator==(const value_key& o) const { return number == o.number && text == o.text; }
};
struct key_hash {
  size_t operator()(const value_key& k) const {
    return std::hash<std::string_view>()(k.text) ^ std::hash<int32_t>()(k.number);
  }
};

// Only one half of the key varies within an attribute: the number when the column has a width,
// else the text. The text is a view, not a copy.
value_key key_of(const attribute_columns& values, size_t k, size_t i) {
  if (values[k].width > 0) return {values[k].number(i), {}};
  return {0, values.text(k, i)};
}

}  // namespace

std::vector<uint32_t> value_colors(const attribute_columns& values, size_t k) {
  const attribute_columns::attribute& a = values[k];
  const size_t entries = a.entries;
  std::vector<uint32_t> colors(entries, kRootColor);
  // Each distinct value: its count and where it was met first.
  struct seen {
    uint64_t count = 0;
    size_t first = 0;
  };
  std::unordered_map<value_key, seen, key_hash> counted;
  for (size_t i = 0; i < entries; ++i) {
    if (!values.has(k, i)) continue;
    seen& s = counted[key_of(values, k, i)];
    if (s.count++ == 0) s.first = i;
  }
  // Needs the finished count: an integer attribute with 12 distinct values is still categorical,
  // one with 13 is ranked by value.
  const bool categorical = a.type == attribute_type::text || a.type == attribute_type::boolean ||
                           (a.type == attribute_type::integer && counted.size() <= kCategoryColors);
  std::vector<std::pair<value_key, seen>> order(counted.begin(), counted.end());
  if (categorical) {
    // No two values share a first entry, so the order is total and does not depend on how the hash
    // map iterates.
    std::sort(order.begin(), order.end(), [](const auto& x, const auto& y) {
      return x.second.count != y.second.count ? x.second.count > y.second.count
                                              : x.second.first < y.second.first;
    });
  } else {
    // By value: numbers as they are, doubles as they read.
    auto number = [&](const value_key& v) {
      return a.type == attribute_type::real ? std::strtod(std::string(v.text).c_str(), nullptr)
                                            : static_cast<double>(v.number);
    };
    std::vector<std::pair<double, size_t>> byValue;
    for (size_t r = 0; r < order.size(); ++r) byValue.emplace_back(number(order[r].first), r);
    std::sort(byValue.begin(), byValue.end());
    std::vector<std::pair<value_key, seen>> sorted;
    for (const auto& v : byValue) sorted.push_back(order[v.second]);
    order.swap(sorted);
  }
  std::unordered_map<value_key, uint32_t, key_hash> colorOf;
  const size_t distinct = order.size();
  for (size_t r = 0; r < distinct; ++r) {
    uint32_t color;
    if (categorical) {
      color = r < kCategoryColors ? component_color(static_cast<uint32_t>(r)) : kOtherColor;
    } else {
      // Spreads the ranks over the whole ramp: rank 0 gets its first colour and rank distinct - 1
      // its last. A single value takes the first, which also avoids dividing by zero.
      color = kDepthRamp[distinct <= 1 ? 0 : r * (kDepthRampCount - 1) / (distinct - 1)];
    }
    colorOf[order[r].first] = color;
  }
  for (size_t i = 0; i < entries; ++i) {
    if (values.has(k, i)) colors[i] = colorOf[key_of(values, k, i)];
  }
  return colors;
}

std::vector<uint32_t> colors_by_node_attribute(const wtree& merged,
                                               const std::vector<uint32_t>& valueColors) {
  std::vector<uint32_t> colors(static_cast<size_t>(merged.numNodes), kRootColor);
  // Node 0 is the added root and has no input identifier, so node n finds its own at nodes[n - 1].
  for (size_t n = 1; n < colors.size(); ++n) {
    colors[n] = valueColors[static_cast<size_t>(merged.nodes[n - 1])];
  }
  return colors;
}

std::vector<uint32_t> colors_by_link_attribute(const wtree& merged, const link_origins& origins,
                                               const std::vector<uint32_t>& valueColors,
                                               std::vector<uint32_t>* links) {
  links->assign(merged.links.size(), kRootColor);
  for (size_t j = 0; j < merged.links.size(); ++j) {
    // Links from node 0 are not looked up in the origins and stay kRootColor.
    if (merged.links[j].source != 0) (*links)[j] = valueColors[origins.position[j]];
  }
  std::vector<uint32_t> colors(static_cast<size_t>(merged.numNodes), kRootColor);
  // Runs after the links are coloured, as each node copies the colour of the tree link that ends
  // at it; a child of node 0 thus gets kRootColor.
  for (int32_t t : merged.treeLinks) {
    const wlink& l = merged.links[static_cast<size_t>(t)];
    colors[static_cast<size_t>(l.destination)] = (*links)[static_cast<size_t>(t)];
  }
  return colors;
}
