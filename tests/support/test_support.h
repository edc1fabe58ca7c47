// Helpers shared by the tests: in-memory inputs, the real pipeline run on a
// string, and temporary files.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "graph/level_walk.h"
#include "graph/link_pool.h"
#include "graph/wtree.h"
#include "input/input_source.h"
#include "run/convert.h"

// An input named 'text' that serves text at most chunk bytes per read; after
// failAfter bytes (when not negative) every read fails with "Input/output
// error".
input_source string_source(const std::string& text, size_t chunk = 1 << 20, ssize_t failAfter = -1);

// The real loader and walk, run on text, for the tests of the tree and of
// its writers: the merged tree of every component, walked one node after
// the other, or with wide (when given) for the levels.
std::unique_ptr<wtree> walked_tree(const std::string& text, level_walk* wide = nullptr,
                                   size_t chunk = 1 << 20);
// The same, the components of the names ahead walked first, in that order
// and each from its name, and then put in their places
// (wtree::mergeTrees).
std::unique_ptr<wtree> walked_tree_ahead(const std::string& text,
                                         const std::vector<std::string>& ahead);

// Component k of a merged tree as it is on its own: its nodes' identifiers,
// its links in local numbers (its first node is 0), its root link left out,
// and the positions of its tree links among those links.
struct component_tree {
  std::vector<int32_t> nodes;
  std::vector<std::pair<int32_t, int32_t>> links;
  std::vector<int32_t> treeLinks;
};
component_tree component_of(const wtree& merged, size_t k);

// What convert() made of some inputs.
struct converted {
  bool ok = false;
  std::string bytes, err;
  convert_counts counts;
};
converted convert_sources(const input_list& inputs,
                          const convert_settings& settings = convert_settings(),
                          size_t outputBuffer = 1 << 20);

// The whole real pipeline on text, up to the bytes of the graph file; throws
// when convert() fails.
std::string fast_convert(const std::string& text,
                         const convert_settings& settings = convert_settings(),
                         size_t chunk = 1 << 20);

// A file in the temporary directory, removed when the object goes.
class temp_file {
 public:
  explicit temp_file(const std::string& content);
  ~temp_file();
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A directory in the temporary directory, removed with all it holds.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  // The names of the entries, sorted.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);

// The line rules of an edge list whose names are columns 1 and 2 and whose
// link cells are the given columns, split at every separator or, with
// whitespace, at runs of blanks.
line_rules cell_rules(std::string_view separator, bool whitespace, std::vector<int> columns);
