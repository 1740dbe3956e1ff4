// Memory for large in-memory tables (megabytes): taken in huge pages where
// the system offers them, so filling a table costs few page faults; new
// elements are not cleared.
#pragma once
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace platform {

void* AllocateLarge(size_t bytes);
void FreeLarge(void* block, size_t bytes);

template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* block, size_t n) { FreeLarge(block, n * sizeof(T)); }
  // Growing leaves new elements as their type leaves them: a table that is
  // filled at once afterwards is not cleared first.
  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const { return true; }
};

template <class T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

}  // namespace platform
