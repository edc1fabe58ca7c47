// line_rules: how one line of an edge list becomes a link, or why it does
// not: the separator or blanks between columns, the columns that hold the
// two names, comment prefixes and a header line; and the warning for an
// input none of whose lines gave a link.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Comment prefixes: a line that begins with any of them is a comment. One
// prefix converts to a list of it (the empty one to no prefix at all).
struct comment_prefixes {
  comment_prefixes() = default;
  comment_prefixes(std::string prefix) {
    if (!prefix.empty()) list.push_back(std::move(prefix));
  }
  comment_prefixes(const char* prefix) : comment_prefixes(std::string(prefix)) {}
  comment_prefixes(std::vector<std::string> prefixes) : list(std::move(prefixes)) {}

  // True when line begins with one of the prefixes.
  bool match(std::string_view line) const {
    for (const std::string& p : list) {
      if (line.compare(0, p.size(), p) == 0) return true;
    }
    return false;
  }

  std::vector<std::string> list;
};

struct line_rules {
  std::string_view separator = ",";  // not used with whitespace
  comment_prefixes comment;
  // The columns of the source and the destination, counted from 1. Zero:
  // the source is everything before the first separator and the
  // destination everything after it (columns 1 and 2 with whitespace).
  int sourceField = 0;
  int destinationField = 0;
  // Columns are separated by runs of spaces and tabs; blanks at either end
  // of a line, and before a comment prefix, are ignored.
  bool whitespace = false;
  // In every input, the first line that is neither blank nor a comment is
  // skipped.
  bool header = false;
  // --link-attr: the columns (from 1) whose cells every link keeps
  // (load/attribute_columns.h).
  std::vector<int> valueColumns;

  // The rules of a plain edge list: split at the first separator, no header,
  // no cells kept.
  bool plain() const { return sourceField == 0 && !whitespace && !header && valueColumns.empty(); }
};

// The first separator in [begin, end), or null. glibc's memmem takes
// linear time whatever the separator; std::string_view::find can take the
// product of the two lengths.
inline const char* find_separator(const char* begin, const char* end, std::string_view separator) {
  size_t length = static_cast<size_t>(end - begin);
  if (separator.size() == 1) return static_cast<const char*>(memchr(begin, separator[0], length));
  return static_cast<const char*>(memmem(begin, length, separator.data(), separator.size()));
}

// The plain rule: the source is everything before the first separator and
// must not be empty, the destination everything after it. False when the
// line gives no link by it.
inline bool split_at_separator(const char* begin, const char* end, std::string_view separator,
                               std::string_view* source, std::string_view* destination) {
  const char* sep = find_separator(begin, end, separator);
  if (sep == nullptr || sep == begin) return false;
  *source = std::string_view(begin, static_cast<size_t>(sep - begin));
  const char* rest = sep + separator.size();
  *destination = std::string_view(rest, static_cast<size_t>(end - rest));
  return true;
}

// Why a line gave no link, or that it gave one.
enum class line_kind {
  link,
  comment,
  blank,         // nothing but spaces and tabs, or nothing at all
  noSeparator,   // the separator does not occur in it
  fewerColumns,  // a chosen column is missing or empty (or the separator comes first)
};

// Splits line (without its line end) by rules; for a link, *source and
// *destination are views into line. The header is the loader's business.
line_kind split_line(std::string_view line, const line_rules& rules, std::string_view* source,
                     std::string_view* destination);

// True when line holds nothing but spaces and tabs.
bool is_blank(std::string_view line);

// True when line is a comment by rules: it begins with a comment prefix,
// after any blanks with whitespace.
bool is_comment(std::string_view line, const line_rules& rules);

struct load_counts {
  uint64_t lines = 0;         // line feeds, plus one for a last line without one
  uint64_t links = 0;         // lines that gave a link
  uint64_t skipped = 0;       // lines that gave no link and are no comment: all of the below
  uint64_t headers = 0;       // header lines
  uint64_t blank = 0;         // blank lines that gave no link
  uint64_t noSeparator = 0;   // lines without the separator, blank ones not counted
  uint64_t fewerColumns = 0;  // lines without a chosen column, blank ones not counted
  uint64_t comments = 0;      // lines starting with a comment prefix
  uint64_t selfLoops = 0;     // links whose two names are the same

  load_counts& operator+=(const load_counts& other);
};

// The warning for an input that had lines but none of which gave a link,
// worded for the cause (lines without the separator and lines without a
// name beside them both: each counted), without the "spantree: warning: "
// prefix; empty when the input gave a link or had no line. name is the
// input as messages quote it ("'x.csv'", "standard input").
std::string no_link_warning(const std::string& name, const load_counts& counts,
                            const line_rules& rules);
