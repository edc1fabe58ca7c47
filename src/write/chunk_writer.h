// chunk_writer: a long list of output lines formatted in chunks on several
// threads and written in order, the next chunks being formatted while one
// is written: by one thread, or into a regular file by all of them, each
// chunk at its own offset.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

class output;

// The formatted bytes of one chunk, filled as an output is: reserve room,
// write into it, commit the end.
class chunk_buffer {
 public:
  char* reserve(size_t n) {
    if (capacity_ - used_ < n) grow(n);
    return data_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - data_.get()); }
  std::string_view bytes() const { return {data_.get(), used_}; }
  void clear() { used_ = 0; }

 private:
  void grow(size_t n);

  std::unique_ptr<char[]> data_;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

// Puts into out the lines of items 0 .. count - 1, chunk by chunk in order:
// format(begin, end, buffer) appends the lines of items begin .. end - 1 to
// the (empty) buffer, and may run on any thread, for several chunks at
// once. Chunks hold chunkItems items (at least 1); up to threads threads
// format them, the calling thread among them. When out is a regular file
// (output::positional), each of them writes chunks at their offsets, and
// the descriptor's offset ends after the last; otherwise the calling thread
// does every write. Once out has failed, the remaining chunks are not
// formatted, and the file is no longer than writing in order would have
// left it. An exception thrown by format is rethrown here.
void write_chunks(
    output& out, int threads, size_t count, size_t chunkItems,
    const std::function<void(size_t begin, size_t end, chunk_buffer& buffer)>& format);
