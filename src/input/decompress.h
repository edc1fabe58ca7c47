// decompress: an input read as its bytes say: gzip, zstd, xz or bzip2 data,
// recognised by the magic at its start, is decompressed while it is read;
// anything else is read as it is.
#pragma once

#include <string>

#include "input/input_source.h"
#include "input/stream_decoder.h"

// Replaces source->read with a reader that recognises the format from the
// first bytes (at most kLongestMagic) and hands them on: for compressed data
// it gives the decompressed bytes, otherwise the bytes as they are. The
// first bytes are read by the first read or, when source has a size (a
// regular file), at once; compressed data then sets source->size to 0
// (unknown). Compressed data is decoded on a thread of its own, started by
// the first read, at most a few 1 MiB blocks ahead of the reader; its
// decoder is released when the data ends, and the thread is stopped when
// the last copy of the reader goes, a raw read that waits cut short by
// source->stop. source->decodes tells when it runs. Reads fail with the raw
// reader's reasons or the decoder's, such as "gzip data: unexpected end of
// compressed data". Returns false with *err set to "cannot read NAME:
// REASON" when the first bytes were read at once and could not be.
bool decompress_input(input_source* source, std::string* err,
                      const decoder_limits& limits = decoder_limits());
