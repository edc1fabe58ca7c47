#include "app/message.h"

namespace {

// The length of the well-formed UTF-8 sequence of two bytes or more at
// s[0], 0 when there is none (RFC 3629: no overlong forms, no surrogates,
// nothing past U+10FFFF).
size_t sequence_length(const unsigned char* s, size_t left) {
  auto tail = [&](size_t i) { return i < left && (s[i] & 0xc0) == 0x80; };
  unsigned char c = s[0];
  if (c >= 0xc2 && c <= 0xdf) return tail(1) ? 2 : 0;
  if (c >= 0xe0 && c <= 0xef) {
    if (!tail(1) || !tail(2)) return 0;
    if (c == 0xe0 && s[1] < 0xa0) return 0;   // overlong
    if (c == 0xed && s[1] >= 0xa0) return 0;  // a surrogate
    return 3;
  }
  if (c >= 0xf0 && c <= 0xf4) {
    if (!tail(1) || !tail(2) || !tail(3)) return 0;
    if (c == 0xf0 && s[1] < 0x90) return 0;   // overlong
    if (c == 0xf4 && s[1] >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

void put_byte(unsigned char c, std::string* to) {
  static const char kDigits[] = "0123456789ABCDEF";
  to->append("\\x");
  to->push_back(kDigits[c >> 4]);
  to->push_back(kDigits[c & 15]);
}

}  // namespace

std::string escape_message(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    if (c >= 0x80) {
      size_t length = sequence_length(s + i, n - i);
      // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
      bool control = length == 2 && c == 0xc2 && s[i + 1] < 0xa0;
      if (length == 0 || control) {
        size_t bytes = length == 0 ? 1 : length;
        for (size_t k = 0; k < bytes; ++k) put_byte(s[i + k], &out);
        i += bytes;
      } else {
        out.append(text.data() + i, length);
        i += length;
      }
      continue;
    }
    switch (c) {
      case '\t': out.append("\\t"); break;
      case '\r': out.append("\\r"); break;
      case '\n': out.append("\\n"); break;
      case '\\': out.append("\\\\"); break;
      default:
        if (c < 0x20 || c == 0x7f) {
          put_byte(c, &out);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  return out;
}
