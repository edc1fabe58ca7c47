// output_file: the file that --output names. A regular file, or a name not
// yet taken, is written through a temporary file in the same directory
// (".NAME.spantree-XXXXXX") that replaces it only once the whole run
// succeeded, so that a failed or interrupted run leaves it as it was. A
// descriptor of this process (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is
// written through a copy of that descriptor, and anything else that exists
// (a device, a FIFO) is opened and written directly. One at a time: the
// signal handler knows one temporary file.
#pragma once

#include <string>
#include <sys/types.h>

class output_file {
 public:
  output_file() = default;
  ~output_file() { discard(); }
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // Returns false with *err set to "cannot write 'PATH': REASON", or to
  // "cannot create a temporary file in 'DIR': REASON". While the temporary
  // file exists, every signal that would end the process from outside
  // (those at their default action; an ignored one stays ignored) removes
  // it first, then ends the process as it would have. Called from one
  // thread; the handler is safe on any thread.
  bool open(const std::string& path, std::string* err);
  int fd() const { return fd_; }
  // Flushes the data to disk and puts the file in place, with the replaced
  // file's mode and, where this process may set them, its owner and group.
  // Returns false with *err set as for open(); the temporary file is then
  // gone.
  bool commit(std::string* err);
  // Removes the temporary file, if there is one.
  void discard();

 private:
  bool fail(std::string* err, int error);
  bool createTemp(std::string* err);
  // No temporary file any more: nothing for a signal to remove.
  void forgetTemp();

  std::string path_;    // as given, for messages
  std::string target_;  // the file to replace, symbolic links followed
  std::string temp_;    // empty when writing directly
  mode_t mode_ = 0;
  uid_t owner_ = static_cast<uid_t>(-1);  // -1: a new file, keep ours
  gid_t group_ = static_cast<gid_t>(-1);
  int fd_ = -1;
};

// Ignores SIGXFSZ for the whole run, so that a write past the file-size
// limit fails with EFBIG and is reported like any failed write, instead of
// ending the process with a part of the output written. Call at start-up.
void ignore_file_size_signal();
