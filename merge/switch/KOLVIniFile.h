// XmPlant.ini read whole, as untrusted input: one non-blocking open of a regular file
// (KOLVLocalFile), a size bound checked before a byte is read, and the text as Windows text
// mode reads it. One object per read, used by one thread; it owns its copy of the text.
#ifndef KOLV_INI_FILE_H
#define KOLV_INI_FILE_H

#include <cstdint>
#include <string>
#include <system_error>

class KOLVIniFile {
 public:
  // A real XmPlant.ini holds a few kB; a larger file is no ini, and is not read.
  static constexpr std::uint64_t kMaxBytes = 64 * 1024;

  enum class Status {
    kRead,        // Text() holds the file
    kCannotOpen,  // refused by the system (no right, a link that leads nowhere, a loop)
    kNotRegular,  // a directory, a named pipe, a device, a socket: not read
    kTooLarge,    // larger than kMaxBytes: not read
    kReadError,   // the system failed a read, or the file changed size while it was read
  };

  // Reads the file at `path`, the bytes of the path as the environment gave them. Throws only
  // the allocator's exception, and allocates no more than the file's size.
  explicit KOLVIniFile(const std::string& path);

  Status GetStatus() const { return status_; }
  // The system's reason; empty unless kCannotOpen.
  std::error_code OpenError() const { return openError_; }
  // The file's text; on Windows it ends at the first Ctrl-Z, as text mode reads it there (a
  // carriage return before a line feed is the scan's to fold, on every platform). Empty unless
  // kRead.
  const std::string& Text() const { return text_; }

 private:
  Status status_ = Status::kCannotOpen;
  std::error_code openError_;
  std::string text_;
};

#endif
