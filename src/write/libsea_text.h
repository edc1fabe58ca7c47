// libsea_text: the pieces of the visualiser's text format that the graph
// file and the tree report share: numbers, list-line ends and quoted names,
// appended at a pointer into room the caller reserved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline char* append(char* p, std::string_view text) {
  memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Writes a node number or link position, never negative, in decimal (at
// most 10 digits), two digits at a time from a table. Whether this beats
// std::to_chars is not settled: the figures for and against are in
// doc/performance.md, "Figures behind the constants".
char* append(char* p, int32_t value);

// The decimal text of a number that goes up by one at a time, as the
// place of every line of a list does: a step costs less than writing the
// number afresh. Numbers below 10^15.
class decimal_counter {
 public:
  explicit decimal_counter(uint64_t value) {
    char reversed[kRoom];
    do {
      reversed[size_++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    for (size_t i = 0; i < size_; ++i) digits_[i] = reversed[size_ - 1 - i];
  }
  void next() {
    for (size_t i = size_; i-- > 0;) {
      if (digits_[i] != '9') {
        ++digits_[i];
        return;
      }
      digits_[i] = '0';
    }
    // 99...9 became 100...0.
    digits_[0] = '1';
    digits_[size_++] = '0';
  }
  // Writes the number at p, where kRoom bytes are free, and returns its end.
  char* append(char* p) const {
    memcpy(p, digits_, kRoom);
    return p + size_;
  }
  static constexpr size_t kRoom = 16;

 private:
  char digits_[kRoom] = {};
  size_t size_ = 0;
};

// Ends a list line: a comma on every line but the last.
inline char* end_item(char* p, size_t i, size_t count) {
  if (i + 1 < count) *p++ = ',';
  *p++ = '\n';
  return p;
}

// Whether name holds a byte 0x00, 0x01 or 0x02, which put_quoted writes as
// '?'.
bool needs_replacing(std::string_view name);

// Writes name between the quotes of a string value into out (an output or a
// chunk_buffer: reserve, then commit). Returns true when it held a byte
// 0x00, 0x01 or 0x02, which the reader cannot take in any form and which is
// written as '?'.
template <class Sink>
bool put_quoted(Sink& out, std::string_view name) {
  // A piece of the name at a time, for which twice its length is room
  // enough: no byte is written as more than two.
  constexpr size_t kChunk = 64;
  bool replaced = false;
  for (size_t at = 0; at < name.size(); at += kChunk) {
    std::string_view piece = name.substr(at, kChunk);
    char* p = out.reserve(2 * kChunk);
    for (char c : piece) {
      switch (c) {
        case '\\': p = append(p, "\\\\"); break;
        case '"': p = append(p, "\\\""); break;
        case '\r': p = append(p, "\\r"); break;
        case '\t': p = append(p, "\\t"); break;
        case '\f': p = append(p, "\\f"); break;
        case '\b': p = append(p, "\\b"); break;
        case '\0':
        case '\1':
        case '\2':
          *p++ = '?';
          replaced = true;
          break;
        default: *p++ = c;
      }
    }
    out.commit(p);
  }
  return replaced;
}
