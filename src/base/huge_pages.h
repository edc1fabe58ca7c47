// huge_page_allocator: the allocator of the large arrays that are read and
// written at random (the name table, the pool's index). Blocks of 2 MiB or
// more are aligned to 2 MiB and offered to the kernel for transparent huge
// pages, which spares most of the TLB misses that random access costs.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <utility>
#include <vector>

template <class T>
struct huge_page_allocator {
  using value_type = T;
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

// The same allocator, but resize() leaves new numbers unset: for lists
// whose every new entry is written at once, by the threads that then touch
// their pages first, instead of one thread clearing them all ahead (at 4 M
// links of many small components, clearing the walk's 53 MB of node lists
// took 0.15 s on one thread).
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
