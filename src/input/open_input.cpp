#include "input/open_input.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "input/decompress.h"

namespace {

// The descriptor of one input, closed when the last copy of its reader goes.
struct open_file {
  open_file(int descriptor, bool own) : fd(descriptor), owned(own) {}
  ~open_file() {
    if (owned) close(fd);
  }
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;
  int fd;
  bool owned;
};

}  // namespace

bool open_input(const std::string& path, input_source* source, std::string* err) {
  bool standardInput = path == "-";
  source->name = standardInput ? std::string("standard input") : "'" + path + "'";
  int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *err = "cannot read " + source->name + ": " + strerror(errno);
    return false;
  }
  auto file = std::make_shared<open_file>(fd, !standardInput);
  struct stat st;
  source->size = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  source->read = [file](char* buffer, size_t size, std::string* reason) -> ssize_t {
    for (;;) {
      ssize_t n = ::read(file->fd, buffer, size);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      *reason = strerror(errno);
      return -1;
    }
  };
  return decompress_input(source, err);
}
