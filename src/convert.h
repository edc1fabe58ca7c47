// convert: one whole run in memory, from an edge list to the bytes of the
// graph file (or the tree reports) handed to an output.
#pragma once

#include <cstdint>
#include <string>

#include "edge_list.h"

class output;

struct convert_settings {
  load_settings load;
};

struct convert_counts {
  load_counts load;
  int64_t links = 0;
  int64_t names = 0;
  int64_t components = 0;
};

enum class convert_result {
  done,
  failed,        // *err says why; nothing was written
  write_failed,  // out.error() says why
};

convert_result convert(const char* path, const convert_settings& settings, output& out,
                       convert_counts* counts, std::string* err);
