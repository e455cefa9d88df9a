// Replaces the global operator new and delete of the test program that includes it, so that
// a test can count the allocations a call makes and fail a chosen one. Include it in exactly
// one source file of a program: it defines the replacement functions. On Windows, where each
// DLL is bound to the C++ runtime DLL's operator new, the program's start redirects those
// bindings to the replacements (RuntimeImportRedirect.h): they then serve every allocation
// that the project's DLLs and Xerces make, but not those the runtime DLL makes inside its own
// code (the growth of a std::string, chiefly), which no test here can fail on Windows.
#ifndef KOLV_TEST_COUNTING_OPERATOR_NEW_H
#define KOLV_TEST_COUNTING_OPERATOR_NEW_H

#include <cstdlib>
#include <new>

namespace kolv_test {

// Allocations are counted while `counting`, and their bytes summed, and so are the frees; the
// allocation numbered `failAt` (from 0) throws std::bad_alloc and sets `failed`.
// Constant-initialised, so allocations before main see it.
struct AllocationCounter {
  bool counting = false;
  long count = 0;
  long failAt = -1;
  bool failed = false;
  std::size_t bytes = 0;
  long frees = 0;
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

inline void CountedFree(void* memory) {
  if (memory != nullptr && allocationCounter.counting) {
    ++allocationCounter.frees;
  }
  std::free(memory);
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
  kolv_test::CountedFree(memory);
}
void operator delete[](void* memory) noexcept {
  kolv_test::CountedFree(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  kolv_test::CountedFree(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  kolv_test::CountedFree(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  kolv_test::CountedFree(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  kolv_test::CountedFree(memory);
}

#if defined(_WIN32)
#include "RuntimeImportRedirect.h"

namespace kolv_test {

// Done while the program's statics are made, before main; the DLLs are loaded by then.
inline const int redirectedOperatorImports = RedirectImports(
    "libstdc++-6.dll",
    {
        {"_Znwy", reinterpret_cast<void*>(static_cast<void* (*)(std::size_t)>(&::operator new))},
        {"_Znay", reinterpret_cast<void*>(static_cast<void* (*)(std::size_t)>(&::operator new[]))},
        {"_ZnwyRKSt9nothrow_t",
         reinterpret_cast<void*>(
             static_cast<void* (*)(std::size_t, const std::nothrow_t&)>(&::operator new))},
        {"_ZnayRKSt9nothrow_t",
         reinterpret_cast<void*>(
             static_cast<void* (*)(std::size_t, const std::nothrow_t&)>(&::operator new[]))},
        {"_ZdlPv", reinterpret_cast<void*>(static_cast<void (*)(void*)>(&::operator delete))},
        {"_ZdaPv", reinterpret_cast<void*>(static_cast<void (*)(void*)>(&::operator delete[]))},
        {"_ZdlPvy",
         reinterpret_cast<void*>(static_cast<void (*)(void*, std::size_t)>(&::operator delete))},
        {"_ZdaPvy",
         reinterpret_cast<void*>(static_cast<void (*)(void*, std::size_t)>(&::operator delete[]))},
        {"_ZdlPvRKSt9nothrow_t",
         reinterpret_cast<void*>(
             static_cast<void (*)(void*, const std::nothrow_t&)>(&::operator delete))},
        {"_ZdaPvRKSt9nothrow_t",
         reinterpret_cast<void*>(
             static_cast<void (*)(void*, const std::nothrow_t&)>(&::operator delete[]))},
    });

}  // namespace kolv_test
#endif

#endif
