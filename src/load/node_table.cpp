#include "load/node_table.h"

#include <cstdint>

#include "load/attribute_names.h"
#include "load/name_shards.h"

namespace {

// Names of rows that no link holds, quoted in the warning.
constexpr size_t kNamesShown = 3;

constexpr size_t kReadBytes = 1 << 20;

// The whole of an input.
bool read_all(input_source& in, std::string* text, std::string* err) {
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

// One table's rows: each kept row's cells, each ended by a line feed, and
// the row of every identifier.
struct table_rows {
  std::string cells;
  std::vector<uint64_t> rowStart;
  std::vector<uint32_t> rowOf;  // UINT32_MAX: none
};

}  // namespace

bool read_node_tables(const input_list& tables, const line_rules& rules, const name_shards& names,
                      const std::vector<std::string>& taken,
                      std::unique_ptr<attribute_columns>* out, std::vector<std::string>* warnings,
                      std::string* err, int threads) {
  std::vector<named> columns;
  std::vector<named_column> all;
  std::vector<table_rows> read;
  std::vector<size_t> firstColumn;  // of each table, in columns
  const size_t identifiers = static_cast<size_t>(names.size());
  for (size_t t = 0; t < tables.size(); ++t) {
    input_source in;
    std::string text;
    if (!tables.open(t, &in, err) || !read_all(in, &text, err)) return false;
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    table_rows& rows = read.emplace_back();
    rows.rowOf.assign(identifiers, UINT32_MAX);
    firstColumn.push_back(columns.size());
    std::vector<attribute_type> forced;
    bool headerDue = true;
    uint64_t line = 0, unknown = 0, repeated = 0;
    std::vector<std::string> unknownNames;
    auto where = [&in](uint64_t number) { return in.name + " line " + std::to_string(number); };
    // The rows after the header, a window at a time: their names are
    // looked up together (name_shards::findAll), then the rows kept in
    // order.
    std::vector<std::string_view> window, windowNames, cells;
    std::vector<uint64_t> windowLines;
    std::vector<int64_t> ids;
    auto keepWindow = [&]() {
      ids.resize(window.size());
      names.findAll(windowNames.data(), windowNames.size(), ids.data());
      for (size_t r = 0; r < window.size(); ++r) {
        const int64_t id = ids[r];
        if (id < 0) {
          if (unknownNames.size() < kNamesShown) unknownNames.emplace_back(windowNames[r]);
          ++unknown;
          continue;
        }
        if (rows.rowOf[static_cast<size_t>(id)] != UINT32_MAX) {
          ++repeated;
          continue;
        }
        rows.rowOf[static_cast<size_t>(id)] = static_cast<uint32_t>(rows.rowStart.size());
        rows.rowStart.push_back(rows.cells.size());
        split_cells(window[r], rules, &cells);
        for (size_t k = 0; k < forced.size(); ++k) {
          std::string_view cell = k + 1 < cells.size() ? cells[k + 1] : std::string_view();
          attribute_type type = forced[k];
          if (!cell.empty() && type != attribute_type::none && !fits(type, cell)) {
            *err = where(windowLines[r]) + ": '" + std::string(cell) + "' is not " +
                   (type == attribute_type::integer ? "an " : "a ") +
                   std::string(type_keyword(type)) + ", as $" +
                   columns[firstColumn.back() + k].identifier + " must be";
            return false;
          }
          rows.cells.append(cell);
          rows.cells += '\n';
        }
      }
      window.clear();
      windowNames.clear();
      windowLines.clear();
      return true;
    };
    constexpr size_t kWindowRows = 4096;
    while (at < text.size()) {
      size_t lf = text.find('\n', at);
      size_t stop = lf == std::string::npos ? text.size() : lf;
      std::string_view row(text.data() + at, stop - at);
      if (lf != std::string::npos && !row.empty() && row.back() == '\r') row.remove_suffix(1);
      at = lf == std::string::npos ? text.size() : lf + 1;
      ++line;
      if (is_blank(row) || is_comment(row, rules)) continue;
      if (!headerDue) {
        window.push_back(row);
        windowNames.push_back(first_cell(row, rules));
        windowLines.push_back(line);
        if (window.size() == kWindowRows && !keepWindow()) return false;
        continue;
      }
      headerDue = false;
      split_cells(row, rules, &cells);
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
            *err = here + ": the column '" + std::string(cells[c]) + "' names the attribute $" +
                   id + ", which a --link-attr names too";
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
    }
    if (!keepWindow()) return false;
    if (unknown > 0) {
      std::string shown;
      for (const std::string& n : unknownNames) shown += (shown.empty() ? "'" : ", '") + n + "'";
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
  for (size_t t = 0; t < read.size(); ++t) {
    const table_rows& rows = read[t];
    const size_t first = firstColumn[t];
    const size_t count = (t + 1 < firstColumn.size() ? firstColumn[t + 1] : columns.size()) - first;
    for (size_t id = 0; id < identifiers; ++id) {
      uint32_t row = rows.rowOf[id];
      size_t p = row == UINT32_MAX ? 0 : rows.rowStart[row];
      for (size_t k = 0; k < count; ++k) {
        if (row == UINT32_MAX) {
          (*out)->appendValue(first + k, "");
          continue;
        }
        size_t end = rows.cells.find('\n', p);
        (*out)->appendValue(first + k, std::string_view(rows.cells).substr(p, end - p));
        p = end + 1;
      }
    }
  }
  (*out)->finish(identifiers, threads);
  return true;
}
