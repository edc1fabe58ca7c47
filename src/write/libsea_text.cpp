/*
 * Writes a number backwards from its end after counting its digits, and tests names for the bytes
 * that put_quoted turns into '?'.
 */
#include "write/libsea_text.h"

#include <algorithm>

char* append(char* p, int32_t value) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  uint32_t v = static_cast<uint32_t>(value);
  int digits = 1;
  // The digit count is tested first: at 10 digits bound has overflowed and must not be compared.
  for (uint32_t bound = 10; digits < 10 && v >= bound; bound *= 10) ++digits;
  char* end = p + digits;
  char* q = end;
  // 12345 is written as 45, then 23, then the single 1.
  while (v >= 100) {
    q -= 2;
    memcpy(q, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    memcpy(q - 2, kPairs + 2 * v, 2);
  } else {
    q[-1] = static_cast<char>('0' + v);
  }
  return end;
}

bool needs_replacing(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c >= '\0' && c <= '\2'; });
}
