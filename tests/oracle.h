// A plain, slow transcription of the converter's rules, used only as the
// reference the real implementation is compared against: lines split with
// std::string, names in a std::unordered_map, every expansion scanning and
// erasing from the whole remaining pool, and a writer built on
// std::ostringstream.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using oracle_link = std::pair<int32_t, int32_t>;

struct oracle_tree {
  std::vector<int32_t> nodes;
  std::vector<int32_t> treeLinks;
  std::vector<oracle_link> links;
  int32_t numNodes = 0;
};

std::vector<oracle_link> oracle_load(const std::string& text, const std::string& separator = ",",
                                     const std::string& comment = "");
std::vector<oracle_tree> oracle_components(std::vector<oracle_link> pool);
oracle_tree oracle_merge(const std::vector<oracle_tree>& trees);
std::string oracle_graph_file(const oracle_tree& tree);
// All of the above in a row.
std::string oracle_convert(const std::string& text);
