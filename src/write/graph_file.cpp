#include "write/graph_file.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "base/output.h"
#include "base/parallel.h"
#include "graph/wtree.h"
#include "load/name_shards.h"
#include "write/chunk_writer.h"
#include "write/libsea_text.h"
#include "write/node_colors.h"

namespace {

constexpr std::string_view kHead =
    "Graph\n"
    "{\n"
    "\t### metadata ###\n"
    "\t@name=;\n"
    "\t@description=;\n";

constexpr std::string_view kLinksOpen =
    "\t@numPaths=0;\n"
    "\t@numPathLinks=0;\n"
    "\n"
    "\t### structural data ###\n"
    "\t@links=[\n";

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

constexpr std::string_view kLabelsClose =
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

constexpr std::string_view kColorsMiddle =
    "\t\t\t];\n"
    "\t\t\t@linkValues=[\n";

constexpr std::string_view kColorsClose =
    "\t\t\t];\n"
    "\t\t\t@pathValues=;\n"
    "\t\t}";

constexpr std::string_view kTail =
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
    "\t\t}\n"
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

// The text around the numbers of a link line and of a tree-link line.
constexpr std::string_view kLinkStart = "\t\t{ @source=";
constexpr std::string_view kLinkMiddle = "; @destination=";
constexpr std::string_view kLinkEnd = "; }";
constexpr std::string_view kTreeLinkStart = "\t\t\t\t{ @id=";
constexpr std::string_view kTreeLinkEnd = "; @value=T; }";

// The longest link, tree-link and colour lines: two numbers of at most 10
// digits and their text.
constexpr size_t kLinkLine = 64;
constexpr size_t kTreeLinkLine = 48;
constexpr size_t kColorLine = 48;

// One value line of an int attribute: "{ @id=ID; @value=VALUE; }".
char* append_int_value(char* p, size_t id, uint32_t value) {
  p = append(p, "\t\t\t\t{ @id=");
  p = append(p, static_cast<int32_t>(id));
  p = append(p, "; @value=");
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
                   p = end_item(append_int_value(p, n, colors[n]), n, count);
                 }
                 buffer.commit(p);
               });
  out.put(kColorsMiddle);
  write_chunks(out, how.threads, links.size(), how.chunkLines,
               [&colors, &links](size_t begin, size_t end, chunk_buffer& buffer) {
                 char* p = buffer.reserve(kColorLine * (end - begin));
                 for (size_t i = begin, count = links.size(); i < end; ++i) {
                   uint32_t color = link_color(colors, links[i].source, links[i].destination);
                   p = end_item(append_int_value(p, i, color), i, count);
                 }
                 buffer.commit(p);
               });
  out.put(kColorsClose);
}

// The decimal digits of a node number or link position.
uint64_t digits(int32_t value) {
  uint64_t n = 1;
  for (uint32_t v = static_cast<uint32_t>(value); v >= 10; v /= 10) ++n;
  return n;
}

// The digits of every number that f gives for the items 0 .. count - 1,
// summed on up to threads threads.
template <class F>
uint64_t sum_digits(size_t count, int threads, F f) {
  int parts = static_cast<int>(
      std::clamp<size_t>(count / 65536, 1, static_cast<size_t>(std::max(threads, 1))));
  std::vector<uint64_t> sums(static_cast<size_t>(parts));
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(count, parts, part, &begin, &end);
    uint64_t sum = 0;
    for (size_t i = begin; i < end; ++i) sum += f(i);
    sums[static_cast<size_t>(part)] = sum;
  });
  uint64_t total = 0;
  for (uint64_t sum : sums) total += sum;
  return total;
}

// The bytes of a list of count lines, each with `fixed` bytes of text
// around its numbers: a comma on every line but the last, a line feed on
// each.
uint64_t list_bytes(size_t count, uint64_t fixed) {
  return count == 0 ? 0 : count * (fixed + 2) - 1;
}

}  // namespace

uint64_t plain_graph_file_size(const wtree& tree, int threads) {
  const auto& links = tree.links;
  const auto& treeLinks = tree.treeLinks;
  uint64_t size = kHead.size() + std::string_view("\t@numNodes=").size() + digits(tree.numNodes) +
                  std::string_view(";\n\t@numLinks=").size() +
                  digits(static_cast<int32_t>(links.size())) + std::string_view(";\n").size() +
                  kLinksOpen.size() + kTreeLinksOpen.size() + kTreeLinksClose.size() + kTail.size();
  size += list_bytes(links.size(), kLinkStart.size() + kLinkMiddle.size() + kLinkEnd.size()) +
          sum_digits(links.size(), threads, [&links](size_t i) {
            return digits(links[i].source) + digits(links[i].destination);
          });
  size += list_bytes(treeLinks.size(), kTreeLinkStart.size() + kTreeLinkEnd.size()) +
          sum_digits(treeLinks.size(), threads,
                     [&treeLinks](size_t i) { return digits(treeLinks[i]); });
  return size;
}

bool write_graph_file(output& out, const wtree& tree, const graph_file_options& how,
                      std::string* err) {
  const huge_vector<wlink>& links = tree.links;
  const huge_unset_vector<int32_t>& treeLinks = tree.treeLinks;
  const huge_unset_vector<int32_t>& nodes = tree.nodes;
  if (how.names == nullptr && how.colors == nullptr) {
    out.expect(plain_graph_file_size(tree, how.threads));
  }
  out.put(kHead);
  out.put("\t@numNodes=");
  out.putNumber(tree.numNodes);
  out.put(";\n\t@numLinks=");
  out.putNumber(static_cast<int64_t>(links.size()));
  out.put(";\n");
  out.put(kLinksOpen);

  write_chunks(out, how.threads, links.size(), how.chunkLines,
               [&links](size_t begin, size_t end, chunk_buffer& buffer) {
                 char* p = buffer.reserve(kLinkLine * (end - begin));
                 for (size_t i = begin, count = links.size(); i < end; ++i) {
                   p = append(p, kLinkStart);
                   p = append(p, links[i].source);
                   p = append(p, kLinkMiddle);
                   p = append(p, links[i].destination);
                   p = append(p, kLinkEnd);
                   p = end_item(p, i, count);
                 }
                 buffer.commit(p);
               });

  out.put(kTreeLinksOpen);
  write_chunks(out, how.threads, treeLinks.size(), how.chunkLines,
               [&treeLinks](size_t begin, size_t end, chunk_buffer& buffer) {
                 char* p = buffer.reserve(kTreeLinkLine * (end - begin));
                 for (size_t i = begin, count = treeLinks.size(); i < end; ++i) {
                   p = append(p, kTreeLinkStart);
                   p = append(p, treeLinks[i]);
                   p = append(p, kTreeLinkEnd);
                   p = end_item(p, i, count);
                 }
                 buffer.commit(p);
               });
  out.put(kTreeLinksClose);

  if (how.names != nullptr) {
    out.put(kLabelsOpen);
    std::atomic<uint64_t> replaced{0};
    const name_shards& names = *how.names;
    write_chunks(out, how.threads, nodes.size(), how.chunkLines,
                 [&nodes, &names, &replaced](size_t begin, size_t end, chunk_buffer& buffer) {
                   uint64_t changed = 0;
                   for (size_t i = begin, count = nodes.size(); i < end; ++i) {
                     char* p = buffer.reserve(32);
                     p = append(p, "\t\t\t\t{ @id=");
                     p = append(p, static_cast<int32_t>(i + 1));
                     p = append(p, "; @value=\"");
                     buffer.commit(p);
                     changed += put_quoted(buffer, names.name(nodes[i]));
                     p = buffer.reserve(8);
                     p = append(p, "\"; }");
                     buffer.commit(end_item(p, i, count));
                   }
                   replaced += changed;
                 });
    if (how.written != nullptr) how.written->replaced += replaced;
    out.put(kLabelsClose);
  }
  if (how.colors != nullptr) put_colors(out, *how.colors, links, how);
  out.put(kTail);
  return out.finish(err);
}

bool wtree::outputWalrusFormat(output& out, const graph_file_options& how, std::string* err) const {
  return write_graph_file(out, *this, how, err);
}
