// progress: one line on standard error that tells, during a long run on a
// terminal, which phase the run is in and how far it got. It appears only
// once the run has taken about a second, is redrawn a few times a second
// from the loops that call it (no threads, timers or signals), and is cleared
// at the end. A disabled meter does nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

class progress {
 public:
  // Draws on `to` once the run has taken `delay`.
  explicit progress(bool enabled, FILE* to = stderr,
                    std::chrono::milliseconds delay = std::chrono::seconds(1));
  ~progress() { clear(); }
  progress(const progress&) = delete;
  progress& operator=(const progress&) = delete;

  // total is 0 when the input's size is unknown.
  void reading(uint64_t bytes, uint64_t total);
  void building(uint64_t components);
  void writing(uint64_t bytes);
  // The page's steps before its bytes go out: its data, node by node, then
  // the data compressed, byte by byte.
  void preparingPage(uint64_t nodes, uint64_t total);
  void compressingPage(uint64_t bytes, uint64_t total);
  void clear();

 private:
  bool due();
  void draw(const char* text);

  using clock = std::chrono::steady_clock;
  bool enabled_;
  FILE* to_;
  std::chrono::milliseconds delay_;
  bool shown_ = false;
  clock::time_point start_;
  clock::time_point last_;
};
