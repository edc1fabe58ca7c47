/*
 * Decides what one line is: a comment, blank, a link with its two names, or a line lacking a
 * separator or a name. split_line wraps split_rest, which tests for a comment and then takes one
 * of three ways to split: runs of blanks, numbered columns between separators, or a single split
 * at the separator. The names are views into the line. The counts gathered from these kinds are
 * summed by load_counts and turned by no_link_warning into a message when an input gave no link.
 */
#include "load/line_rules.h"

#include <algorithm>

namespace {

bool blank_byte(char c) { return c == ' ' || c == '\t'; }

// Columns separated by runs of blanks; leading blanks are already gone and
// [begin, end) is not empty.
line_kind split_blank_columns(const char* begin, const char* end, int sourceField,
                              int destinationField, std::string_view* source,
                              std::string_view* destination) {
  // Scanning stops at the higher of the two columns, so what follows it is not looked at. With
  // fields 3 and 1, "a  b c" gives source "c" and destination "a", while "a b" ends at column 2
  // and is fewerColumns.
  int last = std::max(sourceField, destinationField);
  int column = 0;
  const char* p = begin;
  while (p < end && column < last) {
    const char* start = p;
    while (p < end && !blank_byte(*p)) ++p;
    ++column;
    std::string_view text(start, static_cast<size_t>(p - start));
    if (column == sourceField) *source = text;
    if (column == destinationField) *destination = text;
    while (p < end && blank_byte(*p)) ++p;
  }
  return column == last ? line_kind::link : line_kind::fewerColumns;
}

// Columns between every separator.
line_kind split_separated_columns(const char* begin, const char* end, std::string_view separator,
                                  int sourceField, int destinationField, std::string_view* source,
                                  std::string_view* destination) {
  // Unlike runs of blanks, two separators in a row enclose an empty column: with "," the line
  // "a,,c" gives a link for fields 1 and 3, but fewerColumns for 1 and 2.
  int last = std::max(sourceField, destinationField);
  const char* p = begin;
  for (int column = 1;; ++column) {
    const char* sep = find_separator(p, end, separator);
    const char* stop = sep != nullptr ? sep : end;
    std::string_view text(p, static_cast<size_t>(stop - p));
    if (column == sourceField) *source = text;
    if (column == destinationField) *destination = text;
    // This has to come before the test for a missing separator: the last wanted column may end the
    // line, and with both fields 1 a line "a" is a link from "a" to itself.
    if (column == last) break;
    if (sep == nullptr) return column == 1 ? line_kind::noSeparator : line_kind::fewerColumns;
    p = sep + separator.size();
  }
  return source->empty() || destination->empty() ? line_kind::fewerColumns : line_kind::link;
}

// The comment test comes first, so a comment that contains a separator gives no link. A name may
// be set even when the result is not a link; it has a meaning only with line_kind::link.
line_kind split_rest(std::string_view line, const line_rules& rules, std::string_view* source,
                     std::string_view* destination) {
  const char* begin = line.data();
  const char* end = begin + line.size();
  if (is_comment(line, rules)) return line_kind::comment;
  if (rules.whitespace) {
    while (begin < end && blank_byte(*begin)) ++begin;
    if (begin == end) return line_kind::blank;
    // A field of 0 means not given, and the first two columns are taken.
    return split_blank_columns(begin, end, rules.sourceField > 0 ? rules.sourceField : 1,
                               rules.destinationField > 0 ? rules.destinationField : 2, source,
                               destination);
  }
  if (rules.sourceField > 0) {
    return split_separated_columns(begin, end, rules.separator, rules.sourceField,
                                   rules.destinationField, source, destination);
  }
  if (split_at_separator(begin, end, rules.separator, source, destination)) return line_kind::link;
  // The split failed, so a separator that is there after all means that a name is lacking.
  return find_separator(begin, end, rules.separator) == nullptr ? line_kind::noSeparator
                                                                : line_kind::fewerColumns;
}

}  // namespace

// True for an empty line as well.
bool is_blank(std::string_view line) { return std::all_of(line.begin(), line.end(), blank_byte); }

// With whitespace rules an indented comment counts as one; otherwise the comment mark must match
// from the first byte of the line.
bool is_comment(std::string_view line, const line_rules& rules) {
  if (rules.whitespace) {
    while (!line.empty() && blank_byte(line.front())) line.remove_prefix(1);
  }
  return rules.comment.match(line);
}

line_kind split_line(std::string_view line, const line_rules& rules, std::string_view* source,
                     std::string_view* destination) {
  line_kind kind = split_rest(line, rules, source, destination);
  // Only a line that failed to split is tested for blankness, so one made of blanks can still be a
  // link: with a tab as separator and fields 1 and 2, a space, a tab and a space give two names of
  // one space each.
  if (kind == line_kind::noSeparator || kind == line_kind::fewerColumns) {
    if (is_blank(line)) return line_kind::blank;
  }
  return kind;
}

// The fields are added one by one, so a new count needs its own line here to reach the totals.
load_counts& load_counts::operator+=(const load_counts& other) {
  lines += other.lines;
  links += other.links;
  skipped += other.skipped;
  headers += other.headers;
  blank += other.blank;
  noSeparator += other.noSeparator;
  fewerColumns += other.fewerColumns;
  comments += other.comments;
  selfLoops += other.selfLoops;
  return *this;
}

namespace {

// "N line(s)" and, when not empty, what.
std::string lines(uint64_t n, const char* what) {
  return std::to_string(n) + (n == 1 ? " line" : " lines") + (*what != '\0' ? " " : "") + what;
}

}  // namespace

std::string no_link_warning(const std::string& name, const load_counts& counts,
                            const line_rules& rules) {
  // An empty string means there is nothing to warn about, which includes an input without lines.
  if (counts.links > 0 || counts.lines == 0) return "";
  std::string skipped = "; " + lines(counts.lines, "skipped");
  // No line failed for its separator or columns. When several kinds are present, a header is named
  // before comments, and comments before blank lines.
  if (counts.noSeparator + counts.fewerColumns == 0) {
    if (counts.headers > 0) return name + " holds only a header" + skipped + " (see --header)";
    if (counts.comments > 0) return name + " holds only comments" + skipped + " (see --comment)";
    return name + " holds only blank lines" + skipped;
  }
  std::string separator = "'" + std::string(rules.separator) + "'";
  // The same defaults as in split_rest, so that the message names the columns that were looked at.
  int s = rules.sourceField > 0 ? rules.sourceField : 1;
  int d = rules.destinationField > 0 ? rules.destinationField : 2;
  std::string columns = s == d ? "column " + std::to_string(s)
                               : "columns " + std::to_string(s) + " and " + std::to_string(d);
  const bool fields = rules.sourceField > 0;
  // For example, 5 lines of which 3 lack the separator, 1 lacks a name and 1 is a comment give "5
  // lines skipped: 3 without the separator ',', 1 without a name before it, 1 comment".
  if (counts.noSeparator > 0 && counts.fewerColumns > 0) {
    // Lines skipped for both reasons, each counted, then the others.
    std::string why = "no line of " + name + " gave a link; " + lines(counts.lines, "skipped") +
                      ": " + std::to_string(counts.noSeparator) + " without the separator " +
                      separator + ", " + std::to_string(counts.fewerColumns) +
                      (fields ? " without a name in " + columns : " without a name before it");
    auto add = [&why](uint64_t n, const char* one, const char* more) {
      if (n > 0) why += ", " + std::to_string(n) + (n == 1 ? one : more);
    };
    add(counts.headers, " header", " headers");
    add(counts.comments, " comment", " comments");
    add(counts.blank, " blank", " blank");
    return why + (fields ? " (see --separator and --fields)" : " (see --separator)");
  }
  // From here on just one of the two reasons is present. Splitting by whitespace never yields
  // noSeparator, so those rules go on to the message about columns at the end.
  if (!rules.whitespace && counts.fewerColumns == 0) {
    return "no line of " + name + " has the separator " + separator + skipped +
           " (see --separator)";
  }
  if (!rules.whitespace && !fields) {
    return "no line of " + name + " has a name before the separator " + separator + skipped +
           " (see --separator)";
  }
  return "no line of " + name + " has a name in " + columns + skipped +
         (fields ? " (see --fields)" : " (see --whitespace)");
}
