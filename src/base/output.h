// output: the buffered byte sink that the graph file and the tree report are
// written through. It writes to a file descriptor in large blocks, or appends
// to a string in memory. The first failure is kept, later bytes are dropped,
// and flush() tells whether every byte arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class output {
 public:
  // 1 MiB: a large file goes out in few system calls, with little memory
  // beside the run's own.
  static constexpr size_t kDefaultBuffer = size_t{1} << 20;
  // Smaller buffer sizes are raised to this.
  static constexpr size_t kMinBuffer = 256;

  explicit output(int fd, size_t bufferSize = kDefaultBuffer);
  explicit output(std::string* memory, size_t bufferSize = kDefaultBuffer);
  output(const output&) = delete;
  output& operator=(const output&) = delete;

  // A block at least as large as the buffer is written straight from the
  // caller's memory, after what was buffered before it.
  void put(std::string_view bytes);
  void putNumber(int64_t value);

  // Hands out room for at least n bytes (n at most kMinBuffer);
  // the caller fills it and calls commit with the end of what it wrote.
  char* reserve(size_t n) {
    if (capacity_ - used_ < n) drain();
    return buffer_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }

  // Whether the bytes may be written at places of their own, by several
  // threads at once (writeAt): when the descriptor is a regular file not
  // opened for appending. Writes out what is buffered first, then gives in
  // *offset where the next byte goes and in *size the file's size.
  bool positional(uint64_t* offset, uint64_t* size);
  // Writes size bytes at offset, on any thread, without buffering; returns
  // 0, or the errno of the failure with *written the bytes that arrived.
  int writeAt(const char* p, size_t size, uint64_t offset, size_t* written) const;
  // After the writeAt's: counts their bytes and, with error, keeps it as
  // the first failure; the file is cut to longest when that is less than
  // UINT64_MAX, and the descriptor's offset goes to end.
  void wroteAt(uint64_t bytes, uint64_t end, uint64_t longest, int error);
  // Calls onDrain with the bytes so far and `more` besides.
  void drained(uint64_t more) const {
    if (onDrain) onDrain(taken_ + more);
  }

  // Writes out everything buffered; false when any byte so far was lost.
  bool flush();
  // Flushes; when a byte was lost, returns false with *err set to "cannot
  // write NAME: REASON".
  bool finish(std::string* err);
  // The errno of the first failed write, 0 when none failed.
  int error() const { return error_; }

  // What messages call this output: "output" (standard output) or
  // "'g.graph'".
  std::string name = "output";

  // Called after every block handed on, with the bytes handed on so far.
  std::function<void(uint64_t)> onDrain;

 private:
  void drain();
  void send(const char* p, size_t size);

  int fd_ = -1;
  std::string* memory_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_;
  size_t used_ = 0;
  uint64_t taken_ = 0;
  int error_ = 0;
};
