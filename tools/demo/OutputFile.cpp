#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#if defined(_WIN32)
int OpenForWriting(const char* path) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
bool IsRegular(int descriptor, std::string& what) {
  struct _stat64 status {};
  if (_fstat64(descriptor, &status) != 0) {
    what = std::strerror(errno);
    return false;
  }
  what = "not a regular file";
  return (status.st_mode & _S_IFMT) == _S_IFREG;
}
bool Emptied(int descriptor) {
  return _chsize_s(descriptor, 0) == 0;
}
long long WriteSome(int descriptor, const char* bytes, std::size_t size) {
  return _write(descriptor, bytes, static_cast<unsigned>(size > 1u << 30 ? 1u << 30 : size));
}
int CloseDescriptor(int descriptor) {
  return _close(descriptor);
}
#else
// Non-blocking, so that a named pipe without a reader answers at once instead of waiting for
// one (it answers ENXIO); a device is opened and told apart by the descriptor's own status.
int OpenForWriting(const char* path) {
  return open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
}
// What the opened descriptor is, not what the path was when looked at: nothing can be swapped
// in between.
bool IsRegular(int descriptor, std::string& what) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    what = std::strerror(errno);
    return false;
  }
  what = S_ISDIR(status.st_mode)                              ? "a directory"
         : S_ISFIFO(status.st_mode)                           ? "a named pipe"
         : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                                                              : "not a regular file";
  return S_ISREG(status.st_mode);
}
// Emptied only once it is known to be a regular file (O_TRUNC would act before the check).
bool Emptied(int descriptor) {
  return ftruncate(descriptor, 0) == 0;
}
long long WriteSome(int descriptor, const char* bytes, std::size_t size) {
  return write(descriptor, bytes, size);
}
int CloseDescriptor(int descriptor) {
  return close(descriptor);
}
#endif

}  // namespace

OutputFile::OutputFile(const std::string& path) {
  const int descriptor = OpenForWriting(path.c_str());
  if (descriptor < 0) {
    problem_ = errno == ENXIO ? "a named pipe that nothing reads" : std::strerror(errno);
    return;
  }
  std::string what;
  if (!IsRegular(descriptor, what)) {
    CloseDescriptor(descriptor);
    problem_ = what;
    return;
  }
  if (!Emptied(descriptor)) {
    problem_ = std::strerror(errno);
    CloseDescriptor(descriptor);
    return;
  }
  descriptor_ = descriptor;
}

OutputFile::~OutputFile() {
  if (descriptor_ >= 0) {
    CloseDescriptor(descriptor_);
  }
}

bool OutputFile::Write(const std::string& text) {
  if (descriptor_ < 0) {
    return false;
  }
  for (std::size_t done = 0; done < text.size();) {
    const long long written = WriteSome(descriptor_, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

bool OutputFile::Close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor >= 0 && CloseDescriptor(descriptor) == 0;
}
