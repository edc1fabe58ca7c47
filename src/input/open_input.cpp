#include "input/open_input.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "input/decompress.h"

namespace {

// The descriptor of one input, closed when the last copy of its reader
// goes; with a wake descriptor, which stop() makes readable for good, for
// a descriptor whose reads can wait (a pipe, a terminal, a socket).
struct open_file {
  open_file(int descriptor, bool own, int wakeDescriptor)
      : fd(descriptor), owned(own), wake(wakeDescriptor) {}
  ~open_file() {
    if (owned) close(fd);
    if (wake >= 0) close(wake);
  }
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;

  ssize_t read(char* buffer, size_t size, std::string* reason);
  void stop() {
    uint64_t one = 1;
    // Cannot fail short of overflowing the counter, which one write never does.
    ssize_t written = write(wake, &one, sizeof one);
    (void)written;
  }

  int fd;
  bool owned;
  int wake;
};

ssize_t open_file::read(char* buffer, size_t size, std::string* reason) {
  for (;;) {
    if (wake >= 0) {
      // Waits for bytes or for stop(); the read below then does not wait
      // (unless another process drained the pipe in between).
      pollfd ends[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
      if (poll(ends, 2, -1) < 0) {
        if (errno == EINTR) continue;
        *reason = strerror(errno);
        return -1;
      }
      if (ends[1].revents != 0) {
        *reason = "reading was stopped";
        return -1;
      }
    }
    ssize_t n = ::read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    *reason = strerror(errno);
    return -1;
  }
}

}  // namespace

std::string input_name(const std::string& path) {
  return path == "-" ? std::string("standard input") : "'" + path + "'";
}

bool open_input(const std::string& path, input_source* source, std::string* err) {
  bool standardInput = path == "-";
  int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = "cannot read " + input_name(path) + ": " + strerror(errno);
    return false;
  }
  return open_descriptor(fd, !standardInput, input_name(path), source, err);
}

bool open_descriptor(int fd, bool owned, const std::string& name, input_source* source,
                     std::string* err) {
  source->name = name;
  struct stat st;
  bool known = fstat(fd, &st) == 0;
  bool regular = known && S_ISREG(st.st_mode);
  source->size = regular ? static_cast<uint64_t>(st.st_size) : 0;
  // A regular file, a directory or a block device never keeps a read
  // waiting; anything else may, until its writer writes or closes it.
  int wake = -1;
  if (known && !regular && !S_ISDIR(st.st_mode) && !S_ISBLK(st.st_mode)) {
    wake = eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
      *err = "cannot read " + name + ": " + strerror(errno);
      if (owned) close(fd);
      return false;
    }
  }
  auto file = std::make_shared<open_file>(fd, owned, wake);
  source->read = [file](char* buffer, size_t size, std::string* reason) {
    return file->read(buffer, size, reason);
  };
  source->stop = nullptr;
  if (wake >= 0) source->stop = [file] { file->stop(); };
  return decompress_input(source, err);
}
