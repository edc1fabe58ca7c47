/*
 * Turns --tree arguments into complete rules and names their trees. Parsing records which parts an
 * argument gave, and resolving fills the rest from the run-wide defaults by those flags, so rules
 * are parsed, then resolved, then named. Duplicates are looked for once the gaps are filled, since
 * two spellings can then mean one forest. On failure a rule may be left partly filled.
 */
#include "run/tree_rule.h"

#include <algorithm>
#include <cstring>

#include "load/attribute_names.h"

namespace {

const char* root_word(root_rule r) { return r == root_rule::first ? "first" : "degree"; }
const char* parent_word(parent_rule p) { return p == parent_rule::first ? "first" : "degree"; }

// Compares only what the kind uses: max and min rules by their attribute's identifier, so two
// spellings of one identifier are equal; bfs rules by roots, with the names in order, and parents.
bool same_forest(const tree_rule& a, const tree_rule& b) {
  if (a.kind != b.kind) return false;
  if (a.kind != tree_kind::bfs)
    return libsea_identifier(a.attribute) == libsea_identifier(b.attribute);
  return a.rootBy == b.rootBy && a.rootNames == b.rootNames && a.parentBy == b.parentBy;
}

}  // namespace

bool parse_tree_rule(const char* text, tree_rule* rule, std::string* err) {
  const std::string arg = text;
  rule->given = arg;
  auto bad = [&](const std::string& why) {
    *err = "--tree '" + arg + "': " + why;
    return false;
  };
  const size_t colon = arg.find(':');
  const std::string kind = arg.substr(0, colon);
  if (kind == "max" || kind == "min") {
    rule->kind = kind == "max" ? tree_kind::max : tree_kind::min;
    if (colon == std::string::npos || colon + 1 == arg.size()) {
      return bad("'" + kind + ":' needs the name of a numeric --link-attr attribute");
    }
    rule->attribute = arg.substr(colon + 1);
    return true;
  }
  if (kind != "bfs") return bad("a rule is bfs[:ROOTS[:PARENTS]], max:ATTR or min:ATTR");
  if (colon == std::string::npos) return true;
  std::string roots = arg.substr(colon + 1), parents;
  // A root's name may hold ':'; PARENTS is then what follows the last one.
  const size_t second = roots.rfind(':');
  if (second != std::string::npos) {
    parents = roots.substr(second + 1);
    roots.erase(second);
    // In 'bfs:=a:b' the last part is no parent word, so it rejoins the name as 'a:b'.
    // 'bfs:=a:first' means root 'a'; a name ending in ':first' needs PARENTS after it, as in
    // 'bfs:=a:first:degree'.
    if (parents == "first" || parents == "degree") {
      rule->parentsGiven = true;
      rule->parentBy = parents == "first" ? parent_rule::first : parent_rule::degree;
    } else if (roots.empty() || roots[0] != '=') {
      return bad("PARENTS is 'first' or 'degree', not '" + parents + "'");
    } else {
      roots += ":" + parents;  // all of it a name
    }
  }
  rule->rootsGiven = true;
  if (roots == "first" || roots == "degree") {
    rule->rootBy = roots == "first" ? root_rule::first : root_rule::degree;
  } else if (roots.size() > 1 && roots[0] == '=') {
    rule->rootNames.push_back(roots.substr(1));
  } else {
    return bad("ROOTS is 'first', 'degree' or '=NAME', not '" + roots + "'");
  }
  return true;
}

bool resolve_tree_rules(std::vector<tree_rule>* rules, const std::vector<std::string>& roots,
                        root_rule rootBy, parent_rule parentBy, std::string* err) {
  for (size_t k = 0; k < rules->size(); ++k) {
    tree_rule& r = (*rules)[k];
    // A ROOTS word leaves rootNames empty, so the --root names do not reach that rule.
    if (!r.rootsGiven) {
      r.rootBy = rootBy;
      r.rootNames = roots;
    } else if (!r.rootNames.empty()) {
      r.rootBy = rootBy;  // for the components other than the name's
    }
    if (!r.parentsGiven) r.parentBy = parentBy;
    // The rules before k are already resolved, so complete rules are compared.
    for (size_t e = 0; e < k; ++e) {
      if (!same_forest((*rules)[e], r)) continue;
      *err = "--tree '" + (*rules)[e].given + "' and --tree '" + r.given +
             "' ask for the same spanning tree";
      return false;
    }
  }
  return true;
}

std::vector<std::string> tree_names(const std::vector<tree_rule>& rules) {
  std::vector<std::string> names;
  for (size_t k = 0; k < rules.size(); ++k) {
    const tree_rule& r = rules[k];
    std::string name;
    if (k == 0) {
      name = "sample_spanning_tree";
    } else if (r.kind != tree_kind::bfs) {
      name =
          libsea_identifier(std::string(r.kind == tree_kind::max ? "max_" : "min_") + r.attribute);
    } else {
      std::string roots =
          r.rootsGiven && !r.rootNames.empty() ? "at_" + r.rootNames[0] : root_word(r.rootBy);
      name = libsea_identifier("bfs_" + roots + "_" + parent_word(r.parentBy));
    }
    // With --root X and --root-by degree, a second rule 'bfs' and a third 'bfs:degree' differ in
    // root names but can both yield 'bfs_degree_first'; the third then becomes
    // 'bfs_degree_first_3'.
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      name += "_" + std::to_string(k + 1);
    }
    names.push_back(name);
  }
  return names;
}
