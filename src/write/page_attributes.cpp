/*
 * Turns columns of link and node attributes into bytes appended to the page's data.
 * append_page_attributes fixes the order of the entries and gives put_attribute a key that maps
 * each entry's place to its row in a column, or to -1 for none. put_attribute writes an
 * attribute's type, name and values, and takes the list of distinct values from first_met. Link
 * attributes go before node attributes, the order page_settings::colorBy counts in.
 */
#include "write/page_attributes.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "graph/link_origins.h"
#include "graph/wtree.h"
#include "load/attribute_columns.h"
#include "write/attributes.h"
#include "write/display_name.h"
#include "write/page_varint.h"

namespace {

// The codes are spelt out because they are part of the data's format and must not move with the
// enum; none shares text's code.
unsigned type_code(attribute_type type) {
  switch (type) {
    case attribute_type::boolean: return 0;
    case attribute_type::integer: return 1;
    case attribute_type::real: return 2;
    case attribute_type::none:
    case attribute_type::text: break;
  }
  return 3;
}

// The distinct values of the entries, by the first of the column's
// entries that has each (the column's order is the input's): value(i)
// gives entry i's; the entries none has are left out.
template <class Value, class Key>
std::vector<Key> first_met(size_t count, const std::vector<int64_t>& entries, Value value) {
  std::unordered_map<Key, int64_t> first;
  for (size_t j = 0; j < count; ++j) {
    if (entries[j] < 0) continue;
    auto [at, added] = first.emplace(value(entries[j]), entries[j]);
    // Entries come in the page's order, not the input's, so a later one can have the earlier row:
    // a value met at row 7 and then at row 3 keeps 3.
    if (!added) at->second = std::min(at->second, entries[j]);
  }
  std::vector<std::pair<int64_t, Key>> order;
  for (const auto& [v, i] : first) order.emplace_back(i, v);
  // The map's iteration order is arbitrary. A row has one value, so no two rows here are equal and
  // the sort gives one definite order.
  std::sort(order.begin(), order.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Key> out;
  for (const auto& o : order) out.push_back(o.second);
  return out;
}

// Appends attribute k of columns for entries 0 .. count - 1, entry j
// being the column's entry key(j), or none where key(j) < 0; returns the
// bytes of text appended.
template <class Key>
size_t put_attribute(const attribute_columns& columns, size_t k, bool links, size_t count, Key key,
                     std::string* to) {
  const attribute_columns::attribute& a = columns[k];
  // A real link attribute gives 1 | 2 << 1 = 5, a text node attribute 3 << 1 = 6.
  to->push_back(static_cast<char>((links ? 1u : 0u) | type_code(a.type) << 1));
  std::string name;
  append_display_name(a.identifier, &name);
  put_varint(to, name.size());
  to->append(name);
  size_t text = name.size();
  // each entry's entry of the column, -1 where it has no value
  std::vector<int64_t> entries(count);
  for (size_t j = 0; j < count; ++j) {
    const int64_t i = key(j);
    entries[j] = i >= 0 && columns.has(k, static_cast<size_t>(i)) ? i : -1;
  }
  if (a.width > 0) {
    const auto number = [&](int64_t i) { return a.number(static_cast<size_t>(i)); };
    // Adding 1 after the zigzag keeps 0 free for "no value": 0 is written as 1, -1 as 2 and 3 as
    // 7. The distinct values below go without it, since each of them exists.
    for (int64_t i : entries) put_varint(to, i < 0 ? 0 : zigzag(number(i)) + 1);
    const std::vector<int32_t> order = first_met<decltype(number), int32_t>(count, entries, number);
    put_varint(to, order.size());
    for (int32_t v : order) put_varint(to, zigzag(v));
    return text;
  }
  const auto value = [&](int64_t i) { return columns.text(k, static_cast<size_t>(i)); };
  const std::vector<std::string_view> order =
      first_met<decltype(value), std::string_view>(count, entries, value);
  std::unordered_map<std::string_view, uint32_t> place;
  std::string texts;
  for (std::string_view v : order) {
    // The size is read before the insertion, so the first text gets 1, and 0 stays free for none.
    place.emplace(v, static_cast<uint32_t>(place.size() + 1));
    append_display_name(v, &texts);
    texts.push_back('\n');
  }
  put_varint(to, order.size());
  put_varint(to, texts.size());
  to->append(texts);
  // Every value looked up was collected from these same entries, so place[] finds it and never
  // inserts a 0.
  for (int64_t i : entries) put_varint(to, i < 0 ? 0 : place[value(i)]);
  return text + texts.size();
}

}  // namespace

size_t append_page_attributes(const input_attributes& attributes, const wtree& merged,
                              const std::vector<uint32_t>& treeLink,
                              const std::vector<bool>& inTree, std::string* to) {
  const size_t n = static_cast<size_t>(merged.numNodes);
  size_t text = 0;
  put_varint(to, (attributes.links != nullptr ? attributes.links->size() : 0) +
                     (attributes.nodes != nullptr ? attributes.nodes->size() : 0));
  if (attributes.links != nullptr) {
    // The page's links in its order, by their places in merged.links.
    std::vector<uint32_t> order;
    order.reserve(merged.links.size());
    // Starts at 1 because node 0 has no tree link.
    for (size_t v = 1; v < n; ++v) order.push_back(treeLink[v]);
    for (size_t i = 0; i < merged.links.size(); ++i) {
      if (!inTree[i]) order.push_back(static_cast<uint32_t>(i));
    }
    const huge_vector<uint32_t>& position = attributes.origins->position;
    const auto key = [&](size_t j) -> int64_t {
      const uint32_t l = order[j];
      // A link from node 0 joins the root to a component and has no input row. position goes by
      // the place in merged.links, hence l and not j.
      return merged.links[l].source == 0 ? -1 : int64_t{position[l]};
    };
    for (size_t k = 0; k < attributes.links->size(); ++k) {
      text += put_attribute(*attributes.links, k, true, order.size(), key, to);
    }
  }
  if (attributes.nodes != nullptr) {
    // Entry j is node j + 1, whose identifier is nodes[j]; that makes n - 1 entries.
    const auto key = [&](size_t j) -> int64_t { return merged.nodes[j]; };
    for (size_t k = 0; k < attributes.nodes->size(); ++k) {
      text += put_attribute(*attributes.nodes, k, false, n - 1, key, to);
    }
  }
  return text;
}
