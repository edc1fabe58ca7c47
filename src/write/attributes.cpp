#include "write/attributes.h"

#include <charconv>
#include <string_view>

#include "base/output.h"
#include "base/parallel.h"
#include "graph/link_origins.h"
#include "graph/wlink.h"
#include "load/attribute_columns.h"
#include "write/chunk_writer.h"
#include "write/libsea_text.h"

namespace {

// The room of a value line beside its value: "\t\t\t\t{ @id=ID; @value=" and
// "; },\n".
constexpr size_t kValueLine = 48;

// An attribute's definition up to the list of the values it has: of its
// nodes, or of its links.
void put_head(output& out, std::string_view identifier, std::string_view type,
              std::string_view fallback, bool nodes) {
  out.put(",\n\t\t{\n\t\t\t@name=$");
  out.put(identifier);
  out.put(";\n\t\t\t@type=");
  out.put(type);
  out.put(";\n\t\t\t@default=");
  out.put(fallback);
  out.put(nodes ? ";\n\t\t\t@nodeValues=" : ";\n\t\t\t@nodeValues=;\n\t\t\t@linkValues=");
}

constexpr std::string_view kLinksClose =
    ";\n"
    "\t\t\t@pathValues=;\n"
    "\t\t}";
constexpr std::string_view kNodesClose =
    ";\n"
    "\t\t\t@linkValues=;\n"
    "\t\t\t@pathValues=;\n"
    "\t\t}";

// Lists the items j, of 0 .. count - 1, for which has(j), between
// brackets; just the ';' when there are none. value(j, p, buffer) writes
// item j's value at p, where kValueRoom bytes are free, and returns its
// end; a longer one commits p and goes through the buffer, and returns a
// fresh reserve of kValueRoom bytes. ahead(j) is where what has(j) and
// value read is, or null, prefetched some items ahead: the values are read
// in the file's order, not in the input's, so each is a cache miss of its
// own.
constexpr size_t kValueRoom = 16;
template <class Has, class Value, class Ahead>
void put_values(output& out, size_t count, std::string_view close, const list_format& how, Has has,
                Value value, Ahead ahead) {
  constexpr size_t kAhead = 16;
  size_t last = count;
  while (last > 0 && !has(last - 1)) --last;
  if (last == 0) {
    out.put(close);
    return;
  }
  out.put("[\n");
  write_chunks(out, how.threads, last, how.chunkLines,
               [&](size_t begin, size_t end, chunk_buffer& buffer) {
                 decimal_counter id(begin);
                 for (size_t j = begin; j < end; ++j, id.next()) {
                   if (j + kAhead < end) {
                     if (const void* at = ahead(j + kAhead)) __builtin_prefetch(at);
                   }
                   if (!has(j)) continue;
                   char* p = buffer.reserve(kValueLine + kValueRoom);
                   p = append(p, "\t\t\t\t{ @id=");
                   p = id.append(p);
                   p = append(p, "; @value=");
                   p = value(j, p, buffer);
                   buffer.commit(end_item(append(p, "; }"), j, last));
                 }
               });
  out.put("\t\t\t]");
  out.put(close);
}

// Writes text after p through the buffer, as value() of put_values() may.
char* put_text(char* p, chunk_buffer& buffer, std::string_view text) {
  buffer.commit(p);
  buffer.commit(append(buffer.reserve(text.size()), text));
  return buffer.reserve(kValueRoom);
}

// Puts attribute k of columns for the file's items 0 .. count - 1, nodes
// or links: item j has the value of entry key(j) unless none(j).
template <class Key, class None>
void put_attribute(output& out, const attribute_columns& columns, size_t k, bool nodes,
                   size_t count, const list_format& how, Key key, None none) {
  const attribute_columns::attribute& a = columns[k];
  put_head(out, a.identifier, type_keyword(a.type), type_default(a.type), nodes);
  const std::string_view close = nodes ? kNodesClose : kLinksClose;
  auto has = [&](size_t j) { return !none(j) && columns.has(k, key(j)); };
  auto ahead = [&](size_t j) { return none(j) ? nullptr : columns.ahead(k, key(j)); };
  switch (a.type) {
    case attribute_type::boolean:
      put_values(
          out, count, close, how, has,
          [&](size_t j, char* p, chunk_buffer&) {
            *p = a.number(key(j)) != 0 ? 'T' : 'F';
            return p + 1;
          },
          ahead);
      break;
    case attribute_type::integer:
      put_values(
          out, count, close, how, has,
          [&](size_t j, char* p, chunk_buffer&) {
            return std::to_chars(p, p + kValueRoom, a.number(key(j))).ptr;
          },
          ahead);
      break;
    case attribute_type::real:
      put_values(
          out, count, close, how, has,
          [&](size_t j, char* p, chunk_buffer& buffer) {
            return put_text(p, buffer, columns.text(k, key(j)));
          },
          ahead);
      break;
    case attribute_type::none:
    case attribute_type::text:
      put_values(
          out, count, close, how, has,
          [&](size_t j, char* p, chunk_buffer& buffer) {
            *p++ = '"';
            buffer.commit(p);
            put_quoted(buffer, columns.text(k, key(j)));
            p = buffer.reserve(kValueRoom);
            *p = '"';
            return p + 1;
          },
          ahead);
      break;
  }
}

}  // namespace

void put_input_attributes(output& out, const input_attributes& attributes, const wlink* links,
                          size_t count, const list_format& how) {
  if (attributes.links != nullptr) {
    if (attributes.originsFound != nullptr) attributes.originsFound->wait();
    const huge_vector<uint32_t>& position = attributes.origins->position;
    for (size_t k = 0; k < attributes.links->size(); ++k) {
      put_attribute(
          out, *attributes.links, k, false, count, how, [&](size_t j) { return position[j]; },
          [&](size_t j) { return links[j].source == 0; });
    }
    const std::vector<bool>& reversed = attributes.origins->reversed;
    put_head(out, "reversed", "bool", "|| false ||", false);
    put_values(
        out, count, kLinksClose, how, [&](size_t j) { return reversed[j]; },
        [](size_t, char* p, chunk_buffer&) {
          *p = 'T';
          return p + 1;
        },
        [](size_t) { return nullptr; });
  }
  if (attributes.nodes != nullptr) {
    const huge_unset_vector<int32_t>& ids = *attributes.nodeIds;
    for (size_t k = 0; k < attributes.nodes->size(); ++k) {
      put_attribute(
          out, *attributes.nodes, k, true, ids.size() + 1, how,
          [&](size_t n) { return static_cast<size_t>(ids[n - 1]); },
          [](size_t n) { return n == 0; });
    }
  }
}

size_t input_attribute_count(const input_attributes& attributes) {
  size_t count = 0;
  if (attributes.links != nullptr) count += attributes.links->size() + 1;  // and $reversed
  if (attributes.nodes != nullptr) count += attributes.nodes->size();
  return count;
}
