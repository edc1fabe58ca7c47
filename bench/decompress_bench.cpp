// Decompression alone, with the Debian-packaged candidates: seconds to
// decompress FILE (gzip or zstd) into a 1 MiB block that is overwritten
// each time, reading the compressed bytes in 1 MiB blocks too; best of 3.
//
//   spantree_decompress_bench FILE.gz|FILE.zst
//
// libdeflate cannot stream: it is timed on the whole file in memory and the
// whole output in memory, as the bound the others are compared with.
#include <archive.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>
#include <zstd.h>

namespace {

// Times several decompression libraries on one file and prints a line for each. main picks the
// candidates by file suffix and hands each to time_best as a callback that opens the file afresh,
// decodes it to the end and returns the output size. The streaming decoders share one pattern:
// refill the source block only once it is used up, offer the whole output block again, and add up
// how much of it was filled.
constexpr size_t kBlock = size_t{1} << 20;

// Owns the descriptor, so it is closed on every return path of the decoders.
struct reader {
  explicit reader(const char* path) : fd(open(path, O_RDONLY)) {}
  ~reader() { close(fd); }
  size_t next(unsigned char* buffer) {
    ssize_t n = read(fd, buffer, kBlock);
    // A read error looks the same as end of file: both give 0, which the decoders take as the end
    // of input.
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  int fd;
};

// Each returns the bytes of output, 0 on failure.
uint64_t with_zlib(const char* path) {
  reader in(path);
  std::vector<unsigned char> src(kBlock), dst(kBlock);
  // Zeroed fields select zlib's default allocators and leave avail_in at 0, so the first pass of
  // the loop reads a block.
  z_stream z{};
  // 15 asks for the largest window, 32 KiB; adding 16 makes zlib expect a gzip header and trailer.
  inflateInit2(&z, 15 + 16);
  uint64_t total = 0;
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    if (z.avail_in == 0) {
      z.avail_in = static_cast<uInt>(in.next(src.data()));
      z.next_in = src.data();
      if (z.avail_in == 0) break;
    }
    z.next_out = dst.data();
    z.avail_out = static_cast<uInt>(kBlock);
    ret = inflate(&z, Z_NO_FLUSH);
    if (ret != Z_OK && ret != Z_STREAM_END) return 0;
    total += kBlock - z.avail_out;
  }
  inflateEnd(&z);
  return total;
}

uint64_t with_isal(const char* path) {
  reader in(path);
  std::vector<unsigned char> src(kBlock), dst(kBlock);
  inflate_state s;
  isal_inflate_init(&s);
  // Set after the init call, which resets the state to raw deflate.
  s.crc_flag = ISAL_GZIP;
  uint64_t total = 0;
  while (s.block_state != ISAL_BLOCK_FINISH) {
    if (s.avail_in == 0) {
      s.avail_in = static_cast<uint32_t>(in.next(src.data()));
      s.next_in = src.data();
      if (s.avail_in == 0) break;
    }
    s.next_out = dst.data();
    s.avail_out = static_cast<uint32_t>(kBlock);
    if (isal_inflate(&s) != ISAL_DECOMP_OK) return 0;
    total += kBlock - s.avail_out;
  }
  return total;
}

uint64_t with_libarchive(const char* path) {
  archive* a = archive_read_new();
  archive_read_support_filter_all(a);
  // The raw format presents the decompressed stream as a single entry, so its header has to be
  // read before any data.
  archive_read_support_format_raw(a);
  archive_entry* entry;
  if (archive_read_open_filename(a, path, kBlock) != ARCHIVE_OK ||
      archive_read_next_header(a, &entry) != ARCHIVE_OK) {
    return 0;
  }
  std::vector<char> dst(kBlock);
  uint64_t total = 0;
  for (la_ssize_t n; (n = archive_read_data(a, dst.data(), kBlock)) > 0;) {
    total += static_cast<uint64_t>(n);
  }
  archive_read_free(a);
  return total;
}

uint64_t with_zstd(const char* path) {
  reader in(path);
  std::vector<unsigned char> src(kBlock), dst(kBlock);
  ZSTD_DStream* z = ZSTD_createDStream();
  ZSTD_inBuffer i{src.data(), 0, 0};
  uint64_t total = 0;
  for (;;) {
    // No stop at the end of a frame: the loop runs until input ends, so concatenated frames are
    // all counted.
    if (i.pos == i.size) {
      i.size = in.next(src.data());
      i.pos = 0;
      if (i.size == 0) break;
    }
    ZSTD_outBuffer o{dst.data(), kBlock, 0};
    if (ZSTD_isError(ZSTD_decompressStream(z, &o, &i))) return 0;
    total += o.pos;
  }
  ZSTD_freeDStream(z);
  return total;
}

uint64_t with_libdeflate(const char* path) {
  reader in(path);
  struct stat st;
  fstat(in.fd, &st);
  std::vector<unsigned char> src(static_cast<size_t>(st.st_size));
  // One read may return less than asked for, so at tracks how much of src is filled.
  for (size_t at = 0, n;
       (n = static_cast<size_t>(read(in.fd, src.data() + at, src.size() - at))) > 0 &&
       at < src.size();) {
    at += n;
  }
  uint32_t isize;  // the gzip trailer's size modulo 2^32
  // The trailer stores the size little-endian, so this copy relies on a little-endian host.
  memcpy(&isize, src.data() + src.size() - 4, 4);
  std::vector<unsigned char> dst(isize);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  size_t out = 0;
  bool ok = libdeflate_gzip_decompress(d, src.data(), src.size(), dst.data(), dst.size(), &out) ==
            LIBDEFLATE_SUCCESS;
  libdeflate_free_decompressor(d);
  return ok ? out : 0;
}

// Opening the file and allocating buffers count towards the time; the byte count printed is the
// last run's.
void time_best(const char* what, const std::function<uint64_t()>& run) {
  double best = 1e9;
  uint64_t bytes = 0;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    bytes = run();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s < best) best = s;
  }
  printf("%-12s %.2f s  %llu bytes\n", what, best, static_cast<unsigned long long>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: spantree_decompress_bench FILE.gz|FILE.zst\n");
    return 2;
  }
  const char* path = argv[1];
  std::string name(path);
  // The length test keeps size() - 4 from wrapping round; for "a.zst" the comparison starts at 1.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zst") == 0) {
    time_best("libzstd", [&] { return with_zstd(path); });
  } else {
    time_best("zlib", [&] { return with_zlib(path); });
    time_best("isa-l", [&] { return with_isal(path); });
    time_best("libdeflate", [&] { return with_libdeflate(path); });
  }
  time_best("libarchive", [&] { return with_libarchive(path); });
  return 0;
}
