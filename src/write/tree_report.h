// tree_report: the writer of --report, the walk's result as text. For every
// component, its links in local numbers (its first node is 0) as "S : D",
// then its link and node counts and the links the pool had left when it was
// taken.
#pragma once

#include <string>

#include "write/graph_file.h"

class name_shards;
class output;
class wtree;

struct tree_report_options {
  // --labels: each component is preceded by the line "Component K: nodes A
  // to B of the graph file" and every link is its two names in double
  // quotes, escaped as in the graph file's $name.
  const name_shards* names = nullptr;
  // When given, counts the names written with '?', each name once.
  label_counts* written = nullptr;
};

// Writes the report of tree and flushes it. Returns false with *err set to
// "cannot write NAME: REASON" when a byte was lost.
bool write_tree_report(output& out, const wtree& tree, const tree_report_options& how,
                       std::string* err);
