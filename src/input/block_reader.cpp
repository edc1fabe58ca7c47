/*
 * Fills one buffer from the source until it is full, then hands out the bytes up to its last line
 * feed and carries the partial line after it into the caller's buffer, which is filled next. The
 * two buffers trade places, so only the carried tail is copied. The first block can also settle
 * the size of those after it. An end or a failure is remembered, so that whole lines go out before
 * the failure is reported and later calls repeat the outcome.
 */
#include "input/block_reader.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// Leaves out the terminating NUL, which sizeof would count.
constexpr size_t kByteOrderMarkSize = 3;

size_t whole_pages(size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

line_block::~line_block() {
  if (data_ != nullptr) munmap(data_, mapped_);
}

void line_block::swap(line_block& other) {
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  std::swap(mapped_, other.mapped_);
  std::swap(size_, other.size_);
}

bool line_block::resize(size_t capacity) {
  size_t pages = whole_pages(capacity);
  if (pages != mapped_) {
    void* p = data_ == nullptr
                  ? mmap(nullptr, pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : mremap(data_, mapped_, pages, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    data_ = static_cast<char*>(p);
    mapped_ = pages;
  }
  capacity_ = capacity;
  return true;
}

block_reader::block_reader(const input_source& source, size_t blockBytes, size_t blockLines,
                           const std::function<void(uint64_t)>& onRead)
    : source_(source),
      blockBytes_(blockBytes),
      blockLines_(source.size > 0 ? blockLines : 0),
      onRead_(onRead) {}

// Scales the block by the average line of the first one: 1,000,000 bytes in 10,000 lines with
// blockLines_ at 40,000 give 4,000,000, or a 64th of the source if that is less. The clamp keeps
// the size from shrinking. The data must hold a line feed, since the line count is a divisor.
void block_reader::fitLines(const char* data, size_t size) {
  const size_t lines = static_cast<size_t>(std::count(data, data + size, '\n'));
  if (lines < blockLines_) {
    const size_t fit = std::min(size / lines * blockLines_, source_.size / kFewestBlocks);
    blockBytes_ = std::clamp(fit, blockBytes_, kMaxBlockGrowth * blockBytes_);
  }
  blockLines_ = 0;
}

// An empty buffer rounds to 0, so the fallback gives it one block; from there it grows to 2, 3 and
// 5 blocks.
size_t block_reader::larger() const {
  size_t c = filling_.capacity();
  size_t grown = (c + c / 2 + blockBytes_ - 1) / blockBytes_ * blockBytes_;
  return grown > c ? grown : c + blockBytes_;
}

block_reader::result block_reader::next(line_block* block, std::string* err) {
  if (ended_) {
    if (failure_.empty()) return result::end;
    *err = failure_;
    return result::failed;
  }
  for (;;) {
    if (used_ == filling_.capacity()) {
      if (started_) {
        char* data = filling_.data();
        const void* lf = memrchr(data + scanned_, '\n', used_ - scanned_);
        if (lf != nullptr) {
          const size_t end = static_cast<size_t>(static_cast<const char*>(lf) + 1 - data);
          if (blockLines_ > 0) fitLines(data, end);
          cut(end, block);
          return result::block;
        }
        // The next search starts here, so that a long line is not scanned again at each growth.
        scanned_ = used_;
      }
      if (!filling_.resize(larger())) {
        ended_ = true;
        *err = failure_ = "out of memory";
        return result::failed;
      }
    }
    std::string reason;
    ssize_t n = source_.read(filling_.data() + used_, filling_.capacity() - used_, &reason);
    if (n < 0) {
      ended_ = true;
      failure_ = "cannot read " + source_.name + ": " + reason;
      // The partial line after the last line feed is dropped; the failure waits in failure_ for
      // the next call.
      const void* lf = started_ ? memrchr(filling_.data(), '\n', used_) : nullptr;
      if (lf == nullptr) {
        *err = failure_;
        return result::failed;
      }
      filling_.setSize(static_cast<size_t>(static_cast<const char*>(lf) + 1 - filling_.data()));
      block->swap(filling_);
      return result::block;
    }
    if (n == 0) {
      ended_ = true;
      if (used_ == 0) return result::end;
      filling_.setSize(used_);
      block->swap(filling_);
      return result::block;
    }
    used_ += static_cast<size_t>(n);
    total_ += static_cast<uint64_t>(n);
    if (onRead_) onRead_(total_);
    if (!started_) {
      char* data = filling_.data();
      // One or two bytes that match so far may be a mark split across reads; if the input ends
      // here, they stay as data.
      if (used_ < kByteOrderMarkSize && memcmp(data, kByteOrderMark, used_) == 0) continue;
      started_ = true;
      if (used_ >= kByteOrderMarkSize && memcmp(data, kByteOrderMark, kByteOrderMarkSize) == 0) {
        used_ -= kByteOrderMarkSize;
        memmove(data, data + kByteOrderMarkSize, used_);
      }
    }
  }
}

void block_reader::cut(size_t cut, line_block* block) {
  size_t rest = used_ - cut;
  // Room for the rest and at least one more read; a buffer that grew for a
  // long line shrinks back, so that memory stays bounded by the blocks.
  size_t room = (rest / blockBytes_ + 1) * blockBytes_;
  if (block->capacity() == room || block->resize(room)) {
    memcpy(block->data(), filling_.data() + cut, rest);
  } else {
    ended_ = true;
    failure_ = "out of memory";
    rest = 0;
  }
  filling_.setSize(cut);
  block->swap(filling_);
  // The tail follows the last line feed, so all of it counts as scanned.
  used_ = scanned_ = rest;
}
