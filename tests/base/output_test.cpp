/*
 * Checks a buffered writer that delivers to a string or a file descriptor. The string test builds
 * the expected text alongside and compares after the flush. The descriptor tests provoke real
 * write errors and check when they surface.
 */
#include "base/output.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Output, CarriesEveryByteAcrossBufferEdges) {
  std::string expected, got;
  output out(&got, output::kMinBuffer);
  for (int i = 0; i < 200; ++i) {
    // Lengths stay within 0 to 600 and jump about: i = 16 gives 592, i = 17 gives 28.
    std::string piece(static_cast<size_t>(i * 37 % 601), static_cast<char>('a' + i % 26));
    out.put(piece);
    expected += piece;
    out.putNumber(i * 7919 - 5000);
    expected += std::to_string(i * 7919 - 5000);
  }
  out.putNumber(INT64_MIN);
  out.putNumber(INT64_MAX);
  expected += std::to_string(INT64_MIN) + std::to_string(INT64_MAX);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(got, expected);
}

TEST(Output, KeepsTheFirstWriteFailure) {
  // Written only once it is known to be the device, never created.
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  ASSERT_TRUE(S_ISCHR(st.st_mode));
  output out(fd, 64);
  // More than the 64-byte buffer holds, so a write must fail before any flush.
  out.put(std::string(1000, 'x'));
  EXPECT_EQ(out.error(), ENOSPC);
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), ENOSPC);
  close(fd);
}

TEST(Output, FailsOnlyAtFlushWhenEverythingFitsTheBuffer) {
  output out(-1);
  out.put("short");
  EXPECT_EQ(out.error(), 0);
  EXPECT_FALSE(out.flush());
  EXPECT_EQ(out.error(), EBADF);
}

}  // namespace
