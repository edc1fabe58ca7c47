#include "write/chunk_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "base/output.h"
#include "test_support.h"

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

// The lines of items 0 .. count - 1, as format_lines writes them.
std::string lines(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST(ChunkWriter, WritesTheChunksInOrderWhateverTheThreads) {
  std::string expected = lines(500);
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

// A regular file is written by several threads at the chunks' own offsets,
// a pipe in order by one: both get the bytes in order, and what is put
// after the chunks follows them.
TEST(ChunkWriter, ARegularFileAndAPipeGetTheSameBytes) {
  const std::string expected = "head\n" + lines(3000) + "tail\n";
  temp_dir d;
  for (int threads : {2, 7}) {
    for (size_t chunkItems : {size_t{1}, size_t{13}}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, chunks of " + std::to_string(chunkItems));
      std::string path = d.path() + "/out";
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(fd, 0);
      output file(fd, output::kMinBuffer);
      file.put("head\n");
      write_chunks(file, threads, 3000, chunkItems, format_lines);
      file.put("tail\n");
      EXPECT_TRUE(file.flush());
      close(fd);
      EXPECT_EQ(read_file(path), expected);

      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      std::string piped;
      std::thread reader([&] {
        char block[4096];
        ssize_t n;
        while ((n = read(ends[0], block, sizeof block)) > 0)
          piped.append(block, static_cast<size_t>(n));
      });
      output pipeOut(ends[1], output::kMinBuffer);
      pipeOut.put("head\n");
      write_chunks(pipeOut, threads, 3000, chunkItems, format_lines);
      pipeOut.put("tail\n");
      EXPECT_TRUE(pipeOut.flush());
      close(ends[1]);
      reader.join();
      close(ends[0]);
      EXPECT_EQ(piped, expected);
    }
  }
}

// Past the file-size limit, writes fail with EFBIG: the file then holds the
// bytes before the limit and nothing of the chunks after it, which other
// threads may have written meanwhile.
TEST(ChunkWriter, AFileWrittenOnThreadsStopsWhereTheFirstWriteFailed) {
  const std::string expected = lines(20000);
  const size_t limit = 10007;
  temp_dir d;
  std::string path = d.path() + "/out";
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit lowered = before;
  lowered.rlim_cur = limit;
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  for (int threads : {2, 7}) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    output out(fd, output::kMinBuffer);
    write_chunks(out, threads, 20000, 7, format_lines);
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), EFBIG) << threads << " threads";
    close(fd);
    EXPECT_EQ(read_file(path), expected.substr(0, limit)) << threads << " threads";
  }
  setrlimit(RLIMIT_FSIZE, &before);
  signal(SIGXFSZ, oldHandler);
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
