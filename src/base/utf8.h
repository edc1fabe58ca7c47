// utf8: the UTF-8 rules that messages and the page share: which bytes form
// a well-formed sequence, its code point, and which characters hide or
// reorder text and are shown as \uHHHH by both.
#pragma once

#include <cstddef>

// The length of the well-formed UTF-8 sequence at the start of s (1 to 4),
// or minus the length of its longest well-formed prefix (at least 1) when
// it is not one: that prefix is one replacement character in a browser.
// RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF. left is
// at least 1.
inline int utf8_sequence_length(const unsigned char* s, size_t left) {
  unsigned c = s[0];
  if (c < 0x80) return 1;
  int length;
  unsigned low = 0x80, high = 0xbf;  // the range of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    if (c == 0xe0) low = 0xa0;   // else overlong
    if (c == 0xed) high = 0x9f;  // else a surrogate
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    if (c == 0xf0) low = 0x90;   // else overlong
    if (c == 0xf4) high = 0x8f;  // else past U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<size_t>(i) >= left) return -i;
    unsigned b = s[i];
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf)) return -i;
  }
  return length;
}

// The code point of the well-formed sequence of length bytes at s.
inline unsigned utf8_code_point(const unsigned char* s, int length) {
  switch (length) {
    case 1: return s[0];
    case 2: return (s[0] & 0x1fu) << 6 | (s[1] & 0x3fu);
    case 3: return (s[0] & 0x0fu) << 12 | (s[1] & 0x3fu) << 6 | (s[2] & 0x3fu);
    default:
      return (s[0] & 0x07u) << 18 | (s[1] & 0x3fu) << 12 | (s[2] & 0x3fu) << 6 | (s[3] & 0x3fu);
  }
}

// True for the characters that are invisible or change the direction or
// the lines of the text around them, so that a name holding one can look
// like another: the Arabic letter mark U+061C, the zero-width characters and
// direction marks U+200B-U+200F, the line and paragraph separators
// U+2028-U+2029 (the latter also ends every embedding and override), the
// embeddings and overrides U+202A-U+202E, the word joiner U+2060, the
// isolates U+2066-U+2069 and the byte-order mark (zero-width no-break
// space) U+FEFF.
inline bool hides_or_reorders(unsigned c) {
  return c == 0x061c || (c >= 0x200b && c <= 0x200f) || (c >= 0x2028 && c <= 0x202e) ||
         c == 0x2060 || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}
