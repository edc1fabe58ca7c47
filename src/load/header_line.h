// header_line: the header of an input read ahead of its loading, for the
// column names of --link-attr: the bytes read to find it are handed to the
// loader again, so that any input, a pipe or compressed data too, is read
// once.
#pragma once

#include <cstdint>
#include <string>

#include "input/input_source.h"
#include "load/line_rules.h"

// Reads *in up to the end of its first line that is neither blank nor a
// comment by rules (a UTF-8 byte-order mark before it and its line end
// dropped) into *line, and its line number, from 1, into *number; *line
// is empty and *number 0 when there is none. in->read then gives every
// byte of the input from the start again. Returns false with *err set to
// "cannot read NAME: REASON".
bool read_header_line(input_source* in, const line_rules& rules, std::string* line,
                      uint64_t* number, std::string* err);
