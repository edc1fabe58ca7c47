// open_input: a FILE of the command line as an input of the run, its
// compressed data recognised and decoded.
#pragma once

#include <string>

#include "input/input_source.h"

// Opens path for reading; "-" is standard input. Compressed data is
// recognised by its first bytes and decompressed (decompress.h). Returns
// false with *err set to "cannot read 'PATH': REASON".
bool open_input(const std::string& path, input_source* source, std::string* err);
