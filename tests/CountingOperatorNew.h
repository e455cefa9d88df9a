// Replaces the global operator new and delete of the test program that includes it, so that
// a test can count the allocations a call makes and fail a chosen one. Include it in exactly
// one source file of a program: it defines the replacement functions.
#ifndef KOLV_TEST_COUNTING_OPERATOR_NEW_H
#define KOLV_TEST_COUNTING_OPERATOR_NEW_H

#include <cstdlib>
#include <new>

namespace kolv_test {

// Allocations are counted while `counting`, and their bytes summed; the one numbered `failAt`
// (from 0) throws std::bad_alloc and sets `failed`. Constant-initialised, so allocations
// before main see it.
struct AllocationCounter {
  bool counting = false;
  long count = 0;
  long failAt = -1;
  bool failed = false;
  std::size_t bytes = 0;
};
inline AllocationCounter allocationCounter;

inline void* CountedAllocate(std::size_t size) {
  AllocationCounter& counter = allocationCounter;
  if (counter.counting) {
    if (counter.count++ == counter.failAt) {
      counter.failed = true;
      throw std::bad_alloc();
    }
    counter.bytes += size;
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace kolv_test

void* operator new(std::size_t size) {
  return kolv_test::CountedAllocate(size);
}
void* operator new[](std::size_t size) {
  return kolv_test::CountedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return kolv_test::CountedAllocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

#endif
