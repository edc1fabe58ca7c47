/*
 * Writes the graph file's text for the further spanning trees: a bool attribute per tree that
 * lists its links, and a qualifier per tree that refers to that attribute by number. Both
 * functions walk trees in the same order, so the attributes must be numbered consecutively from
 * firstAttribute. Each definition starts with a comma and so needs one before it in its list.
 */
#include "write/spanning_trees.h"

#include <string>

#include "base/output.h"
#include "graph/spanning_forest.h"
#include "write/attributes.h"
#include "write/chunk_writer.h"
#include "write/libsea_text.h"

namespace {

// The longest tree-link line: a number of at most 10 digits and its text.
constexpr size_t kTreeLinkLine = 48;

}  // namespace

void put_tree_link_values(output& out, const int32_t* positions, size_t count,
                          const list_format& how) {
  write_chunks(out, how.threads, count, how.chunkLines,
               [positions, count](size_t begin, size_t end, chunk_buffer& buffer) {
                 // append sees only a bare pointer, so this must cover the chunk's longest text:
                 // 10 + 10 + 13 = 33 bytes an item, which leaves 15 for what end_item adds.
                 char* p = buffer.reserve(kTreeLinkLine * (end - begin));
                 for (size_t i = begin; i < end; ++i) {
                   p = append(p, "\t\t\t\t{ @id=");
                   p = append(p, positions[i]);
                   p = append(p, "; @value=T; }");
                   // Takes the index and count of the whole list, not the chunk's, so a chunk's
                   // end is not mistaken for the list's.
                   p = end_item(p, i, count);
                 }
                 buffer.commit(p);
               });
}

void put_tree_link_attributes(output& out, const std::vector<grown_tree>& trees,
                              const list_format& how) {
  for (size_t t = 0; t < trees.size(); ++t) {
    out.put(",\n\t\t{\n\t\t\t@name=$tree_link_");
    // The first tree is not in trees, so trees[0] is $tree_link_2.
    out.putNumber(static_cast<int64_t>(t + 2));
    out.put(
        ";\n"
        "\t\t\t@type=bool;\n"
        "\t\t\t@default=|| false ||;\n"
        "\t\t\t@nodeValues=;\n"
        "\t\t\t@linkValues=[\n");
    put_tree_link_values(out, trees[t].treeLinks.data(), trees[t].treeLinks.size(), how);
    out.put(
        "\t\t\t];\n"
        "\t\t\t@pathValues=;\n"
        "\t\t}");
  }
}

void put_tree_qualifiers(output& out, const std::vector<grown_tree>& trees, size_t firstAttribute) {
  for (size_t t = 0; t < trees.size(); ++t) {
    out.put(
        ",\n"
        "\t\t{\n"
        "\t\t\t@type=$spanning_tree;\n"
        "\t\t\t@name=$");
    out.put(trees[t].name);
    out.put(
        ";\n"
        "\t\t\t@description=;\n"
        "\t\t\t@attributes=[\n"
        "\t\t\t\t{ @attribute=0; @alias=$root; },\n"
        "\t\t\t\t{ @attribute=");
    // With firstAttribute 5, trees[2] refers to attribute 7.
    out.putNumber(static_cast<int64_t>(firstAttribute + t));
    out.put(
        "; @alias=$tree_link; }\n"
        "\t\t\t];\n"
        "\t\t}");
  }
}
