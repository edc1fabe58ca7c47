// input_list: the inputs of a run in order, each opened only at its turn, so
// that however many FILEs a run reads it holds the descriptor, decoder and
// buffers of one input at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "input/input_source.h"

// Opens one input into *source; false with *err set to the whole message
// ("cannot read 'PATH': REASON").
using input_opener = std::function<bool(input_source* source, std::string* err)>;

class input_list {
 public:
  input_list() = default;
  // Inputs open already, such as the in-memory ones of the tests; each is
  // handed over at its turn, once.
  input_list(std::vector<input_source> sources);
  input_list(std::initializer_list<input_source> sources);

  // The FILEs of a command line ("-" is standard input), opened by
  // open_input at their turn. Their sizes are looked up at once (by path,
  // no descriptor kept) for the progress line.
  static input_list files(const std::vector<std::string>& paths);

  // Adds an input named name (as messages quote it) of size bytes (0 when
  // unknown), opened by open.
  void add(std::string name, uint64_t size, input_opener open);

  size_t size() const { return entries_.size(); }
  const std::string& name(size_t i) const { return entries_[i].name; }
  // The bytes of all the inputs when each one's size is known, else 0.
  uint64_t totalSize() const;
  // Opens input i (see input_opener).
  bool open(size_t i, input_source* source, std::string* err) const {
    return entries_[i].open(source, err);
  }

 private:
  struct entry {
    std::string name;
    uint64_t size;
    input_opener open;
  };
  std::vector<entry> entries_;
};
