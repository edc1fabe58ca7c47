// convert: one whole run, from an edge list to the bytes of the graph file
// (or of the tree reports) handed to an output.
#pragma once

#include <cstdint>
#include <string>

#include "edge_list.h"

class output;
class progress;

struct convert_settings {
  load_settings load;
  bool labels = false;  // carry the names into the graph file
  bool report = false;  // the tree report of every component instead of the graph file
  bool page = false;    // the page (page_output.h) instead of the graph file; it has the names
  bool pageDepthColors = false;  // the page starts coloured by depth
  progress* meter = nullptr;
};

struct convert_counts {
  load_counts load;
  int64_t links = 0;
  int64_t names = 0;
  int64_t components = 0;
  int64_t largestNodes = 0;  // the component with the most nodes
  int64_t largestLinks = 0;
  int64_t treeLinks = 0;       // inside the components, root links not counted
  uint64_t namesReplaced = 0;  // labels with bytes 0x00-0x02 written as '?'
};

enum class convert_result {
  done,
  failed,        // *err says why; nothing was written
  write_failed,  // out.error() says why
};

// Reads path ("-": standard input) and writes to out.
convert_result convert(const char* path, const convert_settings& settings, output& out,
                       convert_counts* counts, std::string* err);
