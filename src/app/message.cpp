/*
 * Walks the text once from left to right: bytes below 0x80 are settled by a switch, and anything
 * higher is measured as UTF-8 first, so that a valid sequence is judged as one character and a
 * broken one byte by byte. Two helpers append the hex forms to the result.
 */
#include "app/message.h"

#include "base/utf8.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

void put_byte(unsigned char c, std::string* to) {
  to->append("\\x");
  to->push_back(kDigits[c >> 4]);
  to->push_back(kDigits[c & 15]);
}

void put_character(unsigned code, std::string* to) {
  to->append("\\u");
  // U+202E gives the digits 2, 0, 2 and E at shifts 12, 8, 4 and 0; code must fit in 16 bits.
  for (int shift = 12; shift >= 0; shift -= 4) to->push_back(kDigits[(code >> shift) & 15]);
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
      int length = utf8_sequence_length(s + i, n - i);
      // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
      bool control = length == 2 && c == 0xc2 && s[i + 1] < 0xa0;
      if (length < 0 || control) {
        // A byte that begins no character is named alone, and so is each
        // of the continuation bytes after it.
        size_t bytes = length < 0 ? 1 : 2;
        for (size_t k = 0; k < bytes; ++k) put_byte(s[i + k], &out);
        i += bytes;
      } else if (unsigned code = utf8_code_point(s + i, length); hides_or_reorders(code)) {
        put_character(code, &out);
        i += static_cast<size_t>(length);
      } else {
        out.append(text.data() + i, static_cast<size_t>(length));
        i += static_cast<size_t>(length);
      }
      continue;
    }
    // The backslash is doubled so that a typed \n, shown as \\n, differs from a line feed, shown
    // as \n.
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
