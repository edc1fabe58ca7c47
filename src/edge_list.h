// load_csv_file: reads an edge list into the link pool.
//
// Every line is split at the first separator into a source and a
// destination name; both are interned (identifiers in order of first
// appearance, source before destination) and the link joins them. A line
// ends at a line feed, and a carriage return directly before it belongs to
// the line end; no other byte is special. Lines without the separator, or
// starting with it, are skipped, as are lines starting with the comment
// prefix when one is set.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "input_source.h"
#include "link_pool.h"

class name_table;

struct load_settings {
  std::string_view separator = ",";
  std::string_view comment;  // empty: no line is a comment
  // Node N - 1 of the merged tree must fit in a 32-bit signed number.
  int64_t maxNames = 2147483646;
  // Called after every block read, with the bytes of this input read so far.
  std::function<void(uint64_t)> onBlock;
};

struct load_counts {
  uint64_t lines = 0;      // line feeds, plus one for a last line without one
  uint64_t skipped = 0;    // no separator, or the separator first
  uint64_t comments = 0;   // lines starting with the comment prefix
  uint64_t selfLoops = 0;  // links whose two names are the same
};

// Loads source into links, interning its names into names, which may
// already hold the names of earlier inputs. Returns false with *err set to
// "cannot read NAME: REASON", "too many names for 32-bit node numbers" or
// "too many links for 32-bit link positions".
bool load_edge_list(const input_source& source, const load_settings& settings, link_pool* links,
                    name_table* names, load_counts* counts, std::string* err);

// Opens path ("-" is standard input) and loads it as above. Returns 0, or -1
// with *err set.
int load_csv_file(const char* path, const load_settings& settings, link_pool* links,
                  name_table* names, load_counts* counts, std::string* err);
