#include "input/stream_decoder.h"

#include <algorithm>
#include <bzlib.h>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <lzma.h>
#include <sys/mman.h>
#define ZLIB_CONST
#include <zlib.h>
// For ZSTD_createDStream_advanced, the one way to give zstd an allocator.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

namespace {

// The memory of the decoders' libraries: blocks of kMapped bytes or more
// (windows, dictionaries) in mappings of their own, so that they go back to
// the system as soon as an input's decoder goes. From malloc, the freed
// windows of decoders on one thread after another stayed in its arenas, and
// many small compressed inputs in a row peaked far above what one took
// (doc/performance.md, "Figures behind the constants"). Every block
// starts with its size, in kHeader bytes that keep malloc's alignment.
constexpr size_t kMapped = size_t{64} << 10;
constexpr size_t kHeader = 16;

void* allocate(size_t size) {
  if (size > SIZE_MAX - kHeader) return nullptr;
  size_t total = size + kHeader;
  void* p;
  if (total >= kMapped) {
    p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
  } else {
    p = malloc(total);
    if (p == nullptr) return nullptr;
  }
  *static_cast<size_t*>(p) = total;
  return static_cast<char*>(p) + kHeader;
}

void release(void* block) {
  if (block == nullptr) return;
  char* p = static_cast<char*>(block) - kHeader;
  size_t total = *reinterpret_cast<size_t*>(p);
  if (total >= kMapped) {
    munmap(p, total);
  } else {
    free(p);
  }
}

// n items of size bytes each, as zlib, liblzma and libbz2 ask.
void* allocate_items(size_t n, size_t size) {
  return size != 0 && n > SIZE_MAX / size ? nullptr : allocate(n * size);
}

constexpr const char* kCutShort = "unexpected end of compressed data";
constexpr const char* kTrailingGarbage = "trailing garbage after the compressed data";
constexpr const char* kNoMemory = "cannot allocate memory";

// ZSTD_WINDOWLOG_LIMIT_DEFAULT: the largest window zstd decodes unless told
// otherwise, 128 MiB.
constexpr int kZstdWindowLog = 27;

// The libraries count in unsigned int; the buffers handed over are far
// smaller, but a larger one would only be taken in parts.
unsigned int part(size_t size) {
  return static_cast<unsigned int>(std::min<size_t>(size, UINT_MAX));
}

void advance(decode_buffers* b, size_t used, size_t made) {
  b->in += used;
  b->inLeft -= used;
  b->out += made;
  b->outLeft -= made;
}

// Members one after another; after the last, zero bytes up to the end are
// accepted, as gzip accepts them, and anything else is an error (gzip warns
// and exits 2).
class gzip_decoder : public stream_decoder {
 public:
  ~gzip_decoder() override {
    if (started_) inflateEnd(&z_);
  }
  bool start(std::string* reason) {
    z_.zalloc = [](void*, unsigned int n, unsigned int size) { return allocate_items(n, size); };
    z_.zfree = [](void*, void* p) { release(p); };
    started_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK;
    if (!started_) *reason = kNoMemory;
    return started_;
  }
  int decode(decode_buffers* b, std::string* reason) override;

 private:
  enum class place { member, between, padding };
  z_stream z_{};
  bool started_ = false;
  place at_ = place::member;
};

int gzip_decoder::decode(decode_buffers* b, std::string* reason) {
  for (;;) {
    if (at_ != place::member) {
      while (b->inLeft > 0 && !(at_ == place::between && *b->in == 0x1f)) {
        if (*b->in != 0) {
          *reason = kTrailingGarbage;
          return -1;
        }
        at_ = place::padding;
        advance(b, 1, 0);
      }
      if (b->inLeft == 0) return b->last ? 0 : 1;
      inflateReset(&z_);
      at_ = place::member;
    }
    if (b->outLeft == 0 || (b->inLeft == 0 && !b->last)) return 1;
    z_.next_in = b->in;
    z_.avail_in = part(b->inLeft);
    z_.next_out = b->out;
    z_.avail_out = part(b->outLeft);
    unsigned int inBefore = z_.avail_in, outBefore = z_.avail_out;
    int ret = inflate(&z_, Z_NO_FLUSH);
    advance(b, inBefore - z_.avail_in, outBefore - z_.avail_out);
    switch (ret) {
      case Z_STREAM_END: at_ = place::between; break;
      case Z_OK: break;
      case Z_BUF_ERROR: *reason = kCutShort; return -1;  // no input left, none coming
      case Z_MEM_ERROR: *reason = kNoMemory; return -1;
      default: *reason = z_.msg != nullptr ? z_.msg : "invalid compressed data"; return -1;
    }
  }
}

// Frames one after another, skippable frames (of up to 4 GiB, read past
// without being buffered) before, between and after them, as the library
// reads them; anything else after a frame is an error. Skippable frames
// alone are empty data.
class zstd_decoder : public stream_decoder {
 public:
  ~zstd_decoder() override { ZSTD_freeDStream(z_); }
  bool start(std::string* reason) {
    ZSTD_customMem memory = {[](void*, size_t size) { return allocate(size); },
                             [](void*, void* p) { release(p); }, nullptr};
    z_ = ZSTD_createDStream_advanced(memory);
    if (z_ == nullptr) {
      *reason = kNoMemory;
      return false;
    }
    ZSTD_DCtx_setParameter(z_, ZSTD_d_windowLogMax, kZstdWindowLog);
    return true;
  }
  int decode(decode_buffers* b, std::string* reason) override;

 private:
  ZSTD_DStream* z_ = nullptr;
  size_t hint_ = 1;  // 0 once a frame ended and all of it was given out
};

int zstd_decoder::decode(decode_buffers* b, std::string* reason) {
  for (;;) {
    if (b->outLeft == 0 || (b->inLeft == 0 && !b->last)) return 1;
    if (b->inLeft == 0 && hint_ == 0) return 0;
    ZSTD_inBuffer in{b->in, b->inLeft, 0};
    ZSTD_outBuffer out{b->out, b->outLeft, 0};
    hint_ = ZSTD_decompressStream(z_, &out, &in);
    advance(b, in.pos, out.pos);
    if (ZSTD_isError(hint_)) {
      if (ZSTD_getErrorCode(hint_) == ZSTD_error_frameParameter_windowTooLarge) {
        *reason =
            "the frame needs a window larger than 128 MiB, the most zstd decodes by default "
            "(zstd -d --memory=2048MB reads it)";
      } else {
        *reason = ZSTD_getErrorName(hint_);
        if (!reason->empty()) (*reason)[0] = static_cast<char>(tolower((*reason)[0]));
      }
      return -1;
    }
    if (b->inLeft == 0 && b->last && out.pos == 0 && hint_ != 0) {
      *reason = kCutShort;
      return -1;
    }
  }
}

// Streams one after another with their padding, as xz reads them.
class xz_decoder : public stream_decoder {
 public:
  ~xz_decoder() override { lzma_end(&s_); }
  bool start(uint64_t memoryLimit, std::string* reason) {
    s_.allocator = &kAllocator;
    if (lzma_stream_decoder(&s_, memoryLimit, LZMA_CONCATENATED) == LZMA_OK) return true;
    *reason = kNoMemory;
    return false;
  }
  int decode(decode_buffers* b, std::string* reason) override;

 private:
  static const lzma_allocator kAllocator;
  lzma_stream s_ = LZMA_STREAM_INIT;
};

const lzma_allocator xz_decoder::kAllocator = {
    [](void*, size_t n, size_t size) { return allocate_items(n, size); },
    [](void*, void* p) { release(p); }, nullptr};

int xz_decoder::decode(decode_buffers* b, std::string* reason) {
  for (;;) {
    if (b->outLeft == 0 || (b->inLeft == 0 && !b->last)) return 1;
    s_.next_in = b->in;
    s_.avail_in = b->inLeft;
    s_.next_out = b->out;
    s_.avail_out = b->outLeft;
    lzma_ret ret = lzma_code(&s_, b->last ? LZMA_FINISH : LZMA_RUN);
    advance(b, b->inLeft - s_.avail_in, b->outLeft - s_.avail_out);
    switch (ret) {
      case LZMA_OK: continue;
      case LZMA_STREAM_END: return 0;
      case LZMA_MEMLIMIT_ERROR:
        *reason = "the decoder needs " + std::to_string(lzma_memusage(&s_) >> 20) +
                  " MiB, more than the limit of " + std::to_string(lzma_memlimit_get(&s_) >> 20) +
                  " MiB";
        return -1;
      case LZMA_MEM_ERROR: *reason = kNoMemory; return -1;
      case LZMA_BUF_ERROR: *reason = kCutShort; return -1;  // no progress, no input coming
      case LZMA_FORMAT_ERROR: *reason = "file format not recognized"; return -1;
      case LZMA_OPTIONS_ERROR: *reason = "unsupported options"; return -1;
      default: *reason = "compressed data is corrupt"; return -1;
    }
  }
}

// Streams one after another, as bzip2 reads them; anything else after a
// stream is an error (bzip2 warns and ignores it).
class bzip2_decoder : public stream_decoder {
 public:
  ~bzip2_decoder() override {
    if (started_) BZ2_bzDecompressEnd(&s_);
  }
  bool start(std::string* reason) {
    s_ = bz_stream{};
    s_.bzalloc = [](void*, int n, int size) {
      return allocate_items(static_cast<size_t>(n), static_cast<size_t>(size));
    };
    s_.bzfree = [](void*, void* p) { release(p); };
    started_ = BZ2_bzDecompressInit(&s_, 0, 0) == BZ_OK;
    if (!started_) *reason = kNoMemory;
    return started_;
  }
  int decode(decode_buffers* b, std::string* reason) override;

 private:
  bz_stream s_{};
  bool started_ = false;
  bool between_ = false;  // a stream ended; another may follow
};

int bzip2_decoder::decode(decode_buffers* b, std::string* reason) {
  for (;;) {
    if (between_) {
      if (b->inLeft == 0) return b->last ? 0 : 1;
      BZ2_bzDecompressEnd(&s_);
      if (!start(reason)) return -1;
      between_ = false;
    }
    if (b->outLeft == 0 || (b->inLeft == 0 && !b->last)) return 1;
    // bzlib takes a pointer to non-const input but only reads it.
    s_.next_in = const_cast<char*>(reinterpret_cast<const char*>(b->in));
    s_.avail_in = part(b->inLeft);
    s_.next_out = reinterpret_cast<char*>(b->out);
    s_.avail_out = part(b->outLeft);
    unsigned int inBefore = s_.avail_in, outBefore = s_.avail_out;
    int ret = BZ2_bzDecompress(&s_);
    advance(b, inBefore - s_.avail_in, outBefore - s_.avail_out);
    switch (ret) {
      case BZ_STREAM_END: between_ = true; break;
      case BZ_OK:
        if (b->inLeft == 0 && b->last && s_.avail_out == outBefore) {
          *reason = kCutShort;
          return -1;
        }
        break;
      case BZ_MEM_ERROR: *reason = kNoMemory; return -1;
      // The first stream's magic was recognised before.
      case BZ_DATA_ERROR_MAGIC: *reason = kTrailingGarbage; return -1;
      default: *reason = "data integrity error"; return -1;
    }
  }
}

template <size_t n>
bool starts_with(const unsigned char* bytes, size_t size, const unsigned char (&magic)[n]) {
  return size >= n && memcmp(bytes, magic, n) == 0;
}

}  // namespace

compression recognise(const unsigned char* bytes, size_t size) {
  static const unsigned char kGzip[] = {0x1f, 0x8b, 0x08};
  static const unsigned char kZstd[] = {0x28, 0xb5, 0x2f, 0xfd};
  static const unsigned char kZstdSkippable[] = {0x2a, 0x4d, 0x18};
  static const unsigned char kXz[] = {0xfd, 0x37, 0x7a, 0x58, 0x5a, 0x00};
  static const unsigned char kBzip2Block[] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
  static const unsigned char kBzip2End[] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
  if (starts_with(bytes, size, kGzip)) return compression::gzip;
  if (starts_with(bytes, size, kZstd)) return compression::zstd;
  // A skippable frame (magic 0x184D2A50 to 0x184D2A5F, little-endian), as
  // pzstd writes before its frames: zstd data, as zstdcat takes it.
  if (size >= 4 && (bytes[0] & 0xf0) == 0x50 && starts_with(bytes + 1, size - 1, kZstdSkippable)) {
    return compression::zstd;
  }
  if (starts_with(bytes, size, kXz)) return compression::xz;
  if (size >= kLongestMagic && memcmp(bytes, "BZh", 3) == 0 && bytes[3] >= '1' && bytes[3] <= '9' &&
      (starts_with(bytes + 4, size - 4, kBzip2Block) ||
       starts_with(bytes + 4, size - 4, kBzip2End))) {
    return compression::bzip2;
  }
  return compression::none;
}

const char* compression_name(compression format) {
  switch (format) {
    case compression::gzip: return "gzip";
    case compression::zstd: return "zstd";
    case compression::xz: return "xz";
    case compression::bzip2: return "bzip2";
    case compression::none: break;
  }
  return "plain";
}

std::unique_ptr<stream_decoder> make_decoder(compression format, const decoder_limits& limits,
                                             std::string* reason) {
  switch (format) {
    case compression::gzip: {
      auto d = std::make_unique<gzip_decoder>();
      if (d->start(reason)) return d;
      break;
    }
    case compression::zstd: {
      auto d = std::make_unique<zstd_decoder>();
      if (d->start(reason)) return d;
      break;
    }
    case compression::xz: {
      auto d = std::make_unique<xz_decoder>();
      if (d->start(limits.xzMemory, reason)) return d;
      break;
    }
    case compression::bzip2: {
      auto d = std::make_unique<bzip2_decoder>();
      if (d->start(reason)) return d;
      break;
    }
    case compression::none: *reason = "not compressed"; break;
  }
  return nullptr;
}
