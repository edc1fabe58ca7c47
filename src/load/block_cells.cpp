#include "load/block_cells.h"

#include <algorithm>
#include <cstring>

namespace {

bool blank_byte(char c) { return c == ' ' || c == '\t'; }

// Copies n bytes from from to to, reading and writing none outside them;
// the short cells of most columns without a call of memcpy.
void copy_cell(char* to, const char* from, size_t n) {
  if (n >= 8) {
    memcpy(to, from, n);
  } else if (n >= 4) {
    uint32_t head, tail;
    memcpy(&head, from, 4);
    memcpy(&tail, from + n - 4, 4);
    memcpy(to, &head, 4);
    memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Calls f(column, cell) for every cell of line from column on, p being
// where that column's cell begins (after any blanks before it with
// whitespace, after the separator before it otherwise), until f returns
// false.
template <class F>
void for_each_cell_from(const char* p, const char* end, int column, const line_rules& rules,
                        F&& f) {
  if (rules.whitespace) {
    for (; p < end; ++column) {
      const char* start = p;
      while (p < end && !blank_byte(*p)) ++p;
      if (!f(column, std::string_view(start, static_cast<size_t>(p - start)))) return;
      while (p < end && blank_byte(*p)) ++p;
    }
    return;
  }
  for (;; ++column) {
    const char* sep = find_separator(p, end, rules.separator);
    const char* stop = sep != nullptr ? sep : end;
    if (!f(column, std::string_view(p, static_cast<size_t>(stop - p))) || sep == nullptr) return;
    p = sep + rules.separator.size();
  }
}

// Calls f(column, cell) for every cell of line, from column 1, until f
// returns false.
template <class F>
void for_each_cell(std::string_view line, const line_rules& rules, F&& f) {
  const char* p = line.data();
  const char* end = p + line.size();
  if (rules.whitespace) {
    while (p < end && blank_byte(*p)) ++p;
  }
  for_each_cell_from(p, end, 1, rules, f);
}

}  // namespace

cell_keeper::cell_keeper(const line_rules& rules) : rules_(rules) {
  const std::vector<int>& wanted = rules.valueColumns;
  last_ = *std::max_element(wanted.begin(), wanted.end());
  // The names' columns as split_line() takes them; with neither --fields
  // nor blanks the destination is the rest of the line, after which no
  // column can be found.
  if (rules.sourceField > 0 || rules.whitespace) {
    int source = rules.sourceField;
    int destination = rules.destinationField;
    if (rules.whitespace) {
      source = source > 0 ? source : 1;
      destination = destination > 0 ? destination : 2;
    }
    int names = std::max(source, destination);
    if (*std::min_element(wanted.begin(), wanted.end()) > names) {
      namesLast_ = names;
      fromSource_ = names == source;
    }
  }
}

void cell_keeper::begin(block_cells* out) {
  out->byColumn.resize(rules_.valueColumns.size());
  for (std::string& cells : out->byColumn) cells.clear();
  out->lines.clear();
  used_.assign(out->byColumn.size(), 0);
}

void cell_keeper::grow(size_t k, size_t bytes, block_cells* out) const {
  std::string& cells = out->byColumn[k];
  cells.resize(std::max(2 * cells.size(), used_[k] + bytes + kCellRoom));
}

void cell_keeper::put(size_t k, std::string_view cell, block_cells* out) {
  if (out->byColumn[k].size() - used_[k] <= cell.size()) grow(k, cell.size() + 1, out);
  char* to = &out->byColumn[k][used_[k]];
  copy_cell(to, cell.data(), cell.size());
  to[cell.size()] = '\n';
  used_[k] += cell.size() + 1;
}

void cell_keeper::keep(std::string_view line, std::string_view source, std::string_view destination,
                       uint32_t lineInBlock, block_cells* out) {
  const std::vector<int>& wanted = rules_.valueColumns;
  // Each cell goes straight to the attributes that want its column; bit k
  // tells that attribute k has its cell (no array of every attribute's
  // cell to clear for each line).
  uint64_t kept = 0;
  auto take = [&](int column, std::string_view cell) {
    for (size_t k = 0; k < wanted.size(); ++k) {
      if (wanted[k] != column) continue;
      put(k, cell, out);
      kept |= uint64_t{1} << k;
    }
    return column < last_;
  };
  const char* end = line.data() + line.size();
  if (namesLast_ == 0) {
    for_each_cell(line, rules_, take);
  } else {
    // The names' last column ends at a separator or blank, or at the
    // line's end, where no column after it is.
    std::string_view names = fromSource_ ? source : destination;
    const char* p = names.data() + names.size();
    if (p < end) {
      if (rules_.whitespace) {
        while (p < end && blank_byte(*p)) ++p;
      } else {
        p += rules_.separator.size();
      }
      for_each_cell_from(p, end, namesLast_ + 1, rules_, take);
    }
  }
  for (size_t k = 0; k < wanted.size(); ++k) {
    if ((kept >> k & 1) == 0) put(k, {}, out);
  }
  out->lines.push_back(lineInBlock);
}

void cell_keeper::finish(block_cells* out) const {
  for (size_t k = 0; k < out->byColumn.size(); ++k) out->byColumn[k].resize(used_[k]);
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
