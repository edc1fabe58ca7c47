// output_file: the file that --output names. A regular file, or a name not
// yet taken, is written through a temporary file in the same directory
// that replaces it only once the whole run succeeded, so that a failed or
// interrupted run leaves it as it was. Anything else that exists (a device,
// a FIFO) is written directly.
#pragma once

#include <string>
#include <sys/types.h>

class output_file {
 public:
  output_file() = default;
  ~output_file() { discard(); }
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  // Returns false with *err set to "cannot write 'PATH': REASON".
  bool open(const std::string& path, std::string* err);
  int fd() const { return fd_; }
  // Flushes the data to disk and puts the file in place. Returns false with
  // *err set as for open(); the temporary file is then gone.
  bool commit(std::string* err);
  // Removes the temporary file, if there is one.
  void discard();

 private:
  bool fail(std::string* err, int error);
  // No temporary file any more: nothing for a signal to remove.
  void forget_temp();

  std::string path_;    // as given, for messages
  std::string target_;  // the file to replace, symbolic links followed
  std::string temp_;    // empty when writing directly
  mode_t mode_ = 0;
  int fd_ = -1;
};
