// huge_page_allocator: the allocator of the large arrays that are read and
// written at random (the name table, the pool's index). Blocks of 2 MiB or
// more are aligned to 2 MiB and offered to the kernel for transparent huge
// pages, which spares most of the TLB misses that random access costs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

template <class T>
struct huge_page_allocator {
  using value_type = T;
  // The size of a huge page on x86-64 and arm64 with 4 KiB pages.
  static constexpr size_t kHuge = size_t{2} << 20;

  huge_page_allocator() = default;
  template <class U>
  huge_page_allocator(const huge_page_allocator<U>&) {}

  T* allocate(size_t n) {
    size_t bytes = n * sizeof(T);
    if (bytes < kHuge) return std::allocator<T>().allocate(n);
    size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = aligned_alloc(kHuge, rounded);
    if (p == nullptr) throw std::bad_alloc();
    madvise(p, rounded, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }

  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kHuge) {
      std::allocator<T>().deallocate(p, n);
    } else {
      free(p);
    }
  }

  template <class U>
  bool operator==(const huge_page_allocator<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const huge_page_allocator<U>&) const {
    return false;
  }
};

// A vector on huge pages.
template <class T>
using huge_vector = std::vector<T, huge_page_allocator<T>>;

// huge_block: 2 MiB of memory mapped on its own, aligned and offered for a
// huge page, and unmapped when destroyed: its memory goes back to the
// system at once, where a block freed into the heap can stay in it.
class huge_block {
 public:
  static constexpr size_t kSize = huge_page_allocator<char>::kHuge;

  huge_block() {
    // Mapped with room to start on a 2 MiB boundary; what lies before and
    // after that is unmapped again.
    void* m = mmap(nullptr, 2 * kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    char* at = static_cast<char*>(m);
    size_t front = (kSize - reinterpret_cast<uintptr_t>(at) % kSize) % kSize;
    if (front > 0) munmap(at, front);
    munmap(at + front + kSize, kSize - front);
    data_ = at + front;
    madvise(data_, kSize, MADV_HUGEPAGE);
  }
  huge_block(huge_block&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  huge_block& operator=(huge_block&&) = delete;
  ~huge_block() {
    if (data_ != nullptr) munmap(data_, kSize);
  }

  char* data() const { return data_; }

 private:
  char* data_;
};

// The same allocator, but resize() leaves new numbers unset: for lists
// whose every new entry is written at once, by the threads that then touch
// their pages first, instead of one thread clearing them all ahead, which
// made a serial step of the walk's node lists (doc/performance.md,
// "Figures behind the constants").
template <class T>
struct huge_unset_allocator : huge_page_allocator<T> {
  huge_unset_allocator() = default;
  template <class U>
  huge_unset_allocator(const huge_unset_allocator<U>&) {}

  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A vector on huge pages whose resize() leaves new entries unset.
template <class T>
using huge_unset_vector = std::vector<T, huge_unset_allocator<T>>;
