// Fortified headers define open and openat as inline wrappers, which would clash with the
// definitions below; this file needs the plain declarations.
#undef _FORTIFY_SOURCE

#include "OpenWatch.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#endif

namespace kolv_test {
namespace {

// Both constant-initialised, so that a call before main, or after the vector is destroyed at
// exit, finds `watching` false and touches nothing else.
std::mutex mutex;
bool watching = false;            // guarded by mutex
std::vector<std::string> opened;  // guarded by mutex; what the live watch saw

}  // namespace

OpenWatch::OpenWatch() {
  const std::lock_guard<std::mutex> lock(mutex);
  if (watching) {
    throw std::logic_error("another OpenWatch is watching");
  }
  opened.clear();
  watching = true;
}

OpenWatch::~OpenWatch() {
  const std::lock_guard<std::mutex> lock(mutex);
  watching = false;
}

std::vector<std::string> OpenWatch::Opened() const {
  const std::lock_guard<std::mutex> lock(mutex);
  return opened;
}

testing::AssertionResult OpenedExactly(const std::vector<std::string>& seen,
                                       const std::vector<std::string>& expected) {
  if (!OpenWatch::kSees) {
    return testing::AssertionSuccess() << "what is opened is not watched on this platform";
  }
  if (seen == expected) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "opened " << testing::PrintToString(seen) << ", expected "
                                     << testing::PrintToString(expected);
}

}  // namespace kolv_test

#if defined(__linux__)
namespace {

// Adds describe()'s text to what the live watch saw; without a watch, describes nothing. A
// failure to record ends the program rather than let a check pass on a record with a gap.
template <typename Describe>
void Record(Describe describe) noexcept {
  const std::lock_guard<std::mutex> lock(kolv_test::mutex);
  if (kolv_test::watching) {
    kolv_test::opened.push_back(describe());
  }
}

void RecordPath(const char* path) noexcept {
  Record([path] { return std::string(path != nullptr ? path : "(null)"); });
}

std::string Port(const void* port) {
  std::uint16_t value;
  std::memcpy(&value, port, sizeof value);
  return std::to_string(ntohs(value));
}

std::string Address(const sockaddr* address, socklen_t length) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address == nullptr || length < sizeof(sa_family_t)) {
    return "(no address)";
  }
  if (address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    return std::string(text) + ":" + Port(&in->sin_port);
  }
  if (address->sa_family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
    inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]:" + Port(&in6->sin6_port);
  }
  if (address->sa_family == AF_UNIX) {
    const auto* local = reinterpret_cast<const sockaddr_un*>(address);
    const std::size_t size = length - offsetof(sockaddr_un, sun_path);
    return std::string(local->sun_path, strnlen(local->sun_path, size));
  }
  return "family " + std::to_string(address->sa_family);
}

// The next definition after the program's own: the C library's, or a sanitizer's that forwards
// to it. Looked up at the first call, once.
template <typename Function>
Function Next(Function, const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The arguments after the flags of open or openat; va_end'ed when the call returns.
struct Arguments {
  va_list list;
  ~Arguments() { va_end(list); }
};

// open(path, ...) is openat(AT_FDCWD, path, ...): both are recorded and forwarded here. The
// mode follows the flags only when they create a file.
int OpenAt(int directory, const char* path, int flags, va_list arguments) {
  static const auto real = Next(&openat, "openat");
  const bool takesMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  const mode_t mode = takesMode ? va_arg(arguments, mode_t) : 0;
  RecordPath(path);
  return real(directory, path, flags, mode);
}

}  // namespace

// On 64-bit Linux each 64-bit form is the plain function under a second name, and each
// fortified form the plain one checked at compile time: all of them land on the plain
// definitions here. Visible whatever the build's default, so that the link can export them.
#pragma GCC visibility push(default)
extern "C" {

int open(const char* path, int flags, ...) {
  Arguments arguments;
  va_start(arguments.list, flags);
  return OpenAt(AT_FDCWD, path, flags, arguments.list);
}

int openat(int directory, const char* path, int flags, ...) {
  Arguments arguments;
  va_start(arguments.list, flags);
  return OpenAt(directory, path, flags, arguments.list);
}

FILE* fopen(const char* path, const char* mode) {
  static const auto real = Next(&fopen, "fopen");
  RecordPath(path);
  return real(path, mode);
}

int open64(const char* path, int flags, ...) __attribute__((alias("open")));
int openat64(int directory, const char* path, int flags, ...) __attribute__((alias("openat")));
FILE* fopen64(const char* path, const char* mode) __attribute__((alias("fopen")));

int __open_2(const char* path, int flags) {
  return open(path, flags);
}
int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));
int __openat_2(int directory, const char* path, int flags) {
  return openat(directory, path, flags);
}
int __openat64_2(int directory, const char* path, int flags) __attribute__((alias("__openat_2")));

int socket(int domain, int type, int protocol) noexcept {
  static const auto real = Next(&socket, "socket");
  Record([] { return std::string("socket"); });
  return real(domain, type, protocol);
}

int connect(int socket, const sockaddr* address, socklen_t length) {
  static const auto real = Next(&connect, "connect");
  Record([&] { return "connect " + Address(address, length); });
  return real(socket, address, length);
}

}  // extern "C"
#pragma GCC visibility pop
#endif
