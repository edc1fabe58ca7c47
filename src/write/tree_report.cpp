#include "write/tree_report.h"

#include <optional>
#include <string_view>

#include "base/output.h"
#include "graph/wtree.h"
#include "load/name_shards.h"
#include "write/libsea_text.h"

namespace {

// The names of a report with --labels: node v is identifiers[v - 1].
struct report_names {
  const name_shards* table;
  const huge_unset_vector<int32_t>* identifiers;

  std::string_view of(int32_t v) const {
    return table->name((*identifiers)[static_cast<size_t>(v - 1)]);
  }
};

// One component's report: its links in local numbers (the final numbers
// less firstNode), or with names the two names of each, quoted as in $name;
// then its link and node counts and the links the pool had left.
void print_component(output& out, const wlink* first, const wlink* last, int32_t firstNode,
                     int64_t nodes, int64_t remaining, report_names* names) {
  for (const wlink* l = first; l != last; ++l) {
    if (names != nullptr) {
      out.put("\"");
      put_quoted(out, names->of(l->source));
      out.put("\" : \"");
      put_quoted(out, names->of(l->destination));
      out.put("\"\n");
      continue;
    }
    char* p = out.reserve(32);
    p = append(p, l->source - firstNode);
    p = append(p, " : ");
    p = append(p, l->destination - firstNode);
    *p++ = '\n';
    out.commit(p);
  }
  out.put("Links in Tree: ");
  out.putNumber(static_cast<int64_t>(last - first));
  out.put("\nNodes in Tree: ");
  out.putNumber(nodes);
  out.put("\nLinks remaining overall ");
  out.putNumber(remaining);
  out.put("\n");
}

}  // namespace

bool write_tree_report(output& out, const wtree& tree, const tree_report_options& how,
                       std::string* err) {
  std::optional<report_names> names;
  if (how.names != nullptr) names = report_names{how.names, &tree.nodes};
  // A component's own links follow its root link; the pool had those of
  // the later components left.
  int64_t remaining = static_cast<int64_t>(tree.links.size() - tree.components.size());
  int64_t k = 0;
  for (const component_span& c : tree.components) {
    const wlink* first = tree.links.data() + c.firstLink + 1;
    remaining -= c.links - 1;
    if (names) {
      out.put("Component ");
      out.putNumber(++k);
      out.put(": nodes ");
      out.putNumber(c.firstNode);
      out.put(" to ");
      out.putNumber(int64_t{c.firstNode} + c.nodes - 1);
      out.put(" of the graph file\n");
    }
    print_component(out, first, first + c.links - 1, c.firstNode, c.nodes, remaining,
                    names ? &*names : nullptr);
  }
  // A name is counted once, however many links print it.
  if (names && how.written != nullptr) {
    for (int32_t id : tree.nodes) how.written->replaced += needs_replacing(how.names->name(id));
  }
  return out.finish(err);
}

bool wtree::printTree(output& out, const tree_report_options& how, std::string* err) const {
  return write_tree_report(out, *this, how, err);
}
