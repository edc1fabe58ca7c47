/*
 * Builds the graph file front to back from fixed text pieces with generated lists between them.
 * write_graph_file puts the head, counts and links, then the attribute definitions, then the
 * qualifiers and the tail. The link, name and colour lists go through write_chunks, whose
 * callbacks format a range of lines into a chunk buffer, while the cut list goes straight to the
 * output. Qualifiers refer to attributes by position alone, so the order of the definitions,
 * kQualifiers and attribute_count must agree.
 */
#include "write/graph_file.h"

#include <atomic>
#include <string_view>

#include "base/output.h"
#include "graph/keep.h"
#include "graph/wtree.h"
#include "load/name_shards.h"
#include "write/attributes.h"
#include "write/chunk_writer.h"
#include "write/libsea_text.h"
#include "write/node_colors.h"
#include "write/spanning_trees.h"

namespace {

constexpr std::string_view kHead =
    "Graph\n"
    "{\n"
    "\t### metadata ###\n"
    "\t@name=;\n"
    "\t@description=;\n";
constexpr std::string_view kTitledHead =
    "Graph\n"
    "{\n"
    "\t### metadata ###\n"
    "\t@name=\"";
constexpr std::string_view kTitledHeadEnd =
    "\";\n"
    "\t@description=;\n";

constexpr std::string_view kLinksOpen =
    "\t@numPaths=0;\n"
    "\t@numPathLinks=0;\n"
    "\n"
    "\t### structural data ###\n"
    "\t@links=[\n";

// Closes the link list and stops inside $tree_link's link values, ready for the positions. $root
// must stay definition 0 and $tree_link definition 1, since kQualifiers names them by those
// numbers.
constexpr std::string_view kTreeLinksOpen =
    "\t];\n"
    "\t@paths=;\n"
    "\n"
    "\t### attribute data ###\n"
    "\t@enumerations=;\n"
    "\t@attributeDefinitions=[\n"
    "\t\t{\n"
    "\t\t\t@name=$root;\n"
    "\t\t\t@type=bool;\n"
    "\t\t\t@default=|| false ||;\n"
    "\t\t\t@nodeValues=[ { @id=0; @value=T; } ];\n"
    "\t\t\t@linkValues=;\n"
    "\t\t\t@pathValues=;\n"
    "\t\t},\n"
    "\t\t{\n"
    "\t\t\t@name=$tree_link;\n"
    "\t\t\t@type=bool;\n"
    "\t\t\t@default=|| false ||;\n"
    "\t\t\t@nodeValues=;\n"
    "\t\t\t@linkValues=[\n";

// Ends without a comma or newline, as the other closing pieces of a definition do. An optional
// definition then starts with ",\n", and kQualifiers starts with the newline that ends the last
// one, so no piece needs to know what follows it.
constexpr std::string_view kTreeLinksClose =
    "\t\t\t];\n"
    "\t\t\t@pathValues=;\n"
    "\t\t}";

constexpr std::string_view kLabelsOpen =
    ",\n"
    "\t\t{\n"
    "\t\t\t@name=$name;\n"
    "\t\t\t@type=string;\n"
    "\t\t\t@default=;\n"
    "\t\t\t@nodeValues=[\n";

constexpr std::string_view kNodeValuesClose =
    "\t\t\t];\n"
    "\t\t\t@linkValues=;\n"
    "\t\t\t@pathValues=;\n"
    "\t\t}";

constexpr std::string_view kColorsOpen =
    ",\n"
    "\t\t{\n"
    "\t\t\t@name=$color;\n"
    "\t\t\t@type=int;\n"
    "\t\t\t@default=;\n"
    "\t\t\t@nodeValues=[\n";

// One $color definition holds both lists: this ends the node values and opens the link values.
constexpr std::string_view kColorsMiddle =
    "\t\t\t];\n"
    "\t\t\t@linkValues=[\n";

constexpr std::string_view kColorsClose =
    "\t\t\t];\n"
    "\t\t\t@pathValues=;\n"
    "\t\t}";

constexpr std::string_view kCutsOpen =
    ",\n"
    "\t\t{\n"
    "\t\t\t@name=$cut;\n"
    "\t\t\t@type=int;\n"
    "\t\t\t@default=;\n"
    "\t\t\t@nodeValues=[\n";

// The first tree's qualifier; those of further trees follow it.
constexpr std::string_view kQualifiers =
    "\n"
    "\t];\n"
    "\t@qualifiers=[\n"
    "\t\t{\n"
    "\t\t\t@type=$spanning_tree;\n"
    "\t\t\t@name=$sample_spanning_tree;\n"
    "\t\t\t@description=;\n"
    "\t\t\t@attributes=[\n"
    "\t\t\t\t{ @attribute=0; @alias=$root; },\n"
    "\t\t\t\t{ @attribute=1; @alias=$tree_link; }\n"
    "\t\t\t];\n"
    "\t\t}";

constexpr std::string_view kTail =
    "\n"
    "\t];\n"
    "\n"
    "\t### visualization hints ###\n"
    "\t@filters=;\n"
    "\t@selectors=;\n"
    "\t@displays=;\n"
    "\t@presentations=;\n"
    "\n"
    "\t### interface hints ###\n"
    "\t@presentationMenus=;\n"
    "\t@displayMenus=;\n"
    "\t@selectorMenus=;\n"
    "\t@filterMenus=;\n"
    "\t@attributeMenus=;\n"
    "}\n";

// The longest link and colour lines: two numbers of at most 10
// digits and their text.
constexpr size_t kLinkLine = 64;
// The longest line is 10 bytes up to the id, 10 digits, 9 bytes of text, 10 digits, 3 to close and
// 2 for comma and newline: 44 in all. Longer text in append_int_value must still fit.
constexpr size_t kColorLine = 48;

// One value line of an int attribute: "{ @id=ID; @value=VALUE; }".
char* append_int_value(char* p, size_t id, uint32_t value) {
  p = append(p, "\t\t\t\t{ @id=");
  p = append(p, static_cast<int32_t>(id));
  p = append(p, "; @value=");
  // The number is written as a signed one that may not be negative, so value must be below 2^31.
  p = append(p, static_cast<int32_t>(value));
  return append(p, "; }");
}

// colors: entry n the colour of node n; a link has the colour link_color
// gives it.
void put_colors(output& out, const std::vector<uint32_t>& colors, const huge_vector<wlink>& links,
                const graph_file_options& how) {
  out.put(kColorsOpen);
  write_chunks(out, how.threads, colors.size(), how.chunkLines,
               [&colors](size_t begin, size_t end, chunk_buffer& buffer) {
                 char* p = buffer.reserve(kColorLine * (end - begin));
                 for (size_t n = begin, count = colors.size(); n < end; ++n) {
                   // The comma depends on the place in the whole list, not in the chunk: the last
                   // line of a chunk still gets one unless it is the last of all, so the chunks
                   // join without a seam.
                   p = end_item(append_int_value(p, n, colors[n]), n, count);
                 }
                 buffer.commit(p);
               });
  out.put(kColorsMiddle);
  write_chunks(out, how.threads, links.size(), how.chunkLines,
               [&colors, &links, &how](size_t begin, size_t end, chunk_buffer& buffer) {
                 char* p = buffer.reserve(kColorLine * (end - begin));
                 for (size_t i = begin, count = links.size(); i < end; ++i) {
                   // linkColors is indexed by link position and so needs an entry for each link.
                   // Without it the colour comes from the link's end nodes.
                   uint32_t color = how.linkColors != nullptr
                                        ? (*how.linkColors)[i]
                                        : link_color(colors, links[i].source, links[i].destination);
                   p = end_item(append_int_value(p, i, color), i, count);
                 }
                 buffer.commit(p);
               });
  out.put(kColorsClose);
}

void put_cuts(output& out, const std::vector<node_cut>& cuts) {
  out.put(kCutsOpen);
  for (size_t i = 0; i < cuts.size(); ++i) {
    char* p = out.reserve(kColorLine);
    // The id is the node held in the entry, not the entry's index, because only nodes that lost
    // children are listed.
    p = append_int_value(p, static_cast<size_t>(cuts[i].node),
                         static_cast<uint32_t>(cuts[i].children));
    out.commit(end_item(p, i, cuts.size()));
  }
  out.put(kNodeValuesClose);
}

// The attributes written before those of the further trees: $root,
// $tree_link, then the optional ones in their order.
size_t attribute_count(const graph_file_options& how) {
  // Each condition here must match the one under which write_graph_file writes that definition, or
  // the further trees' qualifiers point at the wrong attributes. With names and colors alone the
  // count is 4: positions 0 to 3 are taken and the trees' attributes start at 4.
  size_t count = 2;
  if (how.names != nullptr) ++count;
  if (how.colors != nullptr) ++count;
  if (how.cuts != nullptr && !how.cuts->empty()) ++count;
  if (how.attributes != nullptr) count += input_attribute_count(*how.attributes);
  return count;
}

}  // namespace

bool write_graph_file(output& out, const wtree& tree, const graph_file_options& how,
                      std::string* err) {
  const huge_vector<wlink>& links = tree.links;
  const huge_unset_vector<int32_t>& treeLinks = tree.treeLinks;
  const huge_unset_vector<int32_t>& nodes = tree.nodes;
  if (how.title.empty()) {
    out.put(kHead);
  } else {
    out.put(kTitledHead);
    // A title goes through the same escaping as a name, so a quote in it cannot end the string
    // early. Bytes replaced here are not counted in how.written.
    put_quoted(out, how.title);
    out.put(kTitledHeadEnd);
  }
  out.put("\t@numNodes=");
  out.putNumber(tree.numNodes);
  out.put(";\n\t@numLinks=");
  out.putNumber(static_cast<int64_t>(links.size()));
  out.put(";\n");
  out.put(kLinksOpen);

  write_chunks(out, how.threads, links.size(), how.chunkLines,
               [&links](size_t begin, size_t end, chunk_buffer& buffer) {
                 // Room for the whole chunk is reserved once, so the loop writes without further
                 // checks. A line takes at most 52 of its 64 bytes.
                 char* p = buffer.reserve(kLinkLine * (end - begin));
                 for (size_t i = begin, count = links.size(); i < end; ++i) {
                   p = append(p, "\t\t{ @source=");
                   p = append(p, links[i].source);
                   p = append(p, "; @destination=");
                   p = append(p, links[i].destination);
                   p = append(p, "; }");
                   p = end_item(p, i, count);
                 }
                 buffer.commit(p);
               });

  out.put(kTreeLinksOpen);
  put_tree_link_values(out, treeLinks.data(), treeLinks.size(), {how.threads, how.chunkLines});
  out.put(kTreeLinksClose);

  if (how.names != nullptr) {
    out.put(kLabelsOpen);
    // Chunks may be formatted on several threads at once, so the total is atomic. Each chunk
    // counts in a local variable and adds to it once, at its end.
    std::atomic<uint64_t> replaced{0};
    const name_shards& names = *how.names;
    write_chunks(out, how.threads, nodes.size(), how.chunkLines,
                 [&nodes, &names, &replaced](size_t begin, size_t end, chunk_buffer& buffer) {
                   uint64_t changed = 0;
                   for (size_t i = begin, count = nodes.size(); i < end; ++i) {
                     char* p = buffer.reserve(32);
                     p = append(p, "\t\t\t\t{ @id=");
                     // nodes has no entry for the root, so entry 0 belongs to node 1.
                     p = append(p, static_cast<int32_t>(i + 1));
                     p = append(p, "; @value=\"");
                     // Committed before put_quoted, which reserves and commits its own room in the
                     // same buffer piece by piece, since a name has no fixed longest length.
                     buffer.commit(p);
                     changed += put_quoted(buffer, names.name(nodes[i]));
                     p = buffer.reserve(8);
                     p = append(p, "\"; }");
                     buffer.commit(end_item(p, i, count));
                   }
                   replaced += changed;
                 });
    // Added to the caller's count rather than stored over it, so one label_counts can gather
    // several files.
    if (how.written != nullptr) how.written->replaced += replaced;
    out.put(kNodeValuesClose);
  }
  if (how.colors != nullptr) put_colors(out, *how.colors, links, how);
  // An empty list writes no definition and takes no position, just as attribute_count reckons.
  if (how.cuts != nullptr && !how.cuts->empty()) put_cuts(out, *how.cuts);
  if (how.attributes != nullptr) {
    put_input_attributes(out, *how.attributes, links.data(), links.size(),
                         {how.threads, how.chunkLines});
  }
  // These come after the other definitions, so attribute_count gives the position of the first of
  // them.
  if (how.trees != nullptr) {
    put_tree_link_attributes(out, *how.trees, {how.threads, how.chunkLines});
  }
  out.put(kQualifiers);
  if (how.trees != nullptr) put_tree_qualifiers(out, *how.trees, attribute_count(how));
  out.put(kTail);
  // The puts above are not checked one by one; a failed write shows in this result.
  return out.finish(err);
}

bool wtree::outputWalrusFormat(output& out, const graph_file_options& how, std::string* err) const {
  return write_graph_file(out, *this, how, err);
}
