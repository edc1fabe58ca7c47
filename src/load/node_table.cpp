#include "load/node_table.h"

#include <algorithm>
#include <cstdint>

#include "base/parallel.h"
#include "load/attribute_names.h"
#include "load/name_shards.h"
#include "load/node_rows.h"

namespace {

// Names of rows that no link holds, quoted in the warning.
constexpr size_t kNamesShown = 3;

constexpr size_t kReadBytes = 1 << 20;

// The whole of an input.
bool read_all(input_source& in, std::string* text, std::string* err) {
  // A regular file in one allocation, not copied again at every doubling.
  text->reserve(in.size + kReadBytes);
  for (;;) {
    size_t had = text->size();
    text->resize(had + kReadBytes);
    std::string reason;
    ssize_t n = in.read(&(*text)[had], kReadBytes, &reason);
    if (n < 0) {
      *err = "cannot read " + in.name + ": " + reason;
      return false;
    }
    text->resize(had + static_cast<size_t>(n));
    if (n == 0) return true;
  }
}

// A column of the tables read so far, and where it was named.
struct named {
  std::string identifier;
  std::string where;  // "'FILE' line N"
};

// One table's values of its columns by input identifier, in ranges of
// identifiers one after the other: [range][column], each cell ended by a
// line feed, an empty one for a node without a value.
using table_values = std::vector<std::vector<std::string>>;

// The values of the columns (their types forced) of every node, from its
// first row in text by rows (none for a node without one), gathered on up
// to threads threads; *kept counts the nodes with a row. False with *bad set to the
// first row, in input order, with a value not of its column's type.
bool gather_values(std::string_view text, const node_rows& rows, size_t identifiers,
                   const std::vector<attribute_type>& forced, const line_rules& rules, int threads,
                   table_values* values, uint64_t* kept, uint64_t* bad) {
  constexpr size_t kAhead = 8;  // rows prefetched ahead: each is a cache miss
  const int parts = static_cast<int>(std::max<size_t>(
      std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), identifiers), 1));
  values->assign(static_cast<size_t>(parts), std::vector<std::string>(forced.size()));
  std::vector<uint64_t> keptBy(static_cast<size_t>(parts), 0),
      badBy(static_cast<size_t>(parts), node_rows::kNone);
  run_parallel(parts, [&](int part) {
    size_t begin, end;
    split_range(identifiers, parts, part, &begin, &end);
    std::vector<std::string>& out = (*values)[static_cast<size_t>(part)];
    // Room for the range's share of the whole text in every column: large
    // strings are mapped memory, untouched room costs nothing, and a string
    // grown again and again on every thread at once kept them waiting on
    // the kernel's lock of the address space.
    for (std::string& o : out) {
      o.reserve((end - begin) * (1 + text.size() / std::max<size_t>(identifiers, 1)));
    }
    std::vector<std::string_view> cells;
    // Counted apart from the other parts': counts side by side in one
    // cache line, written for every row, would bounce between the cores.
    uint64_t keptHere = 0, first = node_rows::kNone;
    for (size_t id = begin; id < end; ++id) {
      if (id + kAhead < end) {
        const uint64_t ahead = rows.first[id + kAhead].load(std::memory_order_relaxed);
        if (ahead != node_rows::kNone) __builtin_prefetch(text.data() + ahead);
      }
      const uint64_t at = rows.first[id].load(std::memory_order_relaxed);
      if (at == node_rows::kNone) {
        for (std::string& o : out) o += '\n';
        continue;
      }
      ++keptHere;
      std::string_view row;
      next_line(text, at, &row);
      split_cells(row, rules, &cells);
      for (size_t k = 0; k < forced.size(); ++k) {
        std::string_view cell = k + 1 < cells.size() ? cells[k + 1] : std::string_view();
        if (at < first && !cell.empty() && forced[k] != attribute_type::none &&
            !fits(forced[k], cell)) {
          first = at;
        }
        out[k].append(cell);
        out[k] += '\n';
      }
    }
    keptBy[static_cast<size_t>(part)] = keptHere;
    badBy[static_cast<size_t>(part)] = first;
  });
  *kept = 0;
  *bad = node_rows::kNone;
  for (int p = 0; p < parts; ++p) {
    *kept += keptBy[static_cast<size_t>(p)];
    *bad = std::min(*bad, badBy[static_cast<size_t>(p)]);
  }
  return *bad == node_rows::kNone;
}

}  // namespace

bool read_node_tables(const input_list& tables, const line_rules& rules, const name_shards& names,
                      const std::vector<std::string>& taken,
                      std::unique_ptr<attribute_columns>* out, std::vector<std::string>* warnings,
                      std::string* err, int threads, size_t stretchBytes) {
  std::vector<named> columns;
  std::vector<named_column> all;
  std::vector<table_values> read;
  const size_t identifiers = static_cast<size_t>(names.size());
  for (size_t t = 0; t < tables.size(); ++t) {
    input_source in;
    std::string text;
    if (!tables.open(t, &in, err) || !read_all(in, &text, err)) return false;
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const size_t firstColumn = columns.size();
    std::vector<attribute_type> forced;
    uint64_t line = 0;
    auto where = [&in](uint64_t number) { return in.name + " line " + std::to_string(number); };
    // The header: the first line that is neither blank nor a comment.
    std::string_view row;
    bool header = false;
    while (!header && at < text.size()) {
      at = next_line(text, at, &row);
      ++line;
      header = !is_blank(row) && !is_comment(row, rules);
    }
    std::vector<std::string_view> cells;
    if (header) split_cells(row, rules, &cells);
    const std::string here = where(line);
    for (size_t c = 1; c < cells.size(); ++c) {
      std::string_view name = cells[c];
      attribute_type type = split_type_suffix(&name);
      std::string id =
          libsea_identifier(name.empty() ? "col" + std::to_string(c + 1) : std::string(name));
      if (reserved_identifier(id)) {
        *err = here + ": the column '" + std::string(cells[c]) + "' names the attribute $" + id +
               ", which spantree writes itself";
        return false;
      }
      for (const std::string& other : taken) {
        if (other == id) {
          *err = here + ": the column '" + std::string(cells[c]) + "' names the attribute $" + id +
                 ", which a --link-attr names too";
          return false;
        }
      }
      for (const named& other : columns) {
        if (other.identifier == id) {
          *err = other.where == here
                     ? here + ": two columns name the attribute $" + id
                     : other.where + " and " + here + " both name the attribute $" + id;
          return false;
        }
      }
      if (taken.size() + columns.size() >= kMaxAttributes) {
        *err = here + ": more than " + std::to_string(kMaxAttributes) +
               " attributes from --link-attr and --nodes";
        return false;
      }
      columns.push_back({id, here});
      all.push_back({0, id, type});
      forced.push_back(type);
    }
    node_rows rows;
    find_node_rows(text, at, rules, names, kNamesShown, stretchBytes, threads, &rows);
    uint64_t kept = 0, bad = 0;
    if (!gather_values(text, rows, identifiers, forced, rules, threads, &read.emplace_back(), &kept,
                       &bad)) {
      // The first bad row again, for its line and its first bad value.
      next_line(text, bad, &row);
      split_cells(row, rules, &cells);
      size_t k = 0;
      while (k + 1 >= cells.size() || cells[k + 1].empty() || forced[k] == attribute_type::none ||
             fits(forced[k], cells[k + 1])) {
        ++k;
      }
      const attribute_type type = forced[k];
      *err = where(1 + static_cast<uint64_t>(std::count(text.data(), text.data() + bad, '\n'))) +
             ": '" + std::string(cells[k + 1]) + "' is not " +
             (type == attribute_type::integer ? "an " : "a ") + std::string(type_keyword(type)) +
             ", as $" + columns[firstColumn + k].identifier + " must be";
      return false;
    }
    const uint64_t unknown = rows.unknown, repeated = rows.known - kept;
    if (unknown > 0) {
      std::string shown;
      for (std::string_view n : rows.unknownNames) {
        shown += (shown.empty() ? "'" : ", '") + std::string(n) + "'";
      }
      warnings->push_back(in.name + ": " + std::to_string(unknown) +
                          (unknown == 1 ? " row names" : " rows name") +
                          " a node that no link holds, not added (" +
                          (unknown > kNamesShown ? "first " : "") + shown + ")");
    }
    if (repeated > 0) {
      warnings->push_back(in.name + ": " + std::to_string(repeated) +
                          (repeated == 1 ? " row names" : " rows name") +
                          " a node again; its first row is kept");
    }
  }
  *out = std::make_unique<attribute_columns>(all);
  size_t k = 0;
  for (table_values& values : read) {
    const size_t count = values.empty() ? 0 : values[0].size();
    for (size_t c = 0; c < count; ++c, ++k) {
      for (std::vector<std::string>& part : values) (*out)->appendValues(k, std::move(part[c]));
    }
  }
  (*out)->finish(identifiers, threads);
  return true;
}
