/*
 * Copies a name in runs: printable ASCII in one append, then one control character, invalid
 * sequence or multi-byte character at a time, until the input is used up.
 */
#include "write/display_name.h"

#include "base/utf8.h"

namespace {

// Takes hex digits from the top down: 0x1B with two digits shifts by 4, then 0, giving 1B. Higher
// bits beyond digits are dropped.
void put_escape(std::string* to, const char* prefix, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  to->append(prefix);
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    to->push_back(kHex[(value >> shift) & 0xf]);
}

}  // namespace

void append_display_name(std::string_view name, std::string* to) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(name.data());
  size_t n = name.size();
  for (size_t i = 0; i < n;) {
    // printable ASCII, nearly every name, goes in one piece
    size_t plain = i;
    while (plain < n && s[plain] >= 0x20 && s[plain] < 0x7f) ++plain;
    to->append(name.data() + i, plain - i);
    if ((i = plain) == n) break;
    unsigned c = s[i];
    int length = utf8_sequence_length(s + i, n - i);
    if (length < 0) {
      to->append("\xEF\xBF\xBD");
      i += static_cast<size_t>(-length);
    } else if (c == '\t') {
      to->append("\\t");
      ++i;
    } else if (c == '\r') {
      to->append("\\r");
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      put_escape(to, "\\x", c, 2);
      ++i;
    } else if (c == 0xc2 && s[i + 1] < 0xa0) {
      put_escape(to, "\\u00", s[i + 1], 2);
      i += 2;
    } else if (unsigned code = utf8_code_point(s + i, length); hides_or_reorders(code)) {
      put_escape(to, "\\u", code, 4);
      i += static_cast<size_t>(length);
    } else {
      to->append(name.data() + i, static_cast<size_t>(length));
      i += static_cast<size_t>(length);
    }
  }
}
