// Compressed fixtures made in memory by the libraries, for the tests and the
// fuzz target: whole streams of each format, one per call.
#pragma once

#include <cstdint>
#include <string>

#include "input/stream_decoder.h"

// One whole stream of text in format (not none), with its checksum, at a
// low level (small, quick to make); throws std::runtime_error when the
// library fails.
std::string compress(compression format, const std::string& text);

// One zstd frame of text whose header asks for a window of 2^windowLog
// bytes (the size of text left unknown, so the window stays as asked).
std::string zstd_with_window(const std::string& text, int windowLog);

// One xz stream of text whose dictionary has the given size.
std::string xz_with_dictionary(const std::string& text, uint32_t dictionary);

// A zstd skippable frame: the magic 0x184D2A50 + kind (kind 0 to 15), the
// size of payload, then payload, as pzstd writes one before its frames.
std::string zstd_skippable(int kind, const std::string& payload);
