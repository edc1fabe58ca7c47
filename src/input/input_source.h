// input_source: one input of a run: how to read its bytes, the name that
// messages give it, and its size for the progress line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

// Reads like read(2): the bytes placed in buffer, 0 at the end of the input,
// or -1 with *reason set to why ("Input/output error"). Interrupted system
// calls are retried inside, never reported.
using read_function = std::function<ssize_t(char* buffer, size_t size, std::string* reason)>;

struct input_source {
  std::string name;  // as messages quote it: "'links.csv'" or "standard input"
  read_function read;
  uint64_t size = 0;  // bytes of a regular file, 0 when unknown
  // True once the first read found compressed data, whose bytes then come
  // from a decoding thread of the input's own; unset: never.
  std::function<bool()> decodes;
  // Makes the read that waits for bytes (on a pipe or a terminal), and
  // every read after it, fail at once; callable from any thread, so that a
  // run that failed need not wait for a writer that keeps its pipe open.
  // Unset when no read can wait.
  std::function<void()> stop;
};
