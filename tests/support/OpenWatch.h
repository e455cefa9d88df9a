// Test helper: what the process opens while a watch lives, so that a test can prove a load
// opened its rules file and nothing else (no DTD, no entity file, no stray file, no socket).
// One watch at a time; the calls it records may come from any thread and any library.
#ifndef KOLV_TESTS_SUPPORT_OPEN_WATCH_H
#define KOLV_TESTS_SUPPORT_OPEN_WATCH_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kolv_test {

// On Linux the test program itself defines open, openat, fopen (with their 64-bit and fortified
// forms), socket and connect: the dynamic linker binds every library's calls to these first, and
// each records its call and forwards to the real function. Windows binds each import to its DLL,
// so a definition in the program would see none of a library's calls: there the watch records
// nothing and kSees is false.
class OpenWatch {
 public:
#if defined(__linux__)
  static constexpr bool kSees = true;
#else
  static constexpr bool kSees = false;
#endif

  // Starts recording. Throws std::logic_error while another watch lives.
  OpenWatch();
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // Every attempt so far, in order, whether it succeeded or not: a file path as it was passed,
  // "socket" for a socket made, "connect " and the address (127.0.0.1:80, [::1]:80, a local
  // socket's path) for a connection asked for.
  std::vector<std::string> Opened() const;
};

// Passes when `opened`, what a watch saw, is `expected`; where the watch cannot see
// (OpenWatch::kSees is false), passes unchecked.
testing::AssertionResult OpenedExactly(const std::vector<std::string>& opened,
                                       const std::vector<std::string>& expected);

}  // namespace kolv_test

#endif
