// node_rows: the rows of a node table after its header, found on threads:
// the text cut into stretches at line ends, each stretch's names looked up
// together, and each node's first row in input order taken as the least
// offset of its rows, so that the threads' order does not matter.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "load/line_rules.h"

class name_shards;

struct node_rows {
  static constexpr uint64_t kNone = UINT64_MAX;
  // By input identifier: where the node's first row starts in the text, or
  // kNone.
  std::unique_ptr<std::atomic<uint64_t>[]> first;
  uint64_t known = 0;    // rows whose name a link holds, first or not
  uint64_t unknown = 0;  // rows whose name no link holds
  // The names of the first of those, up to the number asked for, in input
  // order.
  std::vector<std::string_view> unknownNames;
};

// The end of the line that starts at or after at in text, and the line's
// bytes without its line end (a CR before a line feed dropped) in *line;
// returns where the next line starts.
size_t next_line(std::string_view text, size_t at, std::string_view* line);

// Finds the rows of text from from on, every line that is neither blank
// nor a comment by rules, into *out: stretches of about stretchBytes (at
// least 1) on up to threads threads, with the names of up to shown rows
// of unknown names kept.
void find_node_rows(std::string_view text, size_t from, const line_rules& rules,
                    const name_shards& names, size_t shown, size_t stretchBytes, int threads,
                    node_rows* out);
