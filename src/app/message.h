// message: a message as standard error shows it, naming every byte that a
// terminal would act on or could not show, and every character that would
// hide or reorder the text around it.
#pragma once

#include <string>
#include <string_view>

// text with tab, carriage return and line feed as \t, \r and \n, other
// control characters (C0, DEL and the C1 controls U+0080 to U+009F) and
// bytes that are not UTF-8 as \xHH (one per byte, upper-case hex digits),
// the characters that hide or reorder text (hides_or_reorders in
// base/utf8.h, such as U+202E) as \uHHHH, as the page shows them, and a
// backslash as \\; everything else as it is.
std::string escape_message(std::string_view text);
