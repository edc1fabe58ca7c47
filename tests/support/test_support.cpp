/*
 * Runs the program's loading, walking and converting code on text held in memory, and handles the
 * temporary files and directories of the tests. string_source turns a string into an input; walk()
 * loads it into a link pool, takes the components out as trees and merges them, and component_of
 * cuts one component back out of the merged tree. convert_sources runs the conversion into a
 * string and hands back its outcome, while fast_convert and walk() throw on failure instead.
 */
#include "test_support.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "base/output.h"
#include "load/name_shards.h"

input_source string_source(const std::string& text, size_t chunk, ssize_t failAfter) {
  // The read position is shared, so copies of the returned source go on from one another's place.
  // The text is captured by value and may go out of scope in the caller.
  auto at = std::make_shared<size_t>(0);
  input_source source;
  source.name = "'text'";
  source.read = [text, chunk, failAfter, at](char* buffer, size_t size,
                                             std::string* reason) -> ssize_t {
    if (failAfter >= 0 && *at >= static_cast<size_t>(failAfter)) {
      *reason = strerror(EIO);
      return -1;
    }
    // With 10 bytes of text, chunk 4 and failAfter 6, the calls return 4, then 2, then -1. Without
    // a failure, n falls to 0 at the end of the text, which reads as end of input.
    size_t n = std::min({size, chunk, text.size() - *at});
    if (failAfter >= 0) n = std::min(n, static_cast<size_t>(failAfter) - *at);
    memcpy(buffer, text.data() + *at, n);
    *at += n;
    return static_cast<ssize_t>(n);
  };
  return source;
}

namespace {

std::unique_ptr<wtree> walk(const std::string& text, level_walk* wide, size_t chunk,
                            const std::vector<std::string>& ahead) {
  link_pool pool;
  name_shards names;
  load_counts counts;
  std::string err;
  if (!load_csv_file(string_source(text, chunk), load_settings(), &pool, &names, &counts, &err)) {
    throw std::runtime_error(err);
  }
  // The index is built after the load, when the number of names is final, and before the first
  // walk.
  pool.buildIndex(static_cast<int32_t>(names.size()));
  auto tree = std::make_unique<wtree>();
  for (const std::string& name : ahead) {
    tree->walkTree(&pool, static_cast<int32_t>(names.find(name)), wide);
  }
  while (!pool.empty()) tree->walkTree(&pool, pool.nextSeed().source, wide);
  // A link still here would be missing from the tree, so the helper throws rather than let a test
  // compare an incomplete one.
  if (pool.remaining() != 0) throw std::runtime_error("links left in the pool");
  // The count tells the merge how many of the first trees were walked out of turn.
  tree->mergeTrees(ahead.size());
  return tree;
}

}  // namespace

std::unique_ptr<wtree> walked_tree(const std::string& text, level_walk* wide, size_t chunk) {
  return walk(text, wide, chunk, {});
}

std::unique_ptr<wtree> walked_tree_ahead(const std::string& text,
                                         const std::vector<std::string>& ahead) {
  return walk(text, nullptr, 1 << 20, ahead);
}

component_tree component_of(const wtree& merged, size_t k) {
  const component_span& c = merged.components.at(k);
  component_tree t;
  // Nodes count from 1 in the merged tree but their identifiers from index 0: with firstNode 4 and
  // 2 nodes, this copies entries 3 and 4, and a link 4 to 5 becomes 0 to 1 below.
  auto first = merged.nodes.begin() + (c.firstNode - 1);
  t.nodes.assign(first, first + c.nodes);
  const int32_t own = c.firstLink + 1;  // the first link after the root link
  for (int32_t p = own; p < c.firstLink + c.links; ++p) {
    const wlink& l = merged.links[static_cast<size_t>(p)];
    t.links.emplace_back(l.source - c.firstNode, l.destination - c.firstNode);
  }
  // treeLinks covers the whole merged tree, so positions of other components and this one's root
  // link are passed over. With firstLink 3 and 3 links, positions 4 and 5 become 0 and 1.
  for (int32_t p : merged.treeLinks) {
    if (p >= own && p < c.firstLink + c.links) t.treeLinks.push_back(p - own);
  }
  return t;
}

converted convert_sources(const input_list& inputs, const convert_settings& settings,
                          size_t outputBuffer) {
  converted c;
  output out(&c.bytes, outputBuffer);
  c.ok = convert(inputs, settings, out, &c.counts, &c.err);
  return c;
}

std::string fast_convert(const std::string& text, const convert_settings& settings, size_t chunk) {
  converted c = convert_sources({string_source(text, chunk)}, settings);
  if (!c.ok) throw std::runtime_error(c.err);
  return c.bytes;
}

namespace {

// Returns a writable, null-terminated buffer, because mkstemp and mkdtemp replace the X's in place
// with the name they chose.
std::vector<char> temp_pattern() {
  const char* dir = getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr ? dir : "/tmp") + "/spantree-test-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return name;
}

}  // namespace

temp_file::temp_file(const std::string& content) {
  std::vector<char> name = temp_pattern();
  int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  // Only the created name is needed: write_file opens the path again itself.
  close(fd);
  path_ = name.data();
  write_file(path_, content);
}

temp_dir::temp_dir() {
  std::vector<char> name = temp_pattern();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

temp_dir::~temp_dir() { std::filesystem::remove_all(path_); }

std::vector<std::string> temp_dir::entries() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    names.push_back(e.path().filename().string());
  }
  // directory_iterator gives no fixed order, so sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // A failed open or write leaves the stream in a failed state, so this one check catches either.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

temp_file::~temp_file() { unlink(path_.c_str()); }

// A file that cannot be opened reads as an empty string, without an error.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

line_rules cell_rules(std::string_view separator, bool whitespace, std::vector<int> columns) {
  line_rules r;
  r.separator = separator;
  r.whitespace = whitespace;
  r.sourceField = 1;
  r.destinationField = 2;
  r.valueColumns = std::move(columns);
  return r;
}
