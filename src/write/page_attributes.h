// page_attributes: the attributes of --link-attr and --nodes as the page
// carries them, after the directions in the page's data (write/page.h):
//   varint the count of attributes, then for each:
//     u8 (1 for a link attribute, else 0) | type << 1, type 0 bool,
//        1 int, 2 double, 3 string
//     varint the length in bytes of its name, then the name
//        (append_display_name)
//     bool and int: every entry's varint, 0 for none, else zigzag(value) + 1
//        (false 0, true 1), then varint the count of distinct values and
//        each's zigzag(value) in the order first met
//     double and string: varint the count of distinct values, varint the
//        length in bytes of their texts, the texts (append_display_name,
//        each then '\n', in the order first met), then every entry's
//        varint, 0 for none, else 1 + the place of its text
//   First met: in the input, by the lines of the links or the order the
//   names first came in, as --color-by breaks its ties
//   (write/attribute_colors.h); only the values the page's entries have.
//   The entries of a node attribute: nodes 1 .. numNodes-1; of a link
//   attribute: the tree links by their nodes 1 .. numNodes-1 (a link to
//   node 0 has no value), then the non-tree links, as the directions
//   order them. The page's own $reversed is the directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class wtree;
struct input_attributes;

// Appends the attributes of attributes (write/attributes.h) for the
// merged tree, whose node i has its tree link at merged.links[treeLink[i]]
// and whose links inTree are the tree's. Returns the bytes of text it
// appended, names and values, which count toward the page's names.
size_t append_page_attributes(const input_attributes& attributes, const wtree& merged,
                              const std::vector<uint32_t>& treeLink,
                              const std::vector<bool>& inTree, std::string* to);
