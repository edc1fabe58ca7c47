// tree_rule: one spanning forest that --tree asks for. A breadth-first one
// grows each component from a root by a rule and hangs each node from a
// parent by a rule; a maximum or minimum one takes the heaviest (lightest)
// links by a numeric link attribute that join what is not joined yet.
#pragma once

#include <string>
#include <vector>

#include "graph/parent_choice.h"
#include "graph/root_choice.h"

enum class tree_kind { bfs, max, min };

struct tree_rule {
  tree_kind kind = tree_kind::bfs;
  std::string given;  // the argument as given, for messages
  // bfs: which parts the argument gave; what it leaves out resolve_tree_rules
  // takes from --root, --root-by and --parent-by.
  bool rootsGiven = false, parentsGiven = false;
  // The roots: rootNames for their own components (one each), rootBy for
  // the others. bfs:=NAME gives NAME alone.
  root_rule rootBy = root_rule::first;
  std::vector<std::string> rootNames;
  parent_rule parentBy = parent_rule::first;
  // max and min: the link attribute, by its name as given or its
  // identifier.
  std::string attribute;
};

// Parses "bfs[:ROOTS[:PARENTS]]" (ROOTS first, degree or =NAME; PARENTS
// first or degree), "max:ATTR" or "min:ATTR". False with *err set to a
// usage message for anything else.
bool parse_tree_rule(const char* text, tree_rule* rule, std::string* err);

// Gives each rule what its argument left out: roots as roots and rootBy
// say (the --root names and --root-by), parents as parentBy says. False
// with *err set when two rules ask for the same forest.
bool resolve_tree_rules(std::vector<tree_rule>* rules, const std::vector<std::string>& roots,
                        root_rule rootBy, parent_rule parentBy, std::string* err);

// The name of the qualifier of tree k (from 0) among rules, as a LibSea
// identifier without its '$': the first is "sample_spanning_tree", the
// others are named after their rules ("bfs_degree_first", "max_weight"),
// with "_K" (K = k + 1) after a name an earlier tree has already.
std::vector<std::string> tree_names(const std::vector<tree_rule>& rules);
