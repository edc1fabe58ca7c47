/*
 * Turns --link-attr options into named columns and the cells of those columns into typed per-link
 * values. An option is parsed and checked alone first, then resolved against the first input's
 * header, which yields the columns that the store is built from. The store works in two phases:
 * beginInput() and append() gather raw cells, one per link and ended by a line feed, and finish()
 * then picks types and builds the arrays that has(), number(), text() and distinct() read.
 * Position k means the same attribute in the options, the named columns, the store and a block's
 * cells, so none of them may be reordered alone.
 */
#include "load/attribute_columns.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "base/parallel.h"
#include "load/attribute_names.h"
#include "load/block_split.h"
#include "load/header_line.h"

namespace {

// A column number from 1, digits only.
bool parse_column(std::string_view text, int* column) {
  // The first digit is tested here because from_chars would also take "0", "007" and "-3". Such
  // texts, like "12a" or a number too large for int, count as column names instead.
  if (text.empty() || text[0] < '1' || text[0] > '9') return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *column);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string_view type_article(attribute_type type) {
  return type == attribute_type::integer ? "an" : "a";
}

}  // namespace

bool parse_link_attribute(std::string_view arg, link_attribute_option* option, std::string* err) {
  option->given = std::string(arg);
  size_t eq = arg.find('=');
  std::string_view column = arg.substr(0, eq);
  std::string_view name = eq == std::string_view::npos ? std::string_view() : arg.substr(eq + 1);
  // The type suffix belongs to the last part given: the name when there is an '=', else the
  // column. It is cut off before the tests for emptiness and for a number.
  option->forced = split_type_suffix(eq == std::string_view::npos ? &column : &name);
  if (column.empty() || (eq != std::string_view::npos && name.empty())) {
    *err = "--link-attr '" + option->given + "': the column and the name must not be empty";
    return false;
  }
  if (!parse_column(column, &option->column)) {
    // A failed parse may have stored a leading number, 12 for "12a", so column is set back to 0,
    // which marks a column sought by name.
    option->column = 0;
    option->columnName = std::string(column);
  }
  option->name = std::string(name);
  return true;
}

// Options of column 0 need a non-null header, since the search dereferences it;
// check_attribute_names() refuses them without --header.
std::string name_columns(const std::vector<link_attribute_option>& options,
                         const std::vector<std::string_view>* header, const std::string& where,
                         std::vector<named_column>* out) {
  out->clear();
  for (const link_attribute_option& s : options) {
    int column = s.column;
    if (column == 0) {
      // The header's cell is compared without its type suffix, and the first match wins when the
      // header repeats a name.
      auto named = [&s](std::string_view cell) {
        split_type_suffix(&cell);
        return cell == s.columnName;
      };
      auto at = std::find_if(header->begin(), header->end(), named);
      if (at == header->end()) {
        return where + ": the header has no column '" + s.columnName + "' (--link-attr '" +
               s.given + "')";
      }
      column = static_cast<int>(at - header->begin()) + 1;
    }
    std::string name = s.name;
    attribute_type forced = s.forced;
    // A column past the header's end, or an empty header cell, leaves the name empty, so column 7
    // becomes "col7".
    if (name.empty() && header != nullptr && static_cast<size_t>(column) <= header->size()) {
      // A type suffix in the header forces the type too, unless the
      // option forced one.
      std::string_view cell = (*header)[static_cast<size_t>(column) - 1];
      attribute_type suffix = split_type_suffix(&cell);
      if (forced == attribute_type::none) forced = suffix;
      name = std::string(cell);
    }
    if (name.empty()) name = "col" + std::to_string(column);
    out->push_back({column, libsea_identifier(name), forced});
  }
  // Clashes are sought among the converted identifiers, as two different names can map to the same
  // one. Each option pushed exactly one entry, so options[k] is the one to quote for (*out)[k].
  for (size_t k = 0; k < out->size(); ++k) {
    const std::string& id = (*out)[k].identifier;
    if (reserved_identifier(id)) {
      return where + ": --link-attr '" + options[k].given + "' names the attribute $" + id +
             ", which spantree writes itself";
    }
    for (size_t j = 0; j < k; ++j) {
      if ((*out)[j].identifier == id) {
        return where + ": --link-attr '" + options[j].given + "' and --link-attr '" +
               options[k].given + "' both name the attribute $" + id;
      }
    }
  }
  return "";
}

std::string check_attribute_names(const std::vector<link_attribute_option>& options, bool header) {
  if (options.size() > kMaxAttributes) {
    return "at most " + std::to_string(kMaxAttributes) + " --link-attr may be given";
  }
  std::vector<std::string> ids(options.size());
  for (size_t k = 0; k < options.size(); ++k) {
    const link_attribute_option& s = options[k];
    if (s.column == 0 && !header) {
      return "--link-attr '" + s.given + "': a column by name needs --header";
    }
    if (!s.name.empty()) {
      ids[k] = libsea_identifier(s.name);
    } else if (!header) {
      ids[k] = "col" + std::to_string(s.column);
    } else {
      // The entry stays empty here; name_columns() checks this option again once the header's
      // cells are known.
      continue;  // the header names it
    }
    if (reserved_identifier(ids[k])) {
      return "--link-attr '" + s.given + "' names the attribute $" + ids[k] +
             ", which spantree writes itself";
    }
    for (size_t j = 0; j < k; ++j) {
      if (ids[j] == ids[k]) {
        return "--link-attr '" + options[j].given + "' and --link-attr '" + s.given +
               "' both name the attribute $" + ids[k];
      }
    }
  }
  return "";
}

attribute_columns::attribute_columns(const std::vector<named_column>& columns) {
  for (const named_column& c : columns) {
    attribute& a = attributes_.emplace_back();
    a.column = c.column;
    a.identifier = c.identifier;
    a.forced = c.forced;
  }
}

void attribute_columns::beginInput(const std::string& name, bool header) {
  input_ = name;
  headerDue_ = header;
}

bool attribute_columns::append(const split_block& b, uint64_t linesBefore, std::string* err) {
  // SIZE_MAX stands for no link to leave out.
  size_t skip = SIZE_MAX;
  // This comes before the return for blocks without links: a first content line that gave no link
  // must still use up headerDue_, or a later block's first link would be dropped as the header.
  if (headerDue_ && b.firstContent) {
    headerDue_ = false;
    if (b.firstKind == line_kind::link) skip = b.firstLink;
  }
  if (b.linkCount == 0) return true;
  for (size_t k = 0; k < attributes_.size(); ++k) {
    attribute& a = attributes_[k];
    const std::string& cells = b.cells.byColumn[k];
    // Only forced types other than text are checked; inferred ones are settled in finish(), when
    // the cells of all inputs are there. A failure returns at once, with the block's cells already
    // added to the attributes before this one.
    if (a.forced != attribute_type::none && a.forced != attribute_type::text) {
      size_t at = 0;
      for (size_t i = 0; i < b.linkCount; ++i) {
        size_t end = cells.find('\n', at);
        std::string_view cell(cells.data() + at, end - at);
        if (i != skip && !cell.empty() && !fits(a.forced, cell)) {
          *err = input_ + " line " + std::to_string(linesBefore + b.cells.lines[i]) + ": '" +
                 std::string(cell) + "' is not " + std::string(type_article(a.forced)) + " " +
                 std::string(type_keyword(a.forced)) + ", as $" + a.identifier + " must be";
          return false;
        }
        at = end + 1;
      }
    }
    if (skip == SIZE_MAX) {
      a.bytes += cells;
      continue;
    }
    // The header's cell is cut out by copying what lies around it. With skip 0 and cells
    // "w\n5\n7\n", start is 0 and end is 2, so "5\n7\n" is appended.
    size_t start = 0;
    for (size_t i = 0; i < skip; ++i) start = cells.find('\n', start) + 1;
    size_t end = cells.find('\n', start) + 1;
    a.bytes.append(cells, 0, start);
    a.bytes.append(cells, end, std::string::npos);
  }
  return true;
}

namespace {

// The cells of one stretch of an attribute's bytes, whole cells from a
// line feed on, and what they hold.
struct stretch {
  const char* begin;
  const char* end;
  size_t cells = 0;  // before the stretch, once summed: its first cell's link
  uint64_t values = 0;
  type_inference guess;
  // Both start at 0, so the range includes the 0 that is stored for links without a value.
  int32_t low = 0, high = 0;  // of the values that read as 32-bit ints
};

// Calls f(cell, link) for every cell of s, s.cells being its first link.
template <class F>
void for_each_value(const stretch& s, size_t first, F f) {
  // The counting pass in finish() passes 0, as the cells before a stretch are not known yet; the
  // filling pass passes their sum. A stretch must end in a line feed, since memchr's result is
  // used unchecked.
  size_t link = first;
  for (const char* q = s.begin; q < s.end; ++link) {
    const char* lf = static_cast<const char*>(memchr(q, '\n', static_cast<size_t>(s.end - q)));
    f(q, lf, link);
    q = lf + 1;
  }
}

}  // namespace

// Works in two parallel passes over the same stretches: the first counts cells and values and
// collects type guesses and ranges, the second writes each link's value. The sums between them
// settle the type, the width and the link at which each stretch starts.
void attribute_columns::finish(size_t links, int threads) {
  // Cut into stretches of about 1 MiB at the least, each for a thread.
  constexpr size_t kLeastStretch = size_t{1} << 20;
  for (attribute& a : attributes_) {
    const char* p = a.bytes.data();
    const char* end = p + a.bytes.size();
    // For example, 5.5 MiB of cells on 8 threads give 5 parts, and anything under 2 MiB gives one.
    const int parts = static_cast<int>(std::max<size_t>(
        1, std::min<size_t>(static_cast<size_t>(threads), a.bytes.size() / kLeastStretch)));
    std::vector<stretch> stretches(static_cast<size_t>(parts));
    const char* from = p;
    for (int t = 0; t < parts; ++t) {
      size_t cut, stop;
      split_range(a.bytes.size(), parts, t, &cut, &stop);
      const char* to = t + 1 == parts ? end : p + stop;
      // Each stretch ends after a line feed.
      if (to < end)
        to = static_cast<const char*>(memchr(to, '\n', static_cast<size_t>(end - to))) + 1;
      stretches[static_cast<size_t>(t)].begin = from;
      // When one cell spans several shares, their ends move to the same line feed and the later
      // stretches are empty.
      stretches[static_cast<size_t>(t)].end = std::max(from, to);
      from = std::max(from, to);
    }
    const bool infer = a.forced == attribute_type::none;
    run_parallel(parts, [&](int t) {
      stretch& s = stretches[static_cast<size_t>(t)];
      for_each_value(s, 0, [&s, infer](const char* q, const char* lf, size_t) {
        ++s.cells;
        // An empty cell still counts as a link, which keeps the numbering right, but not as a
        // value.
        if (lf == q) return;
        ++s.values;
        if (infer) s.guess.see(std::string_view(q, static_cast<size_t>(lf - q)));
        int32_t n = 0;
        // Text that does not start with a number, such as "true", leaves the range alone, so
        // booleans spelled that way get a width of 1.
        if (std::from_chars(q, lf, n).ec == std::errc()) {
          s.low = std::min(s.low, n);
          s.high = std::max(s.high, n);
        }
      });
    });
    type_inference guess;
    int32_t low = 0, high = 0;
    a.values = 0;
    std::vector<size_t> first(stretches.size());
    size_t cells = 0;
    for (size_t t = 0; t < stretches.size(); ++t) {
      const stretch& s = stretches[t];
      // Stretches of 3, 2 and 4 cells start at links 0, 3 and 5.
      first[t] = cells;
      cells += s.cells;
      a.values += s.values;
      guess.merge(s.guess);
      low = std::min(low, s.low);
      high = std::max(high, s.high);
    }
    a.type = infer ? guess.type() : a.forced;
    a.entries = links;
    if (a.type == attribute_type::integer || a.type == attribute_type::boolean) {
      // A range of -1 to 200 takes 2 bytes, because 200 exceeds INT8_MAX. For real and text the
      // width stays 0, which is how the filling pass, has() and distinct() tell them apart.
      a.width = low >= INT8_MIN && high <= INT8_MAX     ? 1
                : low >= INT16_MIN && high <= INT16_MAX ? 2
                                                        : 4;
      a.numbers.assign(links * a.width, 0);
      a.present.assign((links + 63) / 64, 0);
    } else {
      a.starts.resize(links);
    }
    run_parallel(parts, [&](int t) {
      for_each_value(stretches[static_cast<size_t>(t)], first[static_cast<size_t>(t)],
                     [&a, p, links](const char* q, const char* lf, size_t i) {
                       if (i >= links) return;
                       if (a.width == 0) {
                         // An offset into bytes rather than a pointer; text() finds the cell's end
                         // by its line feed.
                         a.starts[i] = static_cast<uint64_t>(q - p);
                         return;
                       }
                       if (lf == q) return;
                       // Stretches share the words at their ends.
                       __atomic_fetch_or(&a.present[i / 64], uint64_t{1} << (i % 64),
                                         __ATOMIC_RELAXED);
                       int32_t n = 0;
                       if (a.type == attribute_type::boolean) {
                         // Setting bit 0x20 folds 'T' to 't', so the first letter alone decides
                         // between 1 and 0.
                         n = (*q | 0x20) == 't';
                       } else {
                         std::from_chars(q, lf, n);
                       }
                       // The low bytes, which hold the value whole: the
                       // machine is little-endian.
                       memcpy(a.numbers.data() + i * a.width, &n, a.width);
                     });
    });
    // The numbers replace the cells. Swapping with a temporary gives the memory back, where
    // clear() may keep the capacity.
    if (a.width > 0) std::string().swap(a.bytes);
  }
}

size_t attribute_columns::distinct(size_t k) const {
  const attribute& a = attributes_[k];
  if (a.width > 0 && a.width < 4) {
    // A bit for each value the width holds.
    const uint32_t mask = (uint32_t{1} << (8 * a.width)) - 1;
    std::vector<bool> seen(size_t{mask} + 1);
    size_t count = 0;
    for (size_t i = 0; i < a.entries; ++i) {
      if (!has(k, i)) continue;
      // auto yields vector<bool>'s proxy reference, so the assignment below writes into seen; a
      // plain bool would change only a copy.
      auto bit = seen[static_cast<uint32_t>(a.number(i)) & mask];
      count += !bit;
      bit = true;
    }
    return count;
  }
  if (a.width > 0) {
    std::unordered_set<int32_t> seen;
    for (size_t i = 0; i < a.entries; ++i) {
      if (has(k, i)) seen.insert(a.number(i));
    }
    return seen.size();
  }
  // Compared byte by byte, so the real values "1" and "1.0" count as two. The views point into the
  // attribute's bytes, which stay unchanged meanwhile.
  std::unordered_set<std::string_view> seen;
  for (size_t i = 0; i < a.starts.size(); ++i) {
    if (has(k, i)) seen.insert(text(k, i));
  }
  return seen.size();
}

std::vector<int> attribute_columns::columns() const {
  std::vector<int> columns;
  for (const attribute& a : attributes_) columns.push_back(a.column);
  return columns;
}

bool open_link_attributes(input_source* first, const line_rules& rules,
                          const std::vector<link_attribute_option>& options,
                          std::unique_ptr<attribute_columns>* out, std::string* err) {
  // Declared out here because the cells are views of the line and are still read by name_columns()
  // below.
  std::string line;
  uint64_t number = 0;
  std::vector<std::string_view> cells;
  if (rules.header) {
    if (!read_header_line(first, rules, &line, &number, err)) return false;
    cells = split_cells(line, rules);
  }
  std::string where = first->name;
  // Without --header number stays 0 and messages carry the input's name alone.
  if (number > 0) where += " line " + std::to_string(number);
  std::vector<named_column> columns;
  *err = name_columns(options, rules.header ? &cells : nullptr, where, &columns);
  if (!err->empty()) return false;
  *out = std::make_unique<attribute_columns>(columns);
  return true;
}
