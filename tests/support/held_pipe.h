// held_pipe: a pipe whose writer has written some bytes and then holds it
// open until told that the run reading it ended, for the tests of runs that
// must end without waiting for a writer to close their input.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class held_pipe {
 public:
  // Writes bytes (at most 1 MiB) into the pipe at once. As a guard against
  // a run that never ends, the pipe is closed after a minute instead, and
  // runEnded() says so.
  explicit held_pipe(const std::string& bytes);
  ~held_pipe();
  held_pipe(const held_pipe&) = delete;
  held_pipe& operator=(const held_pipe&) = delete;

  // The read end, close-on-exec; whoever takes it closes it.
  int readEnd() const { return read_; }
  // Tells the writer that the run ended; true when the pipe was still open.
  bool runEnded();

 private:
  int read_ = -1, write_ = -1;
  std::thread guard_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool runEnded_ = false;
  bool closedFirst_ = false;
};
