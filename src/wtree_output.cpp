// The graph file writer: a fixed template with the node and link counts, the
// link list and the tree-link positions filled in, and the optional
// attributes $name and $color after them.
#include <cstring>
#include <string_view>

#include "name_table.h"
#include "node_colors.h"
#include "output.h"
#include "wtree.h"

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

char* append(char* p, std::string_view text) {
  memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Writes a node number or link position, never negative, in decimal, two
// digits at a time from a table: the writer then takes about 40% less time
// than with std::to_chars.
char* append(char* p, int32_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t v = static_cast<uint32_t>(value);
  int digits = 1;
  for (uint32_t bound = 10; digits < 10 && v >= bound; bound *= 10) ++digits;
  char* end = p + digits;
  char* q = end;
  while (v >= 100) {
    q -= 2;
    memcpy(q, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    memcpy(q - 2, kPairs + 2 * v, 2);
  } else {
    q[-1] = static_cast<char>('0' + v);
  }
  return end;
}

// Ends a list line: a comma on every line but the last.
char* end_item(char* p, size_t i, size_t count) {
  if (i + 1 < count) *p++ = ',';
  *p++ = '\n';
  return p;
}

// Writes name between the quotes of a string value. Returns true when it held
// a byte 0x00, 0x01 or 0x02, which the reader cannot take in any form and
// which is written as '?'.
bool put_quoted(output& out, std::string_view name) {
  constexpr size_t kChunk = 64;
  bool replaced = false;
  for (size_t at = 0; at < name.size(); at += kChunk) {
    std::string_view piece = name.substr(at, kChunk);
    char* p = out.reserve(2 * kChunk);
    for (char c : piece) {
      switch (c) {
        case '\\': p = append(p, "\\\\"); break;
        case '"': p = append(p, "\\\""); break;
        case '\r': p = append(p, "\\r"); break;
        case '\t': p = append(p, "\\t"); break;
        case '\f': p = append(p, "\\f"); break;
        case '\b': p = append(p, "\\b"); break;
        case '\0':
        case '\1':
        case '\2':
          *p++ = '?';
          replaced = true;
          break;
        default: *p++ = c;
      }
    }
    out.commit(p);
  }
  return replaced;
}

void put_labels(output& out, const node_labels* labels, label_counts* written) {
  out.put(kLabelsOpen);
  const std::vector<int32_t>& ids = labels->identifiers;
  for (size_t i = 0, count = ids.size(); i < count; ++i) {
    char* p = out.reserve(32);
    p = append(p, "\t\t\t\t{ @id=");
    p = append(p, static_cast<int32_t>(i + 1));
    p = append(p, "; @value=\"");
    out.commit(p);
    if (put_quoted(out, labels->names->name(ids[i])) && written != nullptr) ++written->replaced;
    p = out.reserve(8);
    p = append(p, "\"; }");
    out.commit(end_item(p, i, count));
  }
  out.put(kLabelsClose);
}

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
void put_colors(output& out, const std::vector<uint32_t>& colors, const std::vector<wlink>& links) {
  out.put(kColorsOpen);
  for (size_t n = 0, count = colors.size(); n < count; ++n) {
    char* p = out.reserve(48);
    out.commit(end_item(append_int_value(p, n, colors[n]), n, count));
  }
  out.put(kColorsMiddle);
  for (size_t i = 0, count = links.size(); i < count; ++i) {
    char* p = out.reserve(48);
    uint32_t color = link_color(colors, links[i].source, links[i].destination);
    out.commit(end_item(append_int_value(p, i, color), i, count));
  }
  out.put(kColorsClose);
}

}  // namespace

int wtree::outputWalrusFormat(output& out, const node_labels* labels, label_counts* written,
                              const std::vector<uint32_t>* colors) const {
  size_t n = nodes.empty() ? static_cast<size_t>(numNodes) : nodes.size();
  out.put(kHead);
  out.put("\t@numNodes=");
  out.putNumber(static_cast<int64_t>(n));
  out.put(";\n\t@numLinks=");
  out.putNumber(static_cast<int64_t>(links.size()));
  out.put(";\n");
  out.put(kLinksOpen);

  for (size_t i = 0, count = links.size(); i < count; ++i) {
    char* p = out.reserve(64);
    p = append(p, "\t\t{ @source=");
    p = append(p, links[i].source);
    p = append(p, "; @destination=");
    p = append(p, links[i].destination);
    p = append(p, "; }");
    out.commit(end_item(p, i, count));
  }

  out.put(kTreeLinksOpen);
  for (size_t i = 0, count = treeLinks.size(); i < count; ++i) {
    char* p = out.reserve(48);
    p = append(p, "\t\t\t\t{ @id=");
    p = append(p, treeLinks[i]);
    p = append(p, "; @value=T; }");
    out.commit(end_item(p, i, count));
  }
  out.put(kTreeLinksClose);
  if (labels != nullptr) put_labels(out, labels, written);
  if (colors != nullptr) put_colors(out, *colors, links);
  out.put(kTail);
  return out.flush() ? 0 : -1;
}

void wtree::printTree(output& out) const {
  for (const wlink& l : links) {
    char* p = out.reserve(32);
    p = append(p, l.source);
    p = append(p, " : ");
    p = append(p, l.destination);
    *p++ = '\n';
    out.commit(p);
  }
  out.put("Links in Tree: ");
  out.putNumber(static_cast<int64_t>(links.size()));
  out.put("\nNodes in Tree: ");
  out.putNumber(static_cast<int64_t>(nodes.size()));
  out.put("\nLinks remaining overall ");
  out.putNumber(pool != nullptr ? pool->remaining() : 0);
  out.put("\n");
}
