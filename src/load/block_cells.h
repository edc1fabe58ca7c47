// block_cells: the cells of a line that the link attributes (--link-attr,
// attribute_columns.h) and the node tables take: the line split at every
// separator, or at runs of blanks; and the cells of one block's links, kept
// beside their names as the block is split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "load/line_rules.h"

// At most this many attributes from the input.
constexpr size_t kMaxAttributes = 64;

// The cells of one block's links, by attribute.
struct block_cells {
  // Attribute k's cells of the block's links in input order, each ended
  // by a line feed (which no cell holds); an empty cell is a link without
  // a value.
  std::vector<std::string> byColumn;
  // Each link's line in the block, from 1.
  std::vector<uint32_t> lines;
};

// Takes the cells of rules.valueColumns from each link's line into a
// block_cells, the line split at every separator, or at runs of blanks
// with rules.whitespace; a missing column gives an empty cell. What is the
// same for every line is worked out once, and when no column wanted comes
// before the names' last, the line is split on from the end of the names
// that split_line() found instead of from its start.
class cell_keeper {
 public:
  explicit cell_keeper(const line_rules& rules);

  // Empties *out for a block's cells.
  void begin(block_cells* out);
  // Appends to *out the cells of line (without its line end), whose names
  // by split_line() are source and destination (views into line).
  void keep(std::string_view line, std::string_view source, std::string_view destination,
            uint32_t lineInBlock, block_cells* out);
  // Ends *out's cells where the block's last cell ends: until then each of
  // its strings runs on past its cells, room that the next cells are
  // written into without a check of each append of its own.
  void finish(block_cells* out) const;

 private:
  // Room a string of cells grows by at least.
  static constexpr size_t kCellRoom = 4096;

  // Appends cell and its line feed to attribute k's cells.
  void put(size_t k, std::string_view cell, block_cells* out);
  // Makes room for bytes more of attribute k's cells.
  void grow(size_t k, size_t bytes, block_cells* out) const;

  const line_rules& rules_;
  int last_ = 0;  // the last column wanted
  // The names' last column, from whose end the cells are found; 0 to
  // split the line from its start.
  int namesLast_ = 0;
  bool fromSource_ = false;   // that column is the source's, not the destination's
  std::vector<size_t> used_;  // by attribute: the bytes of its string that hold cells
};

// Every cell of line split as keep_cells() splits it (the header's names),
// returned or put into *cells.
std::vector<std::string_view> split_cells(std::string_view line, const line_rules& rules);
void split_cells(std::string_view line, const line_rules& rules,
                 std::vector<std::string_view>* cells);

// The first of those cells.
std::string_view first_cell(std::string_view line, const line_rules& rules);
