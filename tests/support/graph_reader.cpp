/*
 * Parses the text of a graph file into a generic tree of records, then checks that tree and copies
 * what it needs into a parsed_graph. The parser knows just the grammar; read_graph_file knows the
 * field names and picks values by position, which has_keys has pinned down first. A failure
 * travels up as false with its message in *err, and the first one ends the run. check_colors comes
 * afterwards, on a parsed_graph that read_graph_file accepted, since it indexes by the node and
 * link numbers checked there without testing them again.
 */
#include "graph_reader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

#include "write/palette.h"

namespace {

// Declared ahead because value and record contain one another; std::vector accepts the incomplete
// type as a member since C++17.
struct record;

// A field's value: a scalar as written (empty for `@key=;`) or a list of
// records.
struct value {
  // While this is false items stays empty, so a loop over the items of a scalar runs zero times.
  bool list = false;
  std::string scalar;
  std::vector<record> items;
};

// keys[i] names values[i], and parser::fields grows both together. A repeated key is kept, so it
// shows up as a mismatch in has_keys.
struct record {
  std::vector<std::string> keys;
  std::vector<value> values;
};

// Recursive descent with one cursor, at_, that moves just forward. graph calls fields, fields
// calls field_value, and field_value calls fields again for the records of a list. The text is
// held by reference and must outlive the parser.
class parser {
 public:
  explicit parser(const std::string& text) : text_(text) {}

  bool graph(record* top) {
    skip();
    // word does not skip blanks itself, so the skip above has to come first; expect does, through
    // peek.
    if (!word("Graph") || !expect('{') || !fields(top) || !expect('}')) return false;
    skip();
    return at_ == text_.size() || fail("bytes after the graph");
  }

  bool fail(const std::string& what) {
    // The first message stays even when fail is called again, so the byte it gives is the one
    // where parsing stopped.
    if (err_.empty()) err_ = what + " at byte " + std::to_string(at_);
    return false;
  }
  const std::string& error() const { return err_; }

 private:
  // Whitespace and `#` comments to the end of the line.
  void skip() {
    while (at_ < text_.size()) {
      if (isspace(static_cast<unsigned char>(text_[at_]))) {
        ++at_;
      } else if (text_[at_] == '#') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        break;
      }
    }
  }

  // Moves past blanks and comments but leaves the byte it looks at; at the end of the text the
  // answer is false.
  bool peek(char c) {
    skip();
    return at_ < text_.size() && text_[at_] == c;
  }

  bool expect(char c) {
    if (!peek(c)) return fail(std::string("expected '") + c + "'");
    ++at_;
    return true;
  }

  bool word(const char* w) {
    std::string_view rest(text_.data() + at_, text_.size() - at_);
    if (rest.substr(0, strlen(w)) != w) return fail(std::string("expected ") + w);
    at_ += strlen(w);
    return true;
  }

  // `@key=value;` fields up to the closing brace.
  bool fields(record* r) {
    while (peek('@')) {
      ++at_;
      size_t start = at_;
      while (at_ < text_.size() && isalnum(static_cast<unsigned char>(text_[at_]))) ++at_;
      if (at_ == start) return fail("expected a field name");
      r->keys.push_back(text_.substr(start, at_ - start));
      r->values.emplace_back();
      // The pointer to the new value stays valid during the nested parse, which adds to that
      // value's items and not to this record's vector.
      if (!expect('=') || !field_value(&r->values.back()) || !expect(';')) return false;
    }
    return true;
  }

  bool field_value(value* v) {
    // The semicolon is left for fields to take, and scalar stays empty.
    if (peek(';')) return true;
    if (peek('[')) {
      ++at_;
      v->list = true;
      // The empty list is handled apart, since the loop below wants a record at its start and
      // after each comma.
      if (peek(']')) return expect(']');
      do {
        v->items.emplace_back();
        if (!expect('{') || !fields(&v->items.back()) || !expect('}')) return false;
      } while (peek(',') && expect(','));
      return expect(']');
    }
    size_t start = at_;
    // peek has skipped the blanks, so at_ is on the value's first byte or at the end of the text.
    // There text_[at_] reads the terminating null character and the last branch reports the
    // missing value.
    if (text_[at_] == '"') {
      for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
        // Steps over the escaped byte, so an escaped quote does not end the string. A backslash as
        // the very last byte takes at_ past the end, which the >= test below catches.
        if (text_[at_] == '\\') ++at_;
      }
      if (at_ >= text_.size()) return fail("unterminated string");
      ++at_;
    } else if (text_.compare(at_, 2, "||") == 0) {
      size_t end = text_.find("||", at_ + 2);
      if (end == std::string::npos) return fail("unterminated || value");
      at_ = end + 2;
    } else {
      while (at_ < text_.size() &&
             (isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '$' ||
              text_[at_] == '_' || text_[at_] == '-' || text_[at_] == '.' || text_[at_] == '+')) {
        ++at_;
      }
      if (at_ == start) return fail("expected a value");
    }
    // The delimiters stay in the scalar: a string keeps its quotes and a || value its bars.
    // fits_type needs the quotes to recognise a string.
    v->scalar = text_.substr(start, at_ - start);
    return true;
  }

  const std::string& text_;
  size_t at_ = 0;
  std::string err_;
};

bool fail(std::string* err, const std::string& what) {
  *err = what;
  return false;
}

// The record's keys are exactly names, in that order.
bool has_keys(const record& r, const std::vector<std::string>& names, const std::string& what,
              std::string* err) {
  return r.keys == names || fail(err, what + ": unexpected fields");
}

// Accepts digits with an optional minus and no leading zero: 0 and -5 pass, while 007, +5 and a
// lone minus do not. The length limit comes before strtoll, which clamps a number too large for 64
// bits. *out may be written even when the range test then fails.
bool is_integer(const std::string& s, int64_t low, int64_t high, int64_t* out) {
  if (s.empty() || s.size() > 19) return false;
  size_t digitsFrom = s[0] == '-' ? 1 : 0;
  if (digitsFrom == s.size() || (s.size() > digitsFrom + 1 && s[digitsFrom] == '0')) return false;
  for (size_t i = digitsFrom; i < s.size(); ++i) {
    if (!isdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  *out = strtoll(s.c_str(), nullptr, 10);
  return *out >= low && *out <= high;
}

bool is_identifier(const std::string& s) {
  return s.size() >= 2 && s[0] == '$' &&
         std::all_of(s.begin() + 1, s.end(), [](char c) { return isalnum(c) || c == '_'; });
}

// A type other than bool, int and double falls through to the string rule, so the type's name has
// to be checked before, as read_graph_file does.
bool fits_type(const std::string& type, const std::string& v) {
  int64_t n;
  if (type == "bool") return v == "T" || v == "F";
  if (type == "int") return is_integer(v, INT32_MIN, INT32_MAX, &n);
  if (type == "double") return is_libsea_double(v);
  return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

// An attribute's node or link values: `{ @id=N; @value=V; }` records with
// ids ascending below count, or the empty value.
bool read_values(const value& v, int64_t count, const std::string& type, const std::string& what,
                 std::vector<std::pair<int64_t, std::string>>* out, std::string* err) {
  if (!v.list) return v.scalar.empty() || fail(err, what + ": not a list");
  for (const record& r : v.items) {
    if (!has_keys(r, {"id", "value"}, what, err)) return false;
    int64_t id;
    // With a count of 0, as for the links of a graph without any, the highest id is -1 and no id
    // passes.
    if (!is_integer(r.values[0].scalar, 0, count - 1, &id)) return fail(err, what + ": bad id");
    // Strictly ascending ids also rule out two values for one id.
    if (!out->empty() && id <= out->back().first) return fail(err, what + ": ids not ascending");
    if (r.values[1].list || !fits_type(type, r.values[1].scalar)) {
      return fail(err, what + ": value not of type " + type);
    }
    out->emplace_back(id, r.values[1].scalar);
  }
  return true;
}

}  // namespace

const graph_attribute* parsed_graph::attribute(const std::string& name) const {
  for (const graph_attribute& a : attributes) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

// Appends to *g, which therefore has to start empty; after a failure it may be partly filled.
bool read_graph_file(const std::string& text, parsed_graph* g, std::string* err) {
  parser p(text);
  record top;
  if (!p.graph(&top)) return fail(err, p.error());
  // The positions used below follow from this list: values[2] is numNodes, 3 numLinks, 6 links, 9
  // attributeDefinitions and 10 qualifiers. A change to the list shifts them.
  if (!has_keys(top, {"name",          "description",
                      "numNodes",      "numLinks",
                      "numPaths",      "numPathLinks",
                      "links",         "paths",
                      "enumerations",  "attributeDefinitions",
                      "qualifiers",    "filters",
                      "selectors",     "displays",
                      "presentations", "presentationMenus",
                      "displayMenus",  "selectorMenus",
                      "filterMenus",   "attributeMenus"},
                "graph", err)) {
    return false;
  }
  int64_t numLinks;
  // At least one node is required; check_colors relies on node 0 being there.
  if (!is_integer(top.values[2].scalar, 1, INT32_MAX, &g->numNodes) ||
      !is_integer(top.values[3].scalar, 0, INT32_MAX, &numLinks)) {
    return fail(err, "bad node or link count");
  }
  const value& links = top.values[6];
  if (!links.list || static_cast<int64_t>(links.items.size()) != numLinks) {
    return fail(err, "link list does not match @numLinks");
  }
  for (const record& r : links.items) {
    int64_t s, d;
    if (!has_keys(r, {"source", "destination"}, "link", err)) return false;
    if (!is_integer(r.values[0].scalar, 0, g->numNodes - 1, &s) ||
        !is_integer(r.values[1].scalar, 0, g->numNodes - 1, &d)) {
      return fail(err, "link " + std::to_string(g->links.size()) + ": bad end");
    }
    g->links.emplace_back(s, d);
  }

  std::set<std::string> names;
  for (const record& r : top.values[9].items) {
    if (!has_keys(r, {"name", "type", "default", "nodeValues", "linkValues", "pathValues"},
                  "attribute", err)) {
      return false;
    }
    graph_attribute a;
    a.name = r.values[0].scalar;
    a.type = r.values[1].scalar;
    std::string what = "attribute " + a.name;
    // insert gives false in second for a name already seen, so duplicates fail here too.
    if (!is_identifier(a.name) || !names.insert(a.name).second) return fail(err, what + ": name");
    if (a.type != "bool" && a.type != "int" && a.type != "double" && a.type != "string") {
      return fail(err, what + ": type");
    }
    if (!read_values(r.values[3], g->numNodes, a.type, what + " nodes", &a.nodeValues, err) ||
        !read_values(r.values[4], numLinks, a.type, what + " links", &a.linkValues, err)) {
      return false;
    }
    g->attributes.push_back(std::move(a));
  }

  for (const record& q : top.values[10].items) {
    if (!has_keys(q, {"type", "name", "description", "attributes"}, "qualifier", err)) return false;
    graph_qualifier& qualifier = g->qualifiers.emplace_back();
    qualifier.type = q.values[0].scalar;
    qualifier.name = q.values[1].scalar;
    for (const record& r : q.values[3].items) {
      int64_t index;
      if (!has_keys(r, {"attribute", "alias"}, "qualifier attribute", err)) return false;
      // The index counts the attribute definitions from 0, which is why the attributes are read
      // before the qualifiers.
      if (!is_integer(r.values[0].scalar, 0, static_cast<int64_t>(g->attributes.size()) - 1,
                      &index)) {
        return fail(err, "qualifier names a missing attribute");
      }
      // Walrus finds a spanning tree's attributes by their aliases, $root
      // and $tree_link, whatever their names, and takes only bools.
      const graph_attribute& a = g->attributes[static_cast<size_t>(index)];
      const std::string& alias = r.values[1].scalar;
      if (qualifier.type == "$spanning_tree"
              ? (alias != "$root" && alias != "$tree_link") || a.type != "bool"
              : a.name != alias) {
        return fail(err, "qualifier alias " + alias + " does not fit attribute " + a.name);
      }
      qualifier.attributes.emplace_back(alias, static_cast<size_t>(index));
    }
    if (qualifier.type == "$spanning_tree" && qualifier.attributes.size() != 2) {
      return fail(err, "spanning tree qualifier " + qualifier.name + " needs $root and $tree_link");
    }
  }
  for (size_t i = 0; i < g->qualifiers.size(); ++i) {
    for (size_t e = 0; e < i; ++e) {
      if (g->qualifiers[e].name == g->qualifiers[i].name) {
        return fail(err, "two qualifiers named " + g->qualifiers[i].name);
      }
    }
  }
  return true;
}

bool check_colors(const parsed_graph& g, color_mode mode, std::string* err) {
  const graph_attribute* color = g.attribute("$color");
  const graph_attribute* tree = g.attribute("$tree_link");
  if (color == nullptr || tree == nullptr || color->type != "int") {
    return fail(err, "no int attribute $color");
  }
  size_t n = static_cast<size_t>(g.numNodes);
  // Matching counts are enough: the ids ascend and lie in range, so n values must have the ids 0
  // to n - 1, and the loops below may take position i for id i.
  if (color->nodeValues.size() != n || color->linkValues.size() != g.links.size()) {
    return fail(err, "$color misses nodes or links");
  }

  // The tree's children of every node, in file order; the root's children
  // start the components.
  std::vector<std::vector<int64_t>> children(n);
  for (const auto& [id, v] : tree->linkValues) {
    auto [s, d] = g.links[static_cast<size_t>(id)];
    children[static_cast<size_t>(s)].push_back(d);
  }
  std::vector<int64_t> depth(n, -1), component(n, -1);
  depth[0] = 0;
  for (size_t k = 0; k < children[0].size(); ++k) {
    // Depth first with an explicit stack, relying on the tree links forming a tree, as no visited
    // nodes are marked. With root links to 1 and 4 and a tree link from 1 to 2, nodes 1 and 2 get
    // component 0 and depths 1 and 2, and node 4 gets component 1 and depth 1.
    std::vector<int64_t> todo{children[0][k]};
    depth[static_cast<size_t>(todo[0])] = 1;
    while (!todo.empty()) {
      size_t v = static_cast<size_t>(todo.back());
      todo.pop_back();
      component[v] = static_cast<int64_t>(k);
      for (int64_t c : children[v]) {
        depth[static_cast<size_t>(c)] = depth[v] + 1;
        todo.push_back(c);
      }
    }
  }
  int64_t deepest = *std::max_element(depth.begin(), depth.end());

  std::vector<std::string> expected(n);
  expected[0] = std::to_string(kRootColor);
  for (size_t v = 1; v < n; ++v) {
    // A node the walk did not reach still has -1, which the casts to uint32_t below would turn
    // into a huge number.
    if (depth[v] < 1) return fail(err, "node " + std::to_string(v) + " outside the tree");
    uint32_t c = mode == color_mode::component
                     ? component_color(static_cast<uint32_t>(component[v]))
                     : depth_color(static_cast<uint32_t>(depth[v]), static_cast<uint32_t>(deepest));
    expected[v] = std::to_string(c);
  }
  for (size_t v = 0; v < n; ++v) {
    if (color->nodeValues[v].second != expected[v]) {
      return fail(err, "node " + std::to_string(v) + ": " + color->nodeValues[v].second +
                           " instead of " + expected[v]);
    }
  }
  for (size_t i = 0; i < g.links.size(); ++i) {
    auto [s, d] = g.links[i];
    // A link from node 0 has the root's colour, another one the colour of its destination, whether
    // or not it is a tree link.
    const std::string& want = s == 0 ? expected[0] : expected[static_cast<size_t>(d)];
    if (color->linkValues[i].second != want) {
      return fail(err, "link " + std::to_string(i) + ": " + color->linkValues[i].second +
                           " instead of " + want);
    }
  }
  return true;
}

// One index runs over the string, and digits both takes a run of digits and tells whether there
// was one. In 1.5e3 it takes 1, 5 and 3; a plain 5 fails for want of a point, and 1. for want of
// digits after it.
bool is_libsea_double(const std::string& v) {
  size_t i = 0;
  auto digits = [&]() {
    const size_t from = i;
    while (i < v.size() && isdigit(static_cast<unsigned char>(v[i]))) ++i;
    return i > from;
  };
  if (i < v.size() && v[i] == '-') ++i;
  // The end is tested before v[i++] reads a byte, and the increment steps past the point for the
  // second run.
  if (!digits() || i == v.size() || v[i++] != '.' || !digits()) return false;
  if (i == v.size()) return true;
  if (v[i] != 'e' && v[i] != 'E') return false;
  ++i;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) ++i;
  return digits() && i == v.size();
}
