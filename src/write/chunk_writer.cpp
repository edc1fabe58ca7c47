#include "write/chunk_writer.h"

#include <algorithm>
#include <condition_variable>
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
  int parts = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), chunks));
  if (parts <= 1) {
    chunk_buffer buffer;
    for (size_t c = 0; c < chunks && out.error() == 0; ++c) {
      formatChunk(c, buffer);
      out.put(buffer.bytes());
    }
    return;
  }

  chunk_ring ring;
  ring.slots.resize(2 * static_cast<size_t>(parts));
  ring.chunks = chunks;
  auto formatClaimed = [&](std::unique_lock<std::mutex>& held) {
    size_t c = ring.nextToFormat++;
    chunk_ring::slot& s = ring.slots[c % ring.slots.size()];
    held.unlock();
    std::exception_ptr failure;
    try {
      formatChunk(c, s.buffer);
    } catch (...) {
      failure = std::current_exception();
    }
    held.lock();
    s.ready = true;
    if (failure) {
      if (!ring.failure) ring.failure = failure;
      ring.stopped = true;
    }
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
