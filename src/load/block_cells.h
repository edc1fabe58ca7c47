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

// Appends to *out the cells of line (without its line end) in
// rules.valueColumns, the line split at every separator, or at runs of
// blanks with rules.whitespace; a missing column gives an empty cell.
void keep_cells(std::string_view line, const line_rules& rules, uint32_t lineInBlock,
                block_cells* out);

// Every cell of line split as keep_cells() splits it (the header's names),
// returned or put into *cells.
std::vector<std::string_view> split_cells(std::string_view line, const line_rules& rules);
void split_cells(std::string_view line, const line_rules& rules,
                 std::vector<std::string_view>* cells);

// The first of those cells.
std::string_view first_cell(std::string_view line, const line_rules& rules);
