#include "input/decompress.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Decoded bytes are handed over in blocks of 1 MiB, so that the reader and
// the decoding thread meet once a block, with at most kBlocks of them in
// memory, so that memory does not grow with the compression ratio;
// compressed bytes are read 256 KiB at a time, the size of a plain input's
// blocks (tuning::blockBytes).
constexpr size_t kBlock = size_t{1} << 20;
constexpr size_t kBlocks = 4;
constexpr size_t kReadSize = size_t{1} << 18;

// A buffer in a mapping of its own, so that it goes back to the system when
// freed: from the malloc arenas of decoding threads, one after another,
// freed buffers were not given back.
struct unmap {
  size_t size = 0;
  void operator()(unsigned char* p) const { munmap(p, size); }
};
using mapped_buffer = std::unique_ptr<unsigned char[], unmap>;

mapped_buffer map_buffer(size_t size) {
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return mapped_buffer(static_cast<unsigned char*>(p), unmap{size});
}

// The first bytes, read to recognise the format, and what the raw reader
// said after them.
struct first_bytes {
  std::string bytes;
  bool end = false;  // the raw reader returned 0 already
};

// The decoding thread and the blocks it hands to the reader. Only the
// thread calls raw once it runs; the reader side (read) runs on one thread.
// stopRaw, when set, makes a raw read that waits fail at once.
class decoding {
 public:
  decoding(read_function raw, std::function<void()> stopRaw, first_bytes first,
           std::unique_ptr<stream_decoder> decoder, const char* format)
      : raw_(std::move(raw)),
        stopRaw_(std::move(stopRaw)),
        first_(std::move(first)),
        decoder_(std::move(decoder)),
        format_(format) {}
  ~decoding();
  decoding(const decoding&) = delete;
  decoding& operator=(const decoding&) = delete;

  ssize_t read(char* buffer, size_t size, std::string* reason);

 private:
  struct block {
    mapped_buffer bytes;
    size_t size = 0;
  };

  void run();
  bool decodeAll(std::string* reason);
  // A block to fill; false when the reader has gone.
  bool takeFree(block* b);
  void hand(block* b);

  read_function raw_;
  std::function<void()> stopRaw_;
  first_bytes first_;
  std::unique_ptr<stream_decoder> decoder_;
  const char* format_;

  std::mutex mutex_;
  std::condition_variable decoded_;  // a block is ready, or the thread ended
  std::condition_variable freed_;    // a block came back, or the reader stops
  std::deque<block> ready_;
  std::vector<mapped_buffer> free_;
  size_t allocated_ = 0;
  bool finished_ = false;
  bool stopping_ = false;
  std::string failure_;  // why the thread ended, when it failed

  // The reader's side.
  std::thread thread_;
  bool started_ = false;
  block current_;
  size_t taken_ = 0;
};

decoding::~decoding() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_all();
  if (!thread_.joinable()) return;
  // The thread may wait in a raw read for bytes that a writer holding the
  // pipe open never sends; a run that stops early must not wait for them.
  if (stopRaw_) stopRaw_();
  thread_.join();
}

ssize_t decoding::read(char* buffer, size_t size, std::string* reason) {
  if (!started_) {
    try {
      thread_ = std::thread(&decoding::run, this);
    } catch (const std::system_error& e) {
      *reason = "cannot start the decoding thread: " + e.code().message();
      return -1;
    }
    started_ = true;
  }
  if (taken_ == current_.size) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_.bytes) {
      free_.push_back(std::move(current_.bytes));
      freed_.notify_one();
    }
    current_.size = taken_ = 0;
    decoded_.wait(lock, [this] { return !ready_.empty() || finished_; });
    if (ready_.empty()) {
      if (failure_.empty()) return 0;
      *reason = failure_;
      return -1;
    }
    current_ = std::move(ready_.front());
    ready_.pop_front();
  }
  size_t n = std::min(size, current_.size - taken_);
  memcpy(buffer, current_.bytes.get() + taken_, n);
  taken_ += n;
  return static_cast<ssize_t>(n);
}

void decoding::run() {
  std::string reason;
  bool ok;
  try {
    ok = decodeAll(&reason);
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    ok = false;
  }
  // The decoder's window and state go as soon as the data ends; the blocks
  // decoded stay for the reader.
  decoder_.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    if (!ok) failure_ = reason;
  }
  decoded_.notify_one();
}

bool decoding::takeFree(block* b) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (free_.empty() && allocated_ < kBlocks) {
    ++allocated_;
    free_.push_back(map_buffer(kBlock));
  }
  freed_.wait(lock, [this] { return !free_.empty() || stopping_; });
  if (stopping_) return false;
  b->bytes = std::move(free_.back());
  free_.pop_back();
  b->size = 0;
  return true;
}

void decoding::hand(block* b) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (b->size > 0) {
      ready_.push_back(std::move(*b));
    } else {
      free_.push_back(std::move(b->bytes));
    }
  }
  b->bytes.reset();
  b->size = 0;
  decoded_.notify_one();
}

bool decoding::decodeAll(std::string* reason) {
  mapped_buffer input = map_buffer(kReadSize);
  decode_buffers b;
  b.in = reinterpret_cast<const unsigned char*>(first_.bytes.data());
  b.inLeft = first_.bytes.size();
  b.last = first_.end;
  block out;
  for (;;) {
    if (!out.bytes) {
      if (!takeFree(&out)) return true;  // nobody reads any more
      b.out = out.bytes.get();
      b.outLeft = kBlock;
    }
    if (b.inLeft == 0 && !b.last) {
      ssize_t n = raw_(reinterpret_cast<char*>(input.get()), kReadSize, reason);
      if (n < 0) {
        hand(&out);
        return false;
      }
      b.in = input.get();
      b.inLeft = static_cast<size_t>(n);
      b.last = n == 0;
    }
    int result = decoder_->decode(&b, reason);
    out.size = kBlock - b.outLeft;
    if (result < 0) *reason = std::string(format_) + " data: " + *reason;
    if (result <= 0 || b.outLeft == 0) hand(&out);
    if (result <= 0) return result == 0;
  }
}

// Recognises the format at the first read (or before, for a file with a
// size) and then reads through the decoding thread or straight from raw.
class recognising_reader {
 public:
  recognising_reader(read_function raw, std::function<void()> stopRaw, const decoder_limits& limits)
      : raw_(std::move(raw)), stopRaw_(std::move(stopRaw)), limits_(limits) {}

  // Reads the first bytes and chooses the way to read on. Returns false
  // with *reason set when they cannot be read (the bytes read so far are
  // kept for the next try) or no decoder can be set up.
  bool readFirstBytes(std::string* reason);
  bool compressed() const { return decoding_ != nullptr; }
  ssize_t read(char* buffer, size_t size, std::string* reason);

 private:
  read_function raw_;
  std::function<void()> stopRaw_;
  decoder_limits limits_;
  bool recognised_ = false;
  first_bytes first_;
  size_t given_ = 0;  // of the first bytes, when read as they are
  std::unique_ptr<decoding> decoding_;
};

bool recognising_reader::readFirstBytes(std::string* reason) {
  char bytes[kLongestMagic];
  while (first_.bytes.size() < kLongestMagic && !first_.end) {
    ssize_t n = raw_(bytes, kLongestMagic - first_.bytes.size(), reason);
    if (n < 0) return false;
    first_.end = n == 0;
    first_.bytes.append(bytes, static_cast<size_t>(n));
  }
  compression format =
      recognise(reinterpret_cast<const unsigned char*>(first_.bytes.data()), first_.bytes.size());
  if (format != compression::none) {
    std::unique_ptr<stream_decoder> decoder = make_decoder(format, limits_, reason);
    if (!decoder) {
      *reason = std::string(compression_name(format)) + " data: " + *reason;
      return false;
    }
    decoding_ = std::make_unique<decoding>(std::move(raw_), std::move(stopRaw_), std::move(first_),
                                           std::move(decoder), compression_name(format));
  }
  recognised_ = true;
  return true;
}

ssize_t recognising_reader::read(char* buffer, size_t size, std::string* reason) {
  if (!recognised_ && !readFirstBytes(reason)) return -1;
  if (decoding_) return decoding_->read(buffer, size, reason);
  if (given_ < first_.bytes.size()) {
    size_t n = std::min(size, first_.bytes.size() - given_);
    memcpy(buffer, first_.bytes.data() + given_, n);
    given_ += n;
    return static_cast<ssize_t>(n);
  }
  return first_.end ? 0 : raw_(buffer, size, reason);
}

}  // namespace

bool decompress_input(input_source* source, std::string* err, const decoder_limits& limits) {
  auto reader = std::make_shared<recognising_reader>(std::move(source->read), source->stop, limits);
  source->read = [reader](char* buffer, size_t size, std::string* reason) {
    return reader->read(buffer, size, reason);
  };
  source->decodes = [reader] { return reader->compressed(); };
  // Only a regular file has a size, and reading it cannot block; the
  // progress line counts decompressed bytes, so a compressed file's size
  // must not be its total.
  if (source->size == 0) return true;
  std::string reason;
  if (!reader->readFirstBytes(&reason)) {
    *err = "cannot read " + source->name + ": " + reason;
    return false;
  }
  if (reader->compressed()) source->size = 0;
  return true;
}
