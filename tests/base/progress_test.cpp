/*
 * Checks what a progress meter draws, by giving it a memory stream in place of a terminal. The
 * meter stays silent until its start delay has passed, skips updates that follow a drawn one too
 * closely, and clears its line when it is destroyed, so each meter lives in an inner block and its
 * stream is read afterwards.
 */
#include "base/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// What a meter drew, read back from a memory stream.
struct drawn {
  // text and size must be declared before stream: members are initialised in order, and
  // open_memstream is given the addresses of both.
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  ~drawn() {
    // Closing comes first, as it may still update text; the buffer is then the caller's to free.
    fclose(stream);
    free(text);
  }
  std::string str() {
    // text and size are up to date only after a flush or a close.
    fflush(stream);
    return std::string(text, size);
  }
};

TEST(Progress, StaysSilentDuringTheFirstMomentsAndWhenDisabled) {
  drawn early, off;
  {
    // The delay of an hour cannot pass during the test, so every call falls within the silent
    // time.
    progress meter(true, early.stream, std::chrono::hours(1));
    meter.reading(1 << 20, 2 << 20);
    meter.building(5);
    meter.writing(1 << 20);
    meter.preparingPage(1, 2);
    meter.compressingPage(1, 2);
  }
  {
    progress meter(false, off.stream, std::chrono::milliseconds(0));
    meter.reading(1 << 20, 2 << 20);
  }
  EXPECT_EQ(early.str(), "");
  EXPECT_EQ(off.str(), "");
}

TEST(Progress, DrawsOneLineAndClearsItAtTheEnd) {
  drawn d;
  {
    progress meter(true, d.stream, std::chrono::milliseconds(0));
    // Sizes are given in bytes and shown in units of 2^20, so 3 << 20 reads as 3 MB.
    meter.reading(3 << 20, 10 << 20);
    meter.building(7);  // within the redraw interval: not drawn
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    meter.building(7);
    // the page's steps, each a line of its own as it moves on
    for (auto step : {+[](progress& m) { m.preparingPage(1000, 5000); },
                      +[](progress& m) { m.compressingPage(7 << 20, 30 << 20); },
                      +[](progress& m) { m.writing(2 << 20); }}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      step(meter);
    }
  }
  EXPECT_EQ(d.str(),
            "\rspantree: reading: 3 of 10 MB\033[K"
            "\rspantree: building trees: 7 components\033[K"
            "\rspantree: writing the page: its data, 1000 of 5000 nodes\033[K"
            "\rspantree: writing the page: compressing, 7 of 30 MB\033[K"
            "\rspantree: writing: 2 MB\033[K"
            "\r\033[K");
}

}  // namespace
