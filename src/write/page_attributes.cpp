#include "write/page_attributes.h"

#include <string_view>
#include <unordered_map>

#include "graph/link_origins.h"
#include "graph/wtree.h"
#include "load/attribute_columns.h"
#include "write/attributes.h"
#include "write/page.h"

namespace {

void put_varint(std::string* to, uint64_t v) {
  while (v >= 0x80) {
    to->push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  to->push_back(static_cast<char>(v));
}

uint64_t zigzag(int64_t v) {
  return v >= 0 ? static_cast<uint64_t>(v) * 2 : static_cast<uint64_t>(-(v + 1)) * 2 + 1;
}

unsigned type_code(attribute_type type) {
  switch (type) {
    case attribute_type::boolean:
      return 0;
    case attribute_type::integer:
      return 1;
    case attribute_type::real:
      return 2;
    case attribute_type::none:
    case attribute_type::text:
      break;
  }
  return 3;
}

// Appends attribute k of columns for entries 0 .. count - 1, entry j
// being the column's entry key(j), or none where key(j) < 0; returns the
// bytes of text appended.
template <class Key>
size_t put_attribute(const attribute_columns& columns, size_t k, bool links, size_t count, Key key,
                     std::string* to) {
  const attribute_columns::attribute& a = columns[k];
  to->push_back(static_cast<char>((links ? 1u : 0u) | type_code(a.type) << 1));
  std::string name;
  append_display_name(a.identifier, &name);
  put_varint(to, name.size());
  to->append(name);
  size_t text = name.size();
  if (a.width > 0) {
    for (size_t j = 0; j < count; ++j) {
      const int64_t i = key(j);
      put_varint(to, i < 0 || !columns.has(k, static_cast<size_t>(i))
                         ? 0
                         : zigzag(columns[k].number(static_cast<size_t>(i))) + 1);
    }
    return text;
  }
  // The distinct texts in the order first met, and each entry's place.
  std::unordered_map<std::string_view, uint32_t> place;
  std::string texts;
  std::vector<uint32_t> index(count, 0);
  for (size_t j = 0; j < count; ++j) {
    const int64_t i = key(j);
    if (i < 0 || !columns.has(k, static_cast<size_t>(i))) continue;
    auto [at, added] = place.emplace(columns.text(k, static_cast<size_t>(i)),
                                     static_cast<uint32_t>(place.size() + 1));
    if (added) {
      append_display_name(at->first, &texts);
      texts.push_back('\n');
    }
    index[j] = at->second;
  }
  put_varint(to, place.size());
  put_varint(to, texts.size());
  to->append(texts);
  for (uint32_t v : index) put_varint(to, v);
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
    for (size_t v = 1; v < n; ++v) order.push_back(treeLink[v]);
    for (size_t i = 0; i < merged.links.size(); ++i) {
      if (!inTree[i]) order.push_back(static_cast<uint32_t>(i));
    }
    const huge_vector<uint32_t>& position = attributes.origins->position;
    const auto key = [&](size_t j) -> int64_t {
      const uint32_t l = order[j];
      return merged.links[l].source == 0 ? -1 : int64_t{position[l]};
    };
    for (size_t k = 0; k < attributes.links->size(); ++k) {
      text += put_attribute(*attributes.links, k, true, order.size(), key, to);
    }
  }
  if (attributes.nodes != nullptr) {
    const auto key = [&](size_t j) -> int64_t { return merged.nodes[j]; };
    for (size_t k = 0; k < attributes.nodes->size(); ++k) {
      text += put_attribute(*attributes.nodes, k, false, n - 1, key, to);
    }
  }
  return text;
}
