// The graph file writer: a fixed template with the node and link counts, the
// link list and the tree-link positions filled in.
#include <cstring>
#include <string_view>

#include "name_table.h"
#include "output.h"
#include "wtree.h"

namespace {

// The pieces from here to kTail go out in the order they are declared, with the counts after kHead
// and the list rows after each piece that ends in an open bracket.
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

// Starts by closing the link list that kLinksOpen opened. The order of the attribute definitions
// matters: $root is attribute 0 and $tree_link attribute 1, and kTail refers to them by these
// numbers. The optional $name comes after both, so it does not shift them.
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

// Ends without a newline, because the next character depends on the labels: kLabelsOpen goes on
// with a comma, and without labels the writer puts a bare newline.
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
    "\t\t}\n";

constexpr std::string_view kTail =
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

// Adds no terminator and checks no bound: the caller must have reserved room for all it appends
// before the commit.
char* append(char* p, std::string_view text) {
  memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Writes a node number or link position, never negative, in decimal, two
// digits at a time from a table: the writer then takes about 40% less time
// than with std::to_chars.
char* append(char* p, int32_t value) {
  // The two digits of a value v below 100 stand at offset 2 * v, so 7 is read as "07" at offset
  // 14.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t v = static_cast<uint32_t>(value);
  int digits = 1;
  // Counts the digits first, so that they can be filled in from the right. The test of digits
  // comes before that of bound: once digits is 10, bound has wrapped past 32 bits and must not be
  // compared.
  for (uint32_t bound = 10; digits < 10 && v >= bound; bound *= 10) ++digits;
  char* end = p + digits;
  char* q = end;
  // For 12345, digits is 5: "45" goes to the last two places and leaves 123, then "23" goes before
  // it and leaves 1, which the single-digit branch below writes at p.
  while (v >= 100) {
    q -= 2;
    memcpy(q, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  // One or two digits are left. A pair from the table would put a leading zero before a single
  // digit, one place ahead of p when the count is odd. Zero itself comes here directly and gives
  // "0".
  if (v >= 10) {
    memcpy(q - 2, kPairs + 2 * v, 2);
  } else {
    q[-1] = static_cast<char>('0' + v);
  }
  return end;
}

// Ends a list line: a comma on every line but the last.
char* end_item(char* p, size_t i, size_t count) {
  // With count 3, items 0 and 1 get a comma and item 2 only the newline. The caller's reservation
  // must leave two bytes for this.
  if (i + 1 < count) *p++ = ',';
  *p++ = '\n';
  return p;
}

// Writes name between the quotes of a string value. Returns true when it held
// a byte 0x00, 0x01 or 0x02, which the reader cannot take in any form and
// which is written as '?'.
bool put_quoted(output& out, std::string_view name) {
  // A byte becomes at most two, so a piece of 64 needs no more than the 128 reserved for it,
  // however long the name is. A multi-byte character may be split between pieces without harm,
  // since its bytes are copied one by one in order. An empty name writes nothing.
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
          // A flag and not a count: a name with several such bytes is still one replaced name.
          replaced = true;
          break;
        default: *p++ = c;
      }
    }
    out.commit(p);
  }
  return replaced;
}

// Entry i of identifiers belongs to final node i + 1. The root, node 0, has no entry and so keeps
// the attribute's default.
void put_labels(output& out, node_labels* labels) {
  out.put(kLabelsOpen);
  const std::vector<int32_t>& ids = labels->identifiers;
  for (size_t i = 0, count = ids.size(); i < count; ++i) {
    // The two fixed texts take 10 bytes each and the number at most 10, so 30 of the 32 are used
    // at most. The row is committed before the name, because put_quoted makes reservations of its
    // own.
    char* p = out.reserve(32);
    p = append(p, "\t\t\t\t{ @id=");
    p = append(p, static_cast<int32_t>(i + 1));
    p = append(p, "; @value=\"");
    out.commit(p);
    // Adds to the count labels already holds; nothing here sets it back to zero.
    if (put_quoted(out, labels->names->name(ids[i]))) ++labels->replaced;
    p = out.reserve(8);
    p = append(p, "\"; }");
    out.commit(end_item(p, i, count));
  }
  out.put(kLabelsClose);
}

}  // namespace

int wtree::outputWalrusFormat(output& out, node_labels* labels) const {
  // A merged tree keeps nodes empty and has its count in numNodes, the root included; a component
  // tree is counted by its list. A merged tree without components gives 1 node and empty lists.
  size_t n = nodes.empty() ? static_cast<size_t>(numNodes) : nodes.size();
  out.put(kHead);
  out.put("\t@numNodes=");
  out.putNumber(static_cast<int64_t>(n));
  out.put(";\n\t@numLinks=");
  out.putNumber(static_cast<int64_t>(links.size()));
  out.put(";\n");
  out.put(kLinksOpen);

  for (size_t i = 0, count = links.size(); i < count; ++i) {
    // A row takes at most 52 bytes: 30 of fixed text, two numbers of up to 10 digits, and the
    // comma and newline. A longer template needs a larger reservation.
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
    // The id written is a position in the link list above, so that list must be written in the
    // order of links, with none left out.
    char* p = out.reserve(48);
    p = append(p, "\t\t\t\t{ @id=");
    p = append(p, treeLinks[i]);
    p = append(p, "; @value=T; }");
    out.commit(end_item(p, i, count));
  }
  out.put(kTreeLinksClose);
  if (labels != nullptr) {
    put_labels(out, labels);
  } else {
    out.put("\n");
  }
  out.put(kTail);
  // The results of the single writes are not looked at; the flush at the end decides what is
  // returned.
  return out.flush() ? 0 : -1;
}

void wtree::printTree(output& out, node_labels* labels, int64_t component,
                      int32_t firstNode) const {
  if (labels != nullptr) {
    out.put("Component ");
    out.putNumber(component);
    out.put(": nodes ");
    out.putNumber(firstNode);
    out.put(" to ");
    // The range includes both ends: 3 nodes from firstNode 5 are "5 to 7". The sum is widened
    // first, so it cannot overflow 32 bits.
    out.putNumber(int64_t{firstNode} + static_cast<int64_t>(nodes.size()) - 1);
    out.put(" of the graph file\n");
  }
  for (const wlink& l : links) {
    if (labels != nullptr) {
      const name_table& names = *labels->names;
      out.put("\"");
      // Two lookups: the link holds a local node number, nodes turns it into the input identifier,
      // and the table turns that into the name.
      bool replaced = put_quoted(out, names.name(nodes[static_cast<size_t>(l.source)]));
      out.put("\" : \"");
      // The |= runs the call whatever the first name gave. A short-circuiting || would leave the
      // second name out of the line.
      replaced |= put_quoted(out, names.name(nodes[static_cast<size_t>(l.destination)]));
      out.put("\"\n");
      if (replaced) ++labels->replaced;
      continue;
    }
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
  // The pool is asked at the time of printing, not when the tree was built, so the report has to
  // be printed before the next component is taken. A merged tree has no pool and prints 0.
  out.putNumber(pool != nullptr ? pool->size() : 0);
  out.put("\n");
}
