// attribute_columns: the link attributes of --link-attr, taken from the
// edge list's columns. The splitting threads keep each link's cells
// (block_cells.h, beside its two names); the loader appends them in input
// order, the bytes as given, one cell per link and attribute; once every
// input is read, finish() gives each attribute its type and its values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/huge_pages.h"
#include "input/input_source.h"
#include "load/attribute_types.h"
#include "load/block_cells.h"
#include "load/line_rules.h"

struct split_block;

// One --link-attr COLUMN[=NAME]: a column number, or with --header a
// column of the header by its name; the attribute's name as given (empty:
// the header's name for the column, else colN) and the type its suffix
// forces.
struct link_attribute_option {
  std::string given;  // the option's argument, as messages quote it
  int column = 0;     // 0: columnName
  std::string columnName;
  std::string name;
  attribute_type forced = attribute_type::none;
};

// Parses COLUMN[=NAME[:TYPE]] (or COLUMN[:TYPE]); false with *err set to a
// usage message when COLUMN or NAME is empty.
bool parse_link_attribute(std::string_view arg, link_attribute_option* option, std::string* err);

// The attributes' final names and columns: each option's column and name
// resolved through header (the cells of the first input's header, or
// null without --header), the names as LibSea identifiers. Returns "" or
// why they cannot be: a column name that the header lacks, two names that
// map to one identifier, or one of spantree's own (where is put before
// each message; the command line's own names are checked by
// check_attribute_names()).
struct named_column {
  int column;
  std::string identifier;
  attribute_type forced;
};
std::string name_columns(const std::vector<link_attribute_option>& options,
                         const std::vector<std::string_view>* header, const std::string& where,
                         std::vector<named_column>* out);

// The clash that the command line alone shows (names given, or colN
// without --header), as a usage message; "" when there is none.
std::string check_attribute_names(const std::vector<link_attribute_option>& options, bool header);

class attribute_columns {
 public:
  struct attribute {
    int column = 0;
    std::string identifier;  // without its '$'
    attribute_type forced = attribute_type::none;
    attribute_type type = attribute_type::none;  // once finished
    uint64_t values = 0;                         // links with a value
    // Until finished, every link's cell and its line feed; kept for real
    // and text values.
    std::string bytes;
    std::vector<uint64_t> starts;  // real and text: where each link's cell starts
    // Integer and boolean (0 or 1): every link's value in width bytes, 1,
    // 2 or 4, the fewest that hold every value (the AS relationships' -1,
    // 0 and 1 take 1 byte a link), 0 for a link without one.
    huge_vector<uint8_t> numbers;
    size_t width = 0;
    // Integer and boolean: bit link % 64 of word link / 64 set when link
    // has a value.
    huge_vector<uint64_t> present;
    size_t entries = 0;  // once finished: the links (or nodes)

    int32_t number(size_t link) const {
      const uint8_t* p = numbers.data() + link * width;
      if (width == 1) return static_cast<int8_t>(*p);
      if (width == 2) {
        int16_t v;
        memcpy(&v, p, 2);
        return v;
      }
      int32_t v;
      memcpy(&v, p, 4);
      return v;
    }
  };

  explicit attribute_columns(const std::vector<named_column>& columns);

  // Starts an input (name as messages quote it): with header, its first
  // line that is neither blank nor a comment gives no link.
  void beginInput(const std::string& name, bool header);
  // Appends the cells of the block's links, whose lines follow the
  // linesBefore lines of the input; the blocks in input order. Returns
  // false with *err set to "NAME line N: ..." for a value that does not
  // fit its forced type.
  bool append(const split_block& b, uint64_t linesBefore, std::string* err);
  // Appends one more value of attribute k (empty: none), for a store
  // filled by other means than append().
  void appendValue(size_t k, std::string_view value) {
    attributes_[k].bytes.append(value);
    attributes_[k].bytes += '\n';
  }
  // Appends values of attribute k, each ended by a line feed, as
  // appendValue() keeps them.
  void appendValues(size_t k, std::string&& values) {
    std::string& bytes = attributes_[k].bytes;
    if (bytes.empty()) {
      bytes = std::move(values);
    } else {
      bytes += values;
    }
  }
  // Gives every attribute its type and its values, for links links in all,
  // on up to threads threads.
  void finish(size_t links, int threads = 1);

  // The columns whose cells the loader keeps (line_rules::valueColumns).
  std::vector<int> columns() const;
  size_t size() const { return attributes_.size(); }
  const attribute& operator[](size_t k) const { return attributes_[k]; }
  // Whether link (its position in the input) has a value of attribute k,
  // and, for real and text ones, the value's bytes.
  bool has(size_t k, size_t link) const {
    const attribute& a = attributes_[k];
    if (a.width > 0) return (a.present[link / 64] >> (link % 64)) & 1;
    return !a.starts.empty() && a.bytes[a.starts[link]] != '\n';
  }
  std::string_view text(size_t k, size_t link) const {
    const attribute& a = attributes_[k];
    const size_t start = a.starts[link];
    return std::string_view(a.bytes.data() + start, a.bytes.find('\n', start) - start);
  }
  // Where what has() and number() or text() read of link is, for a
  // prefetch; null when there is nothing to read. The caller prefetches
  // it: a function that does nothing but prefetch is taken by the compiler
  // for one without effects, and its calls are dropped.
  const void* ahead(size_t k, size_t link) const {
    const attribute& a = attributes_[k];
    if (a.width > 0) return a.numbers.data() + link * a.width;
    if (!a.starts.empty()) return a.starts.data() + link;
    return nullptr;
  }
  // The number of different values of attribute k.
  size_t distinct(size_t k) const;

 private:
  std::vector<attribute> attributes_;
  std::string input_;
  bool headerDue_ = false;
};

// The store of a run's link attributes by options, first being the first
// input: with rules.header its header is read ahead (header_line.h) for
// the columns' names. Returns false with *err set to a read failure or to
// name_columns()'s message, put after "NAME line N".
bool open_link_attributes(input_source* first, const line_rules& rules,
                          const std::vector<link_attribute_option>& options,
                          std::unique_ptr<attribute_columns>* out, std::string* err);
