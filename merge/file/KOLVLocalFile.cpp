#include "KOLVLocalFile.h"

#if defined(_WIN32)
#include <windows.h>

#include <string>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// Whether `path` is valid UTF-8 (no overlong forms, surrogates or code points beyond
// U+10FFFF).
bool IsFaithfulPath(const char* path) {
  const auto* p = reinterpret_cast<const unsigned char*>(path);
  while (*p != 0) {
    const unsigned char lead = *p;
    std::size_t length;
    char32_t c;
    if (lead < 0x80) {
      ++p;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
    } else {
      return false;
    }
    for (std::size_t i = 1; i < length; ++i) {
      if ((p[i] & 0xC0) != 0x80) {
        return false;  // also at the terminator
      }
      c = (c << 6) | (p[i] & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      return false;
    }
    p += length;
  }
  return true;
}

}  // namespace

#if defined(_WIN32)

namespace {

// Others may go on writing, renaming or deleting the file while it is read, as they may while
// the runtime's fopen holds it: an editor or a deployment tool that holds the file open for
// writing must not switch merging off.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens `path` for reading; a UTF-8 path as Windows' own UTF-16, never through the code page of
// the process, a native one through that code page, as the runtime's fopen reads it.
HANDLE OpenForReading(const char* path, KOLVLocalFile::PathForm form) {
  if (form == KOLVLocalFile::PathForm::kNative) {
    return CreateFileA(path, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (length <= 0) {
    return INVALID_HANDLE_VALUE;
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, &wide[0], length);
  return CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether the system's refusal says that nothing is at the path: the errors that the runtime
// reports as ENOENT.
bool SaysNothingIsThere(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return true;
    default:
      return false;
  }
}

}  // namespace

KOLVLocalFile::KOLVLocalFile(const char* path, std::uint64_t maxBytes, PathForm form) {
  if (form == PathForm::kUtf8 && !IsFaithfulPath(path)) {
    status_ = Status::kUnfaithfulPath;
    return;
  }
  HANDLE handle = OpenForReading(path, form);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    openError_ = std::error_code(static_cast<int>(error), std::system_category());
    absent_ = SaysNothingIsThere(error);
    return;
  }
  // A pipe, a console or another device is not a disk file; a directory does not open without
  // FILE_FLAG_BACKUP_SEMANTICS.
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    status_ = Status::kNotRegular;
  } else if (!GetFileSizeEx(handle, &size)) {
    status_ = Status::kCannotOpen;
  } else if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) {
    status_ = Status::kTooLarge;
  } else {
    status_ = Status::kOpen;
    size_ = static_cast<std::uint64_t>(size.QuadPart);
    handle_ = handle;
    return;
  }
  CloseHandle(handle);
}

KOLVLocalFile::~KOLVLocalFile() {
  if (handle_ != nullptr) {
    CloseHandle(static_cast<HANDLE>(handle_));
  }
}

long long KOLVLocalFile::Read(void* buffer, std::size_t size) {
  if (handle_ == nullptr) {
    return -1;
  }
  const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD read = 0;
  if (!ReadFile(static_cast<HANDLE>(handle_), buffer, chunk, &read, nullptr)) {
    return -1;
  }
  return read;
}

bool KOLVLocalFile::Seek(std::uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return handle_ != nullptr &&
         SetFilePointerEx(static_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN);
}

std::uint64_t KOLVLocalFile::NextData(std::uint64_t offset) {
  return offset;
}

#else

KOLVLocalFile::KOLVLocalFile(const char* path, std::uint64_t maxBytes, PathForm form) {
  if (form == PathForm::kUtf8 && !IsFaithfulPath(path)) {
    status_ = Status::kUnfaithfulPath;
    return;
  }
  // Non-blocking, so that opening a named pipe without a writer, or a device that waits for
  // a carrier, returns at once; no terminal becomes the controlling one. The descriptor stays
  // non-blocking: it is kept only for a regular file, whose reads that flag does not change.
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    openError_ = std::error_code(errno, std::generic_category());
    absent_ = errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG;
    return;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    status_ = Status::kCannotOpen;
  } else if (!S_ISREG(status.st_mode)) {
    status_ = Status::kNotRegular;
  } else if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    status_ = Status::kTooLarge;
  } else {
    status_ = Status::kOpen;
    size_ = static_cast<std::uint64_t>(status.st_size);
    descriptor_ = descriptor;
    return;
  }
  close(descriptor);
}

KOLVLocalFile::~KOLVLocalFile() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

long long KOLVLocalFile::Read(void* buffer, std::size_t size) {
  if (descriptor_ < 0) {
    return -1;
  }
  for (;;) {
    const ssize_t read = ::read(descriptor_, buffer, size);
    if (read >= 0 || errno != EINTR) {
      return read;
    }
  }
}

bool KOLVLocalFile::Seek(std::uint64_t offset) {
  return descriptor_ >= 0 && lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::uint64_t KOLVLocalFile::NextData(std::uint64_t offset) {
  if (descriptor_ < 0) {
    return offset;
  }
  off_t data = lseek(descriptor_, static_cast<off_t>(offset), SEEK_DATA);
  if (data < 0 && errno == ENXIO) {
    data = lseek(descriptor_, 0, SEEK_END);  // nothing but a hole up to the end
  }
  // A failed lseek leaves the file's offset where it was.
  return data < 0 ? offset : static_cast<std::uint64_t>(data);
}

#endif

bool KOLVLocalFile::ReadAll(std::string& text) {
  text.clear();
  if (status_ != Status::kOpen) {
    return false;
  }
  // One byte more than the size that the open saw, so that a file that grew since is seen.
  text.resize(static_cast<std::size_t>(size_) + 1);
  std::size_t filled = 0;
  long long read = 0;
  while (filled < text.size() && (read = Read(&text[filled], text.size() - filled)) > 0) {
    filled += static_cast<std::size_t>(read);
  }
  if (read < 0 || filled != size_) {
    text.clear();
    return false;
  }
  text.resize(filled);
  return true;
}
