/*
 * Gathers small pieces in a fixed buffer and passes them on through send, where buffered bytes and
 * large blocks alike are counted and written. Parallel writers go round the buffer: positional
 * empties it and gives the starting offset, writeAt changes no member, and wroteAt afterwards
 * settles the count, the error and the file offset. An error is never reset, so flush and finish
 * still report it however late they are called.
 */
#include "base/output.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

output::output(int fd, size_t bufferSize) : fd_(fd), capacity_(std::max(bufferSize, kMinBuffer)) {
  buffer_.reset(new char[capacity_]);
}

output::output(std::string* memory, size_t bufferSize)
    : memory_(memory), capacity_(std::max(bufferSize, kMinBuffer)) {
  buffer_.reset(new char[capacity_]);
}

void output::put(std::string_view bytes) {
  if (bytes.size() >= capacity_) {
    if (used_ > 0) drain();
    send(bytes.data(), bytes.size());
    return;
  }
  while (!bytes.empty()) {
    if (used_ == capacity_) drain();
    // With 256 bytes of room and 250 used, a 10-byte piece is split: 6 bytes fill the buffer, then
    // 4 follow the drain.
    size_t n = std::min(bytes.size(), capacity_ - used_);
    memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

void output::putNumber(int64_t value) {
  // The longest value, -9223372036854775808, has exactly 20 characters, and to_chars adds no
  // terminator.
  char* p = reserve(20);
  commit(std::to_chars(p, p + 20, value).ptr);
}

void output::drain() {
  send(buffer_.get(), used_);
  used_ = 0;
}

void output::send(const char* p, size_t size) {
  // Dropped bytes are counted too, so onDrain's figure keeps growing after a failure.
  taken_ += size;
  if (error_ == 0 && memory_ != nullptr) {
    memory_->append(p, size);
  } else if (error_ == 0) {
    size_t left = size;
    while (left > 0) {
      ssize_t n = ::write(fd_, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write of zero bytes sets no errno; EIO stands in, since 0 would mean no failure.
        error_ = n < 0 ? errno : EIO;
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  if (onDrain) onDrain(taken_);
}

bool output::positional(uint64_t* offset, uint64_t* size) {
  struct stat st;
  // The flush must come before lseek, or the offset would leave out the bytes still buffered.
  if (memory_ != nullptr || !flush() || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  int flags = fcntl(fd_, F_GETFL);
  off_t at = lseek(fd_, 0, SEEK_CUR);
  if (flags < 0 || (flags & O_APPEND) != 0 || at < 0) return false;
  *offset = static_cast<uint64_t>(at);
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

int output::writeAt(const char* p, size_t size, uint64_t offset, size_t* written) const {
  *written = 0;
  while (*written < size) {
    ssize_t n = ::pwrite(fd_, p + *written, size - *written, static_cast<off_t>(offset + *written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    *written += static_cast<size_t>(n);
  }
  return 0;
}

void output::wroteAt(uint64_t bytes, uint64_t end, uint64_t longest, int error) {
  taken_ += bytes;
  if (error_ == 0) error_ = error;
  if (longest != UINT64_MAX && ftruncate(fd_, static_cast<off_t>(longest)) != 0 && error_ == 0) {
    error_ = errno;
  }
  if (lseek(fd_, static_cast<off_t>(end), SEEK_SET) < 0 && error_ == 0) error_ = errno;
}

bool output::flush() {
  drain();
  return error_ == 0;
}

bool output::finish(std::string* err) {
  if (flush()) return true;
  *err = "cannot write " + name + ": " + strerror(error_);
  return false;
}
