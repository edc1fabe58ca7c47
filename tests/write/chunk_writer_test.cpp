#include "write/chunk_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#include "base/output.h"

namespace {

// Item i's line; every seventh chunk takes a while, so that later chunks
// are ready before it.
void format_lines(size_t begin, size_t end, chunk_buffer& buffer) {
  if (begin % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
  for (size_t i = begin; i < end; ++i) {
    std::string line = "line " + std::to_string(i) + "\n";
    char* p = buffer.reserve(line.size());
    memcpy(p, line.data(), line.size());
    buffer.commit(p + line.size());
  }
}

TEST(ChunkWriter, WritesTheChunksInOrderWhateverTheThreads) {
  std::string expected;
  for (size_t i = 0; i < 500; ++i) expected += "line " + std::to_string(i) + "\n";
  for (int threads : {1, 2, 7}) {
    for (size_t chunkItems : {size_t{1}, size_t{3}, size_t{1000}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunkItems));
      std::string got;
      output out(&got, output::kMinBuffer);
      out.put("head\n");
      write_chunks(out, threads, 500, chunkItems, format_lines);
      out.put("tail\n");
      ASSERT_TRUE(out.flush());
      EXPECT_EQ(got, "head\n" + expected + "tail\n");
    }
  }
  std::string none;
  output out(&none);
  write_chunks(out, 4, 0, 10, format_lines);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(none, "");
}

TEST(ChunkWriter, StopsFormattingOnceTheOutputHasFailed) {
  int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  for (int threads : {1, 4}) {
    output out(fd, output::kMinBuffer);
    std::atomic<size_t> formatted{0};
    write_chunks(out, threads, 100000, 10, [&](size_t begin, size_t end, chunk_buffer& buffer) {
      ++formatted;
      format_lines(begin, end, buffer);
    });
    EXPECT_EQ(out.error(), ENOSPC);
    // The chunk that failed and those in flight beside it, not the 10000.
    EXPECT_LT(formatted.load(), 100u) << threads << " threads";
  }
  close(fd);
}

TEST(ChunkWriter, AFailedChunkIsRethrownWithoutAHang) {
  for (int threads : {1, 2, 7}) {
    std::string got;
    output out(&got);
    auto failing = [](size_t begin, size_t end, chunk_buffer& buffer) {
      if (begin == 40) throw std::runtime_error("chunk 40");
      format_lines(begin, end, buffer);
    };
    EXPECT_THROW(write_chunks(out, threads, 200, 4, failing), std::runtime_error) << threads;
  }
}

}  // namespace
