// Helpers shared by the tests: in-memory readers, the real pipeline run on a
// string, and temporary files.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "edge_list.h"
#include "link_pool.h"
#include "wtree.h"

// Serves text at most chunk bytes per call; after failAfter bytes (when not
// negative) every call fails with errno EIO.
read_function string_reader(const std::string& text, size_t chunk = 1 << 20,
                            ssize_t failAfter = -1);

// The real loader and component trees, run on text.
struct fast_forest {
  link_pool pool;
  std::vector<std::unique_ptr<wtree>> trees;
};
std::unique_ptr<fast_forest> fast_components(const std::string& text, size_t chunk = 1 << 20);

// The whole real pipeline on text, up to the bytes of the graph file.
std::string fast_convert(const std::string& text, size_t chunk = 1 << 20);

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
