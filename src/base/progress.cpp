/*
 * Throttles and draws a single status line that overwrites itself. Each phase method first asks
 * due(), which also records the time of the draw, and formats its text only when the answer is
 * yes. draw() marks the line as shown, which switches due() from the initial delay to the redraw
 * interval and tells clear() that there is something to erase.
 */
#include "base/progress.h"

#include <cstdio>

namespace {

// The line is redrawn at most four times a second: often enough to be seen
// moving, seldom enough that drawing it costs the run nothing.
constexpr auto kInterval = std::chrono::milliseconds(250);

// Rounds to the nearest 2^20 bytes: 1572864 bytes (1.5 units) give 2, and 524287 give 0.
unsigned long long megabytes(uint64_t bytes) { return (bytes + (1 << 19)) >> 20; }

}  // namespace

progress::progress(bool enabled, FILE* to, std::chrono::milliseconds delay)
    : enabled_(enabled), to_(to), delay_(delay), start_(clock::now()), last_(start_) {}

bool progress::due() {
  if (!enabled_) return false;
  clock::time_point now = clock::now();
  // The interval counts only while a line is shown, so the first draw depends on delay_ alone. A
  // refused call leaves last_ as it was; otherwise frequent calls would keep postponing the
  // redraw.
  if (now - start_ < delay_ || (shown_ && now - last_ < kInterval)) return false;
  last_ = now;
  return true;
}

void progress::draw(const char* text) {
  // Carriage return, the text, then erase whatever a longer line left.
  fprintf(to_, "\rspantree: %s\033[K", text);
  fflush(to_);
  shown_ = true;
}

void progress::reading(uint64_t bytes, uint64_t total) {
  if (!due()) return;
  char text[96];
  if (total > 0) {
    snprintf(text, sizeof text, "reading: %llu of %llu MB", megabytes(bytes), megabytes(total));
  } else {
    snprintf(text, sizeof text, "reading: %llu MB", megabytes(bytes));
  }
  draw(text);
}

void progress::building(uint64_t components) {
  if (!due()) return;
  char text[96];
  snprintf(text, sizeof text, "building trees: %llu components",
           static_cast<unsigned long long>(components));
  draw(text);
}

void progress::writing(uint64_t bytes) {
  if (!due()) return;
  char text[96];
  snprintf(text, sizeof text, "writing: %llu MB", megabytes(bytes));
  draw(text);
}

void progress::preparingPage(uint64_t nodes, uint64_t total) {
  if (!due()) return;
  char text[96];
  snprintf(text, sizeof text, "writing the page: its data, %llu of %llu nodes",
           static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(total));
  draw(text);
}

void progress::compressingPage(uint64_t bytes, uint64_t total) {
  if (!due()) return;
  char text[96];
  snprintf(text, sizeof text, "writing the page: compressing, %llu of %llu MB", megabytes(bytes),
           megabytes(total));
  draw(text);
}

void progress::clear() {
  // Without a drawn line nothing is written, so a short or disabled run leaves no escape codes in
  // the stream, and repeated calls do nothing.
  if (!shown_) return;
  fputs("\r\033[K", to_);
  fflush(to_);
  shown_ = false;
}
