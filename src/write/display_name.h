// display_name: a name or a value as the page shows it, in the page's data
// (write/page.h) and its attributes (write/page_attributes.h).
#pragma once

#include <string>
#include <string_view>

// Appends name as the page shows it, valid UTF-8 without control characters
// or characters that hide or reorder text: every maximal invalid UTF-8
// sequence becomes U+FFFD (as a browser's decoder does), tab and carriage
// return become \t and \r, other C0 controls and DEL \xHH, C1 controls
// \u00HH, and the characters that hide or reorder text (hides_or_reorders
// in base/utf8.h: U+061C, U+200B-U+200F, U+2028-U+202E, U+2060,
// U+2066-U+2069, U+FEFF) \uHHHH, as messages show them; everything else is
// kept.
void append_display_name(std::string_view name, std::string* to);
