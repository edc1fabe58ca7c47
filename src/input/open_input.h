// open_input: a FILE of the command line as an input of the run, its
// compressed data recognised and decoded.
#pragma once

#include <string>

#include "input/input_source.h"

// The name messages give path: "standard input" for "-", else 'PATH'.
std::string input_name(const std::string& path);

// Opens path for reading; "-" is standard input. Compressed data is
// recognised by its first bytes and decompressed (decompress.h). Returns
// false with *err set to "cannot read 'PATH': REASON".
bool open_input(const std::string& path, input_source* source, std::string* err);

// Reads the open descriptor fd as the input named name, as open_input reads
// a path; fd is closed with the source when owned, and also on failure.
bool open_descriptor(int fd, bool owned, const std::string& name, input_source* source,
                     std::string* err);
