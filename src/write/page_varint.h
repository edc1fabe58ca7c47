// The numbers of the page's data: varints of seven bits a byte, the low
// bits first and the high bit set on every byte but the last, and their
// zigzag form for numbers that may be negative (0, -1, 1, -2 ... as 0, 1,
// 2, 3 ...). The page's scripts read them back (src/page/data_reader.js).
#pragma once

#include <cstdint>
#include <string>

inline void put_varint(std::string* to, uint64_t v) {
  while (v >= 0x80) {
    to->push_back(static_cast<char>((v & 0x7f) | 0x80));
    v >>= 7;
  }
  to->push_back(static_cast<char>(v));
}

inline uint64_t zigzag(int64_t v) {
  return v >= 0 ? static_cast<uint64_t>(v) * 2 : static_cast<uint64_t>(-(v + 1)) * 2 + 1;
}

inline void put_signed(std::string* to, int64_t v) { put_varint(to, zigzag(v)); }
