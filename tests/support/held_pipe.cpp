/*
 * Fills a pipe in the constructor, then leaves closing its write end to a guard thread, which
 * waits for runEnded() or one minute. mutex_ guards both flags, and the destructor signals before
 * it joins, as the thread would otherwise sit out the minute.
 */
#include "held_pipe.h"

#include <chrono>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

held_pipe::held_pipe(const std::string& bytes) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  read_ = ends[0];
  write_ = ends[1];
  // Room for every byte at once, so that the writer never waits.
  fcntl(write_, F_SETPIPE_SZ, 1 << 20);
  fcntl(write_, F_SETFL, O_NONBLOCK);
  if (write(write_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    close(read_);
    close(write_);
    throw std::runtime_error("the bytes do not fit in the pipe");
  }
  guard_ = std::thread([this] {
    std::unique_lock<std::mutex> lock(mutex_);
    closedFirst_ = !ended_.wait_for(lock, std::chrono::minutes(1), [this] { return runEnded_; });
    close(write_);
  });
}

held_pipe::~held_pipe() {
  runEnded();
  guard_.join();
}

bool held_pipe::runEnded() {
  std::lock_guard<std::mutex> lock(mutex_);
  runEnded_ = true;
  ended_.notify_one();
  return !closedFirst_;
}
