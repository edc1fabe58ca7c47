#include "write/chunk_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "base/output.h"
#include "base/parallel.h"

void chunk_buffer::grow(size_t n) {
  size_t capacity = std::max(used_ + n, 2 * capacity_);
  std::unique_ptr<char[]> data(new char[capacity]);
  std::copy(data_.get(), data_.get() + used_, data.get());
  data_ = std::move(data);
  capacity_ = capacity;
}

namespace {

// The most threads that format and write: more than 8 wrote no faster, and
// their chunks in flight raised the run's peak (doc/performance.md,
// "Figures behind the constants").
constexpr size_t kMostParts = 8;

// The chunks in flight: chunk c is formatted into slot c % slots.size(),
// once chunk c - slots.size() has been written from it.
struct chunk_ring {
  struct slot {
    chunk_buffer buffer;
    bool ready = false;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::vector<slot> slots;
  size_t chunks = 0;
  size_t nextToFormat = 0;
  size_t nextToWrite = 0;
  bool stopped = false;  // out failed, or a chunk could not be formatted
  std::exception_ptr failure;

  // Under the lock: whether a chunk can be claimed for formatting now.
  bool claimable() const {
    return !stopped && nextToFormat < chunks && nextToFormat < nextToWrite + slots.size();
  }
};

// Formats chunk c into buffer with held unlocked meanwhile; an exception
// it throws is kept as the ring's first failure, which stops the ring.
template <class Ring, class Format>
void format_unlocked(Ring& ring, std::unique_lock<std::mutex>& held, const Format& formatChunk,
                     size_t c, chunk_buffer& buffer) {
  held.unlock();
  std::exception_ptr failure;
  try {
    formatChunk(c, buffer);
  } catch (...) {
    failure = std::current_exception();
  }
  held.lock();
  if (failure) {
    if (!ring.failure) ring.failure = failure;
    ring.stopped = true;
  }
}

// The chunks in flight when they are written at their own offsets: a chunk
// is formatted into its slot, placed (its offset is the end of the chunk
// before it) once every chunk before it is formatted, and then written by
// whichever thread claims it, several at once. A slot takes the chunk after
// next round only once its own was written.
struct placed_ring {
  struct slot {
    chunk_buffer buffer;
    uint64_t offset = 0;
    bool busy = false;       // claimed for formatting, and not yet written
    bool formatted = false;  // and not yet placed
  };
  std::mutex lock;
  std::condition_variable changed;
  std::vector<slot> slots;
  size_t chunks = 0;
  size_t nextToFormat = 0;
  size_t nextToPlace = 0;
  size_t nextToWrite = 0;
  size_t inFlight = 0;  // chunks claimed and not yet formatted or written
  uint64_t end = 0;     // where the next chunk placed goes
  uint64_t written = 0;
  uint64_t highest = 0;            // the end of the furthest bytes written
  uint64_t failedAt = UINT64_MAX;  // the first byte that did not arrive
  int error = 0;
  bool stopped = false;  // a write failed, or a chunk could not be formatted
  std::exception_ptr failure;

  slot& of(size_t c) { return slots[c % slots.size()]; }
};

// write_chunks on several threads into a regular file: each thread formats
// and writes, so that the kernel's work of taking in the bytes (most of the
// writing time once the graph file is some GB) is shared too. The bytes and
// the offset left behind are those of writing in order; a failed write
// leaves the file as long as writing in order would have (or as long as it
// was, when that is longer).
void write_placed(output& out, int parts, size_t chunks, uint64_t start, uint64_t oldSize,
                  const std::function<void(size_t c, chunk_buffer& buffer)>& formatChunk) {
  placed_ring ring;
  ring.slots.resize(2 * static_cast<size_t>(parts));
  ring.chunks = chunks;
  ring.end = start;
  run_parallel(parts, [&](int) {
    std::unique_lock<std::mutex> held(ring.lock);
    for (;;) {
      if (!ring.stopped && ring.nextToWrite < ring.nextToPlace) {
        size_t c = ring.nextToWrite++;
        placed_ring::slot& s = ring.of(c);
        ++ring.inFlight;
        held.unlock();
        size_t written = 0;
        int error =
            out.writeAt(s.buffer.bytes().data(), s.buffer.bytes().size(), s.offset, &written);
        held.lock();
        --ring.inFlight;
        ring.written += written;
        ring.highest = std::max(ring.highest, s.offset + written);
        if (error != 0 && s.offset + written < ring.failedAt) {
          ring.failedAt = s.offset + written;
          ring.error = error;
        }
        if (error != 0) ring.stopped = true;
        s.busy = false;
        out.drained(ring.written);
        ring.changed.notify_all();
      } else if (!ring.stopped && ring.nextToFormat < chunks && !ring.of(ring.nextToFormat).busy) {
        size_t c = ring.nextToFormat++;
        placed_ring::slot& s = ring.of(c);
        s.busy = true;
        ++ring.inFlight;
        format_unlocked(ring, held, formatChunk, c, s.buffer);
        --ring.inFlight;
        s.formatted = true;
        while (ring.nextToPlace < ring.nextToFormat && ring.of(ring.nextToPlace).formatted) {
          placed_ring::slot& next = ring.of(ring.nextToPlace++);
          next.formatted = false;
          next.offset = ring.end;
          ring.end += next.buffer.bytes().size();
        }
        ring.changed.notify_all();
      } else if (ring.inFlight == 0 && (ring.stopped || ring.nextToWrite == chunks)) {
        return;
      } else {
        ring.changed.wait(held);
      }
    }
  });
  // The chunks before the first that failed or was left unwritten arrived
  // whole; those after one that failed may have too, and are cut off.
  uint64_t end = ring.error != 0 ? ring.failedAt : start + ring.written;
  uint64_t longest = ring.highest > std::max(end, oldSize) ? std::max(end, oldSize) : UINT64_MAX;
  out.wroteAt(ring.written, end, longest, ring.error);
  if (ring.failure) std::rethrow_exception(ring.failure);
}

}  // namespace

void write_chunks(
    output& out, int threads, size_t count, size_t chunkItems,
    const std::function<void(size_t begin, size_t end, chunk_buffer& buffer)>& format) {
  chunkItems = std::max<size_t>(chunkItems, 1);
  size_t chunks = (count + chunkItems - 1) / chunkItems;
  auto formatChunk = [&](size_t c, chunk_buffer& buffer) {
    buffer.clear();
    format(c * chunkItems, std::min(count, (c + 1) * chunkItems), buffer);
  };
  int parts =
      static_cast<int>(std::min({static_cast<size_t>(std::max(threads, 1)), chunks, kMostParts}));
  if (parts <= 1) {
    chunk_buffer buffer;
    for (size_t c = 0; c < chunks && out.error() == 0; ++c) {
      formatChunk(c, buffer);
      out.put(buffer.bytes());
    }
    return;
  }

  uint64_t start = 0, oldSize = 0;
  if (out.positional(&start, &oldSize)) {
    write_placed(out, parts, chunks, start, oldSize, formatChunk);
    return;
  }

  chunk_ring ring;
  ring.slots.resize(2 * static_cast<size_t>(parts));
  ring.chunks = chunks;
  auto formatClaimed = [&](std::unique_lock<std::mutex>& held) {
    size_t c = ring.nextToFormat++;
    chunk_ring::slot& s = ring.slots[c % ring.slots.size()];
    format_unlocked(ring, held, formatChunk, c, s.buffer);
    s.ready = true;
    ring.changed.notify_all();
  };
  run_parallel(parts, [&](int part) {
    if (part != 0) {
      std::unique_lock<std::mutex> held(ring.lock);
      for (;;) {
        ring.changed.wait(
            held, [&] { return ring.claimable() || ring.stopped || ring.nextToFormat >= chunks; });
        if (!ring.claimable()) return;
        formatClaimed(held);
      }
    }
    // However the writer leaves, the formatters must not wait for it.
    struct stop_on_exit {
      chunk_ring& ring;
      ~stop_on_exit() {
        std::lock_guard<std::mutex> held(ring.lock);
        ring.stopped = true;
        ring.changed.notify_all();
      }
    } stop{ring};
    // The writer formats too whenever the next chunk to write is not ready.
    std::unique_lock<std::mutex> held(ring.lock);
    while (ring.nextToWrite < chunks && !ring.stopped) {
      chunk_ring::slot& next = ring.slots[ring.nextToWrite % ring.slots.size()];
      if (next.ready) {
        held.unlock();
        out.put(next.buffer.bytes());
        held.lock();
        next.ready = false;
        ++ring.nextToWrite;
        if (out.error() != 0) ring.stopped = true;
        ring.changed.notify_all();
      } else if (ring.claimable()) {
        formatClaimed(held);
      } else {
        ring.changed.wait(held);
      }
    }
  });
  if (ring.failure) std::rethrow_exception(ring.failure);
}
