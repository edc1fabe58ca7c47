/*
 * Computes from the input text, with plain and mostly quadratic code, the graph file or report
 * that a conversion should give. oracle_convert runs the stages in order: load lines into a pool
 * of links between numbered names, choose a root for each component, take the components out of
 * the pool as trees, merge them below an artificial node 0, and write the text. Three numberings
 * meet here: identifiers index names, a tree's links use places in its own nodes, and the merged
 * tree shifts those places by an offset. The attribute functions go back from merged node n to its
 * identifier through ids[n - 1].
 */
#include "oracle.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "graph_reader.h"

namespace {

bool is_blank_byte(char c) { return c == ' ' || c == '\t'; }

// Every column of line: split at every separator, or at runs of blanks
// with the blanks at either end dropped.
std::vector<std::string> columns_of(const std::string& line, const oracle_settings& settings) {
  std::vector<std::string> columns;
  if (settings.whitespace) {
    std::string column;
    // The added blank ends the last column, which would otherwise not be pushed. Empty columns
    // cannot arise in this mode.
    for (char c : line + " ") {
      if (!is_blank_byte(c)) {
        column += c;
      } else if (!column.empty()) {
        columns.push_back(column);
        column.clear();
      }
    }
    return columns;
  }
  size_t at = 0;
  for (;;) {
    // Here empty columns count: with a comma, a,,b gives three columns and an empty line gives one
    // empty column, so the result has at least one. The separator must not be empty, or at would
    // stop advancing.
    size_t sep = line.find(settings.separator, at);
    columns.push_back(line.substr(at, sep == std::string::npos ? std::string::npos : sep - at));
    if (sep == std::string::npos) return columns;
    at = sep + settings.separator.size();
  }
}

// The two names of line, or false when it gives no link.
bool names_of(const std::string& line, const oracle_settings& settings, std::string* source,
              std::string* destination) {
  // Without a chosen source field the line is cut at its first separator, and the rest is the
  // destination whole: with a comma, a,b,c gives a and b,c.
  if (!settings.whitespace && settings.sourceField == 0) {
    size_t sep = line.find(settings.separator);
    if (sep == std::string::npos || sep == 0) return false;
    *source = line.substr(0, sep);
    *destination = line.substr(sep + settings.separator.size());
    return true;
  }
  std::vector<std::string> columns = columns_of(line, settings);
  // Fields count from 1, and 0 means not chosen, which falls back to the first column for the
  // source and the second for the destination.
  size_t s = settings.sourceField > 0 ? static_cast<size_t>(settings.sourceField) : 1;
  size_t d = settings.destinationField > 0 ? static_cast<size_t>(settings.destinationField) : 2;
  if (columns.size() < s || columns.size() < d) return false;
  *source = columns[s - 1];
  *destination = columns[d - 1];
  return !source->empty() && !destination->empty();
}

bool is_comment(const std::string& line, const oracle_settings& settings) {
  // Blanks before the prefix are passed over in whitespace mode; otherwise the prefix has to start
  // the line.
  size_t text = settings.whitespace ? line.find_first_not_of(" \t") : 0;
  // A line of blanks gives npos, and compare throws for a position past the end, so the search
  // position becomes the line's length.
  if (text == std::string::npos) text = line.size();
  for (const std::string& prefix : settings.comment.list) {
    if (line.compare(text, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

}  // namespace

// Gives the links in input order as pairs of identifiers. *names, which has to start empty, ends
// up indexed by identifier, and *cells gets one row per link, parallel to the result.
std::vector<oracle_link> oracle_load(const std::vector<std::string>& inputs,
                                     const oracle_settings& settings,
                                     std::vector<std::string>* names,
                                     std::vector<std::vector<std::string>>* cells) {
  std::vector<oracle_link> pool;
  std::unordered_map<std::string, int32_t> ids;
  auto intern = [&](const std::string& name) {
    auto it = ids.find(name);
    if (it != ids.end()) return it->second;
    // The next free number is the count of names so far, which keeps it equal to the name's place
    // in *names.
    int32_t id = static_cast<int32_t>(ids.size());
    ids.emplace(name, id);
    if (names != nullptr) names->push_back(name);
    return id;
  };
  for (const std::string& input : inputs) {
    const std::string text = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? input.substr(3) : input;
    // Set again for each input, so every input loses a header line of its own.
    bool headerDue = settings.header;
    size_t at = 0;
    while (at < text.size()) {
      size_t lf = text.find('\n', at);
      std::string line;
      // A last line without a line feed is taken as it stands; a carriage return is dropped just
      // where a line feed follows it.
      if (lf == std::string::npos) {
        line = text.substr(at);
        at = text.size();
      } else {
        line = text.substr(at, lf - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = lf + 1;
      }
      // Comments go first, so that one above the header is not taken for the header.
      if (is_comment(line, settings)) continue;
      if (headerDue && line.find_first_not_of(" \t") != std::string::npos) {
        headerDue = false;
        continue;
      }
      std::string source, destination;
      if (!names_of(line, settings, &source, &destination)) continue;
      // The source is numbered before the destination, so identifiers follow the order of first
      // appearance: a first line from b to a makes b 0 and a 1. The tie rules for roots depend on
      // this order.
      int32_t s = intern(source);
      int32_t d = intern(destination);
      pool.emplace_back(s, d);
      if (cells != nullptr) {
        std::vector<std::string> all = columns_of(line, settings);
        std::vector<std::string>& kept = cells->emplace_back();
        for (int c : settings.valueColumns) {
          // A column the line does not have becomes an empty cell, so a row has one cell for each
          // value column and can be indexed without a check.
          kept.push_back(static_cast<size_t>(c) <= all.size() ? all[static_cast<size_t>(c) - 1]
                                                              : "");
        }
      }
    }
  }
  return pool;
}

namespace {

// The tree of the component of root, whose links leave the pool. With
// degrees (every identifier's links), each new node's parent is, of the
// nodes one level up that have a link with it, the one with the most
// links, the first of them on a tie; without, the first to reach it.
oracle_tree component(std::vector<oracle_link>& pool, int32_t root,
                      const std::map<int32_t, int64_t>* degrees) {
  oracle_tree t;
  std::unordered_map<int32_t, int32_t> nodeIndex;
  // Has to run before the link that found the node is appended: links.size() is then the number
  // that link is about to get. The root is added without it, as no link leads to it.
  auto discover = [&](int32_t id) {
    t.nodes.push_back(id);
    nodeIndex[id] = static_cast<int32_t>(t.nodes.size()) - 1;
    t.treeLinks.push_back(static_cast<int32_t>(t.links.size()));
  };
  auto other_end = [](const oracle_link& l, int32_t c) {
    return l.first == c ? l.second : l.first;
  };

  t.nodes.push_back(root);
  nodeIndex[root] = 0;
  // Goes level by level. numNodes counts the nodes already expanded, so the current level is the
  // range from numNodes to end, and the walk stops when a level finds nothing new.
  while (t.numNodes < static_cast<int32_t>(t.nodes.size())) {
    int32_t end = static_cast<int32_t>(t.nodes.size());
    std::unordered_map<int32_t, int32_t> parent;
    // With degrees, parents are settled in a pass of their own, before the second pass takes links
    // out of the pool and while all of the level's nodes can still be compared.
    for (int32_t i = t.numNodes; degrees != nullptr && i < end; ++i) {
      int32_t c = t.nodes[static_cast<size_t>(i)];
      for (const oracle_link& l : pool) {
        if (l.first != c && l.second != c) continue;
        int32_t other = other_end(l, c);
        if (nodeIndex.count(other)) continue;
        auto [at, fresh] = parent.emplace(other, i);
        int32_t best = t.nodes[static_cast<size_t>(at->second)];
        // Strictly greater, so on a tie the earlier node of the level stays. If nodes with 3 and 5
        // links both touch a new one, the one with 5 becomes its parent.
        if (!fresh && degrees->at(c) > degrees->at(best)) at->second = i;
      }
    }
    // The level's links by identifiers, numbered once the level is done.
    std::vector<oracle_link> level;
    for (int32_t i = t.numNodes; i < end; ++i) {
      int32_t c = t.nodes[static_cast<size_t>(i)];
      // c's links leave the pool in their order, the others close up behind
      // them (one pass: erasing each in place made a hub's links quadratic).
      size_t kept = 0;
      for (const oracle_link& l : pool) {
        if (l.first != c && l.second != c) {
          pool[kept++] = l;
          continue;
        }
        int32_t other = other_end(l, c);
        // The first link from the chosen parent becomes the tree link. A repeat, a self-loop or a
        // link from another node of the level is still written, but as an ordinary link, since the
        // other end is known or belongs to a different parent.
        if (!nodeIndex.count(other) && (degrees == nullptr || parent.at(other) == i)) {
          discover(other);
        }
        level.emplace_back(c, other);
        // A placeholder holds the link's number, which discover relies on. The real ends may have
        // no index yet: with degrees, the other end may be waiting for a parent later in this
        // level.
        t.links.emplace_back();
      }
      pool.resize(kept);
    }
    for (size_t j = 0; j < level.size(); ++j) {
      // The level's links are the last level.size() entries: with 10 links in all and 4 of them in
      // this level, places 6 to 9 are filled.
      t.links[t.links.size() - level.size() + j] = {nodeIndex.at(level[j].first),
                                                    nodeIndex.at(level[j].second)};
    }
    t.numNodes = end;
  }
  return t;
}

// Every identifier's component, by the component's place in the order of
// first lines.
std::unordered_map<int32_t, size_t> component_numbers(const std::vector<oracle_link>& pool) {
  std::unordered_map<int32_t, std::vector<int32_t>> neighbours;
  for (const oracle_link& l : pool) {
    neighbours[l.first].push_back(l.second);
    neighbours[l.second].push_back(l.first);
  }
  std::unordered_map<int32_t, size_t> number;
  size_t next = 0;
  // Seeds are taken in pool order, so the first line not yet reached opens the next component.
  // oracle_components uses the same numbers as keys of its roots.
  for (const oracle_link& seed : pool) {
    if (number.count(seed.first)) continue;
    std::vector<int32_t> todo{seed.first};
    number[seed.first] = next;
    while (!todo.empty()) {
      int32_t id = todo.back();
      todo.pop_back();
      for (int32_t other : neighbours[id]) {
        // emplace reports true just on first sight, so an identifier is pushed once even when
        // links repeat or form cycles.
        if (number.emplace(other, next).second) todo.push_back(other);
      }
    }
    ++next;
  }
  return number;
}

}  // namespace

// Chooses one root name per component in three layers, a later one overriding an earlier: the
// first line's source, then the degree rule if asked for, then the names in settings.roots. On a
// refusal *roots is left as it was.
bool oracle_roots(const std::vector<oracle_link>& pool, const std::vector<std::string>& names,
                  const oracle_settings& settings, std::map<size_t, std::string>* roots,
                  std::string* err) {
  std::unordered_map<int32_t, size_t> number = component_numbers(pool);
  std::map<size_t, int32_t> root;
  // By rule: the first line's source, or the most links (a self-loop once,
  // a repeat each time), ties to the name that came first.
  std::map<int32_t, int64_t> degree;
  for (const oracle_link& l : pool) {
    ++degree[l.first];
    if (l.second != l.first) ++degree[l.second];
  }
  for (const oracle_link& l : pool) {
    size_t c = number[l.first];
    // Also needed under the degree rule, which compares against a root already in place.
    if (!root.count(c)) root[c] = l.first;
  }
  if (settings.rootBy == root_rule::degree) {
    for (const auto& [id, links] : degree) {
      int32_t& best = root[number[id]];
      // Identifiers follow first appearance, so the lower one is the name that came first.
      if (links > degree[best] || (links == degree[best] && id < best)) best = id;
    }
  }
  // Then the names, each of which must be on a line, and no two of which
  // may share a component.
  std::vector<int32_t> ids;
  for (const std::string& name : settings.roots) {
    auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) {
      *err = "--root '" + name + "': no such name in the input";
      return false;
    }
    ids.push_back(static_cast<int32_t>(at - names.begin()));
  }
  std::map<size_t, std::string> named;
  for (size_t i = 0; i < ids.size(); ++i) {
    size_t c = number[ids[i]];
    auto [at, fresh] = named.emplace(c, settings.roots[i]);
    // Giving the same name twice is accepted; two different names in one component are not.
    if (!fresh && at->second != settings.roots[i]) {
      *err =
          "--root '" + at->second + "' and --root '" + settings.roots[i] + "' are in one component";
      return false;
    }
    // names holds just names that are on a link, so number has an entry for this identifier.
    root[c] = ids[i];
  }
  roots->clear();
  for (const auto& [c, id] : root) (*roots)[c] = names[static_cast<size_t>(id)];
  return true;
}

// Takes the pool by value because component removes the links it uses. names turns a root's name
// back into its identifier.
std::vector<oracle_tree> oracle_components(std::vector<oracle_link> pool,
                                           const std::vector<std::string>& names,
                                           const std::map<size_t, std::string>& roots,
                                           parent_rule parentBy) {
  // Counted once over the whole pool, before links start to leave it, so later components see
  // their full degrees as well. A self-loop counts once, as in oracle_roots.
  std::map<int32_t, int64_t> degrees;
  for (const oracle_link& l : pool) {
    ++degrees[l.first];
    if (l.second != l.first) ++degrees[l.second];
  }
  std::vector<oracle_tree> trees;
  while (!pool.empty()) {
    // The number of trees done is the number of the next component; at throws if roots has no
    // entry for it. The loop needs each root to lie in a component still in the pool.
    const std::string& name = roots.at(trees.size());
    int32_t root =
        static_cast<int32_t>(std::find(names.begin(), names.end(), name) - names.begin());
    trees.push_back(component(pool, root, parentBy == parent_rule::degree ? &degrees : nullptr));
  }
  return trees;
}

// Puts the trees one after another behind node 0, with a link from node 0 to each tree's root just
// before that tree's own links. Trees of 3 and 2 nodes start at 1 and 4, and the result has 6
// nodes. nodes stays empty, which oracle_graph_file takes as the sign to use numNodes.
oracle_tree oracle_merge(const std::vector<oracle_tree>& trees) {
  oracle_tree m;
  int32_t offset = 1;
  for (const oracle_tree& t : trees) {
    m.links.emplace_back(0, offset);
    m.treeLinks.push_back(static_cast<int32_t>(m.links.size()) - 1);
    size_t k = 0;
    for (size_t j = 0; j < t.links.size(); ++j) {
      m.links.emplace_back(offset + t.links[j].first, offset + t.links[j].second);
      // treeLinks ascends, so one index k moving along with j finds every tree link, and the
      // merged list ascends too, as the graph file requires of ids.
      if (k < t.treeLinks.size() && t.treeLinks[k] == static_cast<int32_t>(j)) {
        m.treeLinks.push_back(static_cast<int32_t>(m.links.size()) - 1);
        ++k;
      }
    }
    offset += static_cast<int32_t>(t.nodes.size());
  }
  m.numNodes = offset;
  return m;
}

namespace {

// A name between the quotes of a string value: backslash escapes for the
// bytes the reader treats specially, '?' for those it cannot take at all.
std::string quoted(const std::string& name) {
  std::string q;
  for (char c : name) {
    if (c == '\\')
      q += "\\\\";
    else if (c == '"')
      q += "\\\"";
    else if (c == '\r')
      q += "\\r";
    else if (c == '\t')
      q += "\\t";
    else if (c == '\f')
      q += "\\f";
    else if (c == '\b')
      q += "\\b";
    else if (c == '\0' || c == '\1' || c == '\2')
      q += '?';
    else
      q += c;
  }
  return q;
}

}  // namespace

// Writes the fields in the fixed order that read_graph_file demands. Names, when given, belong to
// the nodes from 1 on.
std::string oracle_graph_file(const oracle_tree& tree, const std::vector<std::string>* names,
                              const std::string& attributes) {
  std::ostringstream o;
  size_t n = tree.nodes.empty() ? static_cast<size_t>(tree.numNodes) : tree.nodes.size();
  o << "Graph\n{\n\t### metadata ###\n\t@name=;\n\t@description=;\n";
  o << "\t@numNodes=" << n << ";\n";
  o << "\t@numLinks=" << tree.links.size() << ";\n";
  o << "\t@numPaths=0;\n\t@numPathLinks=0;\n\n\t### structural data ###\n\t@links=[\n";
  for (size_t i = 0; i < tree.links.size(); ++i) {
    o << "\t\t{ @source=" << tree.links[i].first << "; @destination=" << tree.links[i].second
      << "; }" << (i + 1 < tree.links.size() ? "," : "") << "\n";
  }
  // $root and $tree_link have to stay the first two attributes, because the qualifier at the end
  // refers to them by the indexes 0 and 1.
  o << "\t];\n\t@paths=;\n\n\t### attribute data ###\n\t@enumerations=;\n"
       "\t@attributeDefinitions=[\n\t\t{\n\t\t\t@name=$root;\n\t\t\t@type=bool;\n"
       "\t\t\t@default=|| false ||;\n\t\t\t@nodeValues=[ { @id=0; @value=T; } ];\n"
       "\t\t\t@linkValues=;\n\t\t\t@pathValues=;\n\t\t},\n\t\t{\n\t\t\t@name=$tree_link;\n"
       "\t\t\t@type=bool;\n\t\t\t@default=|| false ||;\n\t\t\t@nodeValues=;\n"
       "\t\t\t@linkValues=[\n";
  for (size_t i = 0; i < tree.treeLinks.size(); ++i) {
    o << "\t\t\t\t{ @id=" << tree.treeLinks[i] << "; @value=T; }"
      << (i + 1 < tree.treeLinks.size() ? "," : "") << "\n";
  }
  o << "\t\t\t];\n\t\t\t@pathValues=;\n\t\t}";
  if (names != nullptr) {
    o << ",\n\t\t{\n\t\t\t@name=$name;\n\t\t\t@type=string;\n\t\t\t@default=;\n"
         "\t\t\t@nodeValues=[\n";
    for (size_t i = 0; i < names->size(); ++i) {
      // Ids start at 1 since the artificial root, node 0, has no name.
      o << "\t\t\t\t{ @id=" << i + 1 << "; @value=\"" << quoted((*names)[i]) << "\"; }"
        << (i + 1 < names->size() ? "," : "") << "\n";
    }
    o << "\t\t\t];\n\t\t\t@linkValues=;\n\t\t\t@pathValues=;\n\t\t}";
  }
  // The extra attributes bring their own leading comma, so an empty string leaves the list well
  // formed.
  o << attributes;
  o << "\n\t];\n\t@qualifiers=[\n\t\t{\n"
       "\t\t\t@type=$spanning_tree;\n\t\t\t@name=$sample_spanning_tree;\n"
       "\t\t\t@description=;\n\t\t\t@attributes=[\n"
       "\t\t\t\t{ @attribute=0; @alias=$root; },\n"
       "\t\t\t\t{ @attribute=1; @alias=$tree_link; }\n\t\t\t];\n\t\t}\n\t];\n\n"
       "\t### visualization hints ###\n\t@filters=;\n\t@selectors=;\n\t@displays=;\n"
       "\t@presentations=;\n\n\t### interface hints ###\n\t@presentationMenus=;\n"
       "\t@displayMenus=;\n\t@selectorMenus=;\n\t@filterMenus=;\n\t@attributeMenus=;\n}\n";
  return o.str();
}

// Prints the trees without merging them. With names, links show names and a heading gives the node
// range in the graph file; without, the numbers are local to each tree. poolLinks is a copy that
// counts down to the links left after each tree.
std::string oracle_report(const std::vector<oracle_tree>& trees, size_t poolLinks,
                          const std::vector<std::string>* names) {
  std::ostringstream o;
  // Starts at 1 because the graph file has its artificial root at 0: trees of 3 and 2 nodes are
  // nodes 1 to 3 and 4 to 5.
  size_t first = 1, k = 0;
  for (const oracle_tree& t : trees) {
    if (names != nullptr) {
      o << "Component " << ++k << ": nodes " << first << " to " << first + t.nodes.size() - 1
        << " of the graph file\n";
    }
    first += t.nodes.size();
    for (const oracle_link& l : t.links) {
      if (names == nullptr) {
        o << l.first << " : " << l.second << "\n";
        continue;
      }
      auto name = [&](int32_t local) {
        // Two steps: the local number gives an identifier through nodes, and that gives the name.
        return quoted((*names)[static_cast<size_t>(t.nodes[static_cast<size_t>(local)])]);
      };
      o << "\"" << name(l.first) << "\" : \"" << name(l.second) << "\"\n";
    }
    poolLinks -= t.links.size();
    o << "Links in Tree: " << t.links.size() << "\nNodes in Tree: " << t.nodes.size()
      << "\nLinks remaining overall " << poolLinks << "\n";
  }
  return o.str();
}

std::string oracle_convert(const std::vector<std::string>& inputs, const oracle_settings& settings,
                           std::string* refusal) {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> cells;
  std::vector<oracle_link> pool = oracle_load(inputs, settings, &names, &cells);
  // A copy, because the pool is moved away below while the link attributes still need the original
  // order and direction.
  const std::vector<oracle_link> input = pool;
  size_t poolLinks = pool.size();
  std::map<size_t, std::string> roots;
  std::string err;
  if (!oracle_roots(pool, names, settings, &roots, &err)) {
    // Without a place for the refusal it becomes an exception, so a caller that expects none
    // cannot miss it.
    if (refusal == nullptr) throw std::runtime_error(err);
    *refusal = err;
    return "";
  }
  std::vector<oracle_tree> trees =
      oracle_components(std::move(pool), names, roots, settings.parentBy);
  if (settings.report) return oracle_report(trees, poolLinks, settings.labels ? &names : nullptr);
  std::vector<std::string> labels;
  std::vector<int32_t> ids;
  // labels and ids are filled in the order in which oracle_merge numbers the nodes, so entry n - 1
  // of both belongs to merged node n.
  for (const oracle_tree& t : trees) {
    for (int32_t id : t.nodes) labels.push_back(names[static_cast<size_t>(id)]);
    ids.insert(ids.end(), t.nodes.begin(), t.nodes.end());
  }
  oracle_tree merged = oracle_merge(trees);
  std::string attributes;
  if (!settings.valueColumns.empty()) {
    attributes = oracle_link_attributes(merged, ids, input, cells, settings.valueColumns.size());
  }
  if (!settings.nodeTables.empty()) {
    attributes += oracle_node_attributes(merged, ids, names, settings.nodeTables, settings);
  }
  return oracle_graph_file(merged, settings.labels ? &labels : nullptr, attributes);
}

std::string oracle_convert(const std::string& text, const oracle_settings& settings,
                           std::string* refusal) {
  return oracle_convert(std::vector<std::string>{text}, settings, refusal);
}

// Carries the same choices over to the converter's own settings, so that both can be run on one
// input.
convert_settings real_settings(const oracle_settings& settings) {
  convert_settings real;
  // Assigns just the line_rules part of load and leaves its other members at their defaults.
  static_cast<line_rules&>(real.load) = settings;
  real.labels = settings.labels;
  real.report = settings.report;
  real.rootBy = settings.rootBy;
  real.roots = settings.roots;
  real.parentBy = settings.parentBy;
  for (size_t k = 0; k < settings.valueColumns.size(); ++k) {
    link_attribute_option& a = real.linkAttributes.emplace_back();
    a.column = settings.valueColumns[k];
    // The names v1, v2 and so on have to match those oracle_link_attributes writes after the $.
    // For column 3 as the first value column, given becomes 3=v1.
    a.name = "v" + std::to_string(k + 1);
    a.given = std::to_string(a.column) + "=" + a.name;
  }
  return real;
}

namespace {

// The type that every value fits, by the rules written out again: bool,
// int (32 bits, no leading zero), double (LibSea's form, read back as a
// finite number), else string; int when there are none.
std::string oracle_type(const std::vector<std::string>& values) {
  // all_of is true for an empty list, so with no values the first test already answers int.
  auto all = [&](auto fits) { return std::all_of(values.begin(), values.end(), fits); };
  if (all([](const std::string& v) {
        // -?(0|[1-9][0-9]*)
        const std::string d = !v.empty() && v[0] == '-' ? v.substr(1) : v;
        const bool form =
            !d.empty() && (d[0] != '0' || d.size() == 1) &&
            std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
        // The length is tested before stoll, which would throw on a number too long for it. 11
        // bytes are enough for -2147483648.
        return form && v.size() <= 11 && std::stoll(v) >= INT32_MIN && std::stoll(v) <= INT32_MAX;
      })) {
    return "int";
  }
  auto lowered = [](std::string v) {
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v;
  };
  if (all([&](const std::string& v) { return lowered(v) == "true" || lowered(v) == "false"; })) {
    return "bool";
  }
  // A whole number is not a double here, as the form needs a point: 1 and 2.5 together therefore
  // make a string column.
  if (all([](const std::string& v) {
        if (!is_libsea_double(v)) return false;
        errno = 0;
        double d = std::strtod(v.c_str(), nullptr);
        // Tells a written zero from an underflow: 0.0e5 has no digit from 1 to 9 before the
        // exponent and passes, while 1.0e-999 has one and is refused.
        bool zeroDigits =
            v.substr(0, v.find_first_of("eE")).find_first_of("123456789") == std::string::npos;
        return errno != ERANGE && std::isfinite(d) && (d != 0 || zeroDigits);
      })) {
    return "double";
  }
  return "string";
}

// An attribute's default in LibSea's default syntax, by its type.
const char* oracle_default(const std::string& type) {
  return type == "int" ? "0" : type == "bool" ? "false" : type == "double" ? "0.0" : "\"\"";
}

// A given value as the file writes it: a bool as T or F, a string quoted.
std::string oracle_value(const std::string& type, const std::string& v) {
  // Setting bit 0x20 lowers an ASCII letter, so True, TRUE and true all give T. oracle_type has
  // already made sure the value is a form of true or false.
  if (type == "bool") return (v[0] | 0x20) == 't' ? "T" : "F";
  if (type == "string") return "\"" + quoted(v) + "\"";
  return v;
}

// A list of values by id, or the empty list, and its line end.
void oracle_values(std::ostringstream& o,
                   const std::vector<std::pair<size_t, std::string>>& values) {
  // An attribute without values is written as an empty value rather than as empty brackets.
  if (values.empty()) {
    o << ";\n";
    return;
  }
  o << "[\n";
  for (size_t i = 0; i < values.size(); ++i) {
    o << "\t\t\t\t{ @id=" << values[i].first << "; @value=" << values[i].second << "; }"
      << (i + 1 < values.size() ? "," : "") << "\n";
  }
  o << "\t\t\t];\n";
}

}  // namespace

// Empty cells have no say in the type: a column with 1, an empty cell and 2 is still an int.
std::string oracle_link_type(const std::vector<std::vector<std::string>>& cells, size_t k) {
  std::vector<std::string> given;
  for (const std::vector<std::string>& c : cells) {
    if (!c[k].empty()) given.push_back(c[k]);
  }
  return oracle_type(given);
}

// Writes one attribute per value column and then $reversed. The rows of cells must be parallel to
// pool, and pool must be the links as loaded.
std::string oracle_link_attributes(const oracle_tree& merged, const std::vector<int32_t>& ids,
                                   const std::vector<oracle_link>& pool,
                                   const std::vector<std::vector<std::string>>& cells,
                                   size_t count) {
  // Each written link's input link: the next one between its two names.
  std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> between;
  // Filled from the last link to the first, so back() below is the earliest one not yet used. The
  // key is the ordered pair of identifiers, which makes both directions share one list.
  for (size_t i = pool.size(); i-- > 0;) {
    between[std::minmax(pool[i].first, pool[i].second)].push_back(i);
  }
  std::vector<size_t> input(merged.links.size());
  std::vector<bool> reversed(merged.links.size());
  for (size_t j = 0; j < merged.links.size(); ++j) {
    // Links from node 0 were added by the merge and have no input link; their entry in input stays
    // 0 and must not be used, hence the same test below.
    if (merged.links[j].first == 0) continue;
    int32_t s = ids[static_cast<size_t>(merged.links[j].first) - 1];
    int32_t d = ids[static_cast<size_t>(merged.links[j].second) - 1];
    std::vector<size_t>& left = between[std::minmax(s, d)];
    input[j] = left.back();
    left.pop_back();
    // Set when the walk wrote the link against its input direction: a line from b to a written as
    // a to b is reversed. A self-loop does not count as such.
    reversed[j] = pool[input[j]].first != s;
  }
  std::ostringstream o;
  for (size_t k = 0; k < count; ++k) {
    const std::string type = oracle_link_type(cells, k);
    std::vector<std::pair<size_t, std::string>> values;
    for (size_t j = 0; j < merged.links.size(); ++j) {
      if (merged.links[j].first == 0) continue;
      const std::string& v = cells[input[j]][k];
      // A link with an empty cell gets no entry and is left to the attribute's default.
      if (!v.empty()) values.emplace_back(j, oracle_value(type, v));
    }
    o << ",\n\t\t{\n\t\t\t@name=$v" << k + 1 << ";\n\t\t\t@type=" << type << ";\n\t\t\t@default=|| "
      << oracle_default(type) << " ||;\n\t\t\t@nodeValues=;\n\t\t\t@linkValues=";
    oracle_values(o, values);
    o << "\t\t\t@pathValues=;\n\t\t}";
  }
  std::vector<std::pair<size_t, std::string>> flagged;
  for (size_t j = 0; j < merged.links.size(); ++j) {
    if (reversed[j]) flagged.emplace_back(j, "T");
  }
  o << ",\n\t\t{\n\t\t\t@name=$reversed;\n\t\t\t@type=bool;\n\t\t\t@default=|| false ||;"
       "\n\t\t\t@nodeValues=;\n\t\t\t@linkValues=";
  oracle_values(o, flagged);
  o << "\t\t\t@pathValues=;\n\t\t}";
  return o.str();
}

// Joins the tables to the graph by name: the first column of a row is looked up in names, and the
// other columns become attributes under the table's header. Attributes of several tables follow
// one another in the order given.
std::string oracle_node_attributes(const oracle_tree&, const std::vector<int32_t>& ids,
                                   const std::vector<std::string>& names,
                                   const std::vector<std::string>& tables,
                                   const oracle_settings& settings) {
  std::unordered_map<std::string, int32_t> idOf;
  for (size_t i = 0; i < names.size(); ++i) idOf.emplace(names[i], static_cast<int32_t>(i));
  // Every column's header, and its cell of each identifier's first row.
  std::vector<std::string> headers;
  std::vector<std::map<int32_t, std::string>> cellOf;
  for (const std::string& table : tables) {
    // Where this table's columns begin among all headers, so cell c of a row belongs to attribute
    // first + c - 1.
    const size_t first = headers.size();
    // Made anew for each table: the first row for a name counts within its table, and a later
    // table can still give that name values of its own.
    std::vector<bool> taken(names.size());
    bool headerDue = true;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (is_comment(line, settings) || line.find_first_not_of(" \t") == std::string::npos) {
        continue;
      }
      std::vector<std::string> columns = columns_of(line, settings);
      if (headerDue) {
        headerDue = false;
        headers.insert(headers.end(), columns.begin() + 1, columns.end());
        // Grown along with the headers, so both can be indexed by the same k.
        cellOf.resize(headers.size());
        continue;
      }
      auto id = idOf.find(columns[0]);
      // Rows for names that are on no link are dropped here, so their cells do not influence the
      // type either.
      if (id == idOf.end() || taken[static_cast<size_t>(id->second)]) continue;
      taken[static_cast<size_t>(id->second)] = true;
      // Cells beyond the header are ignored: with first at 2 and 4 headers so far, cells 1 and 2
      // go to attributes 2 and 3, and cell 3 is dropped.
      for (size_t c = 1; c < columns.size() && first + c - 1 < headers.size(); ++c) {
        if (!columns[c].empty()) cellOf[first + c - 1][id->second] = columns[c];
      }
    }
  }
  std::ostringstream o;
  for (size_t k = 0; k < headers.size(); ++k) {
    std::vector<std::string> given;
    for (const auto& [id, v] : cellOf[k]) given.push_back(v);
    const std::string type = oracle_type(given);
    std::vector<std::pair<size_t, std::string>> values;
    // Goes by merged node number and not by identifier, which gives the ascending ids that
    // read_values asks for.
    for (size_t n = 1; n <= ids.size(); ++n) {
      auto cell = cellOf[k].find(ids[n - 1]);
      if (cell == cellOf[k].end()) continue;
      values.emplace_back(n, oracle_value(type, cell->second));
    }
    o << ",\n\t\t{\n\t\t\t@name=$" << headers[k] << ";\n\t\t\t@type=" << type
      << ";\n\t\t\t@default=|| " << oracle_default(type) << " ||;\n\t\t\t@nodeValues=";
    oracle_values(o, values);
    o << "\t\t\t@linkValues=;\n\t\t\t@pathValues=;\n\t\t}";
  }
  return o.str();
}
