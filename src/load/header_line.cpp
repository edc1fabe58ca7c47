/*
 * Reads an input in steps until its first line with content is complete, then replaces the input's
 * read function by one that replays the bytes taken and carries on with the old function. The
 * replay object is shared between the search and the new function, so nothing is read twice from
 * the source.
 */
#include "load/header_line.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t kReadBytes = 64 * 1024;

// The input's bytes from the start: first those read ahead, then the rest.
struct replay {
  std::string ahead;
  size_t at = 0;
  read_function rest;

  ssize_t read(char* buffer, size_t size, std::string* reason) {
    if (at == ahead.size()) return rest(buffer, size, reason);
    size_t n = std::min(size, ahead.size() - at);
    memcpy(buffer, ahead.data() + at, n);
    at += n;
    // The swap frees the buffer, which clear() need not do; with at back at 0 the test above holds
    // from now on and reads go to rest.
    if (at == ahead.size()) std::string().swap(ahead), at = 0;
    return static_cast<ssize_t>(n);
  }
};

}  // namespace

bool read_header_line(input_source* in, const line_rules& rules, std::string* line,
                      uint64_t* number, std::string* err) {
  auto bytes = std::make_shared<replay>();
  // Taken before in->read is replaced below, or the replay would end up calling itself.
  bytes->rest = in->read;
  std::string& ahead = bytes->ahead;
  line->clear();
  *number = 0;
  size_t start = 0;
  uint64_t lines = 0;
  bool ended = false;
  for (;;) {
    size_t lf = ahead.find('\n', start);
    if (lf == std::string::npos && !ended) {
      size_t had = ahead.size();
      ahead.resize(had + kReadBytes);
      std::string reason;
      ssize_t n = bytes->rest(&ahead[had], kReadBytes, &reason);
      if (n < 0) {
        *err = "cannot read " + in->name + ": " + reason;
        return false;
      }
      ahead.resize(had + static_cast<size_t>(n));
      ended = n == 0;
      continue;
    }
    // Nothing follows the last line feed, so there is no further line to count.
    if (start == ahead.size()) break;
    size_t stop = lf == std::string::npos ? ahead.size() : lf;
    std::string_view text(ahead.data() + start, stop - start);
    if (start == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (!text.empty() && text.back() == '\r' && lf != std::string::npos) text.remove_suffix(1);
    ++lines;
    std::string_view source, destination;
    if (split_line(text, rules, &source, &destination) != line_kind::comment && !is_blank(text)) {
      *line = std::string(text);
      *number = lines;
      break;
    }
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  // The captured pointer keeps the bytes alive after this function returns, and copies of the
  // lambda share one position.
  in->read = [bytes](char* buffer, size_t size, std::string* reason) {
    return bytes->read(buffer, size, reason);
  };
  return true;
}
