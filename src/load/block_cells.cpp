#include "load/block_cells.h"

#include <algorithm>

namespace {

bool blank_byte(char c) { return c == ' ' || c == '\t'; }

// Calls f(column, cell) for every cell of line, from column 1, until f
// returns false.
template <class F>
void for_each_cell(std::string_view line, const line_rules& rules, F f) {
  const char* p = line.data();
  const char* end = p + line.size();
  if (rules.whitespace) {
    while (p < end && blank_byte(*p)) ++p;
    for (int column = 1; p < end; ++column) {
      const char* start = p;
      while (p < end && !blank_byte(*p)) ++p;
      if (!f(column, std::string_view(start, static_cast<size_t>(p - start)))) return;
      while (p < end && blank_byte(*p)) ++p;
    }
    return;
  }
  for (int column = 1;; ++column) {
    const char* sep = find_separator(p, end, rules.separator);
    const char* stop = sep != nullptr ? sep : end;
    if (!f(column, std::string_view(p, static_cast<size_t>(stop - p))) || sep == nullptr) return;
    p = sep + rules.separator.size();
  }
}

}  // namespace

void keep_cells(std::string_view line, const line_rules& rules, uint32_t lineInBlock,
                block_cells* out) {
  const std::vector<int>& wanted = rules.valueColumns;
  const int last = *std::max_element(wanted.begin(), wanted.end());
  out->byColumn.resize(wanted.size());
  // Each cell goes straight to the attributes that want its column; bit k
  // tells that attribute k has its cell (no array of every attribute's
  // cell to clear for each line).
  uint64_t kept = 0;
  for_each_cell(line, rules, [&](int column, std::string_view cell) {
    for (size_t k = 0; k < wanted.size(); ++k) {
      if (wanted[k] != column) continue;
      out->byColumn[k].append(cell);
      out->byColumn[k] += '\n';
      kept |= uint64_t{1} << k;
    }
    return column < last;
  });
  for (size_t k = 0; k < wanted.size(); ++k) {
    if ((kept >> k & 1) == 0) out->byColumn[k] += '\n';
  }
  out->lines.push_back(lineInBlock);
}

std::vector<std::string_view> split_cells(std::string_view line, const line_rules& rules) {
  std::vector<std::string_view> cells;
  split_cells(line, rules, &cells);
  return cells;
}

void split_cells(std::string_view line, const line_rules& rules,
                 std::vector<std::string_view>* cells) {
  cells->clear();
  for_each_cell(line, rules, [cells](int, std::string_view cell) {
    cells->push_back(cell);
    return true;
  });
}

std::string_view first_cell(std::string_view line, const line_rules& rules) {
  std::string_view first;
  for_each_cell(line, rules, [&first](int, std::string_view cell) {
    first = cell;
    return false;
  });
  return first;
}
