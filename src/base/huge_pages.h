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
