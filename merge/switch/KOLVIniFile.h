// XmPlant.ini as untrusted input, handed out a piece at a time: one non-blocking open of a
// regular file (KOLVLocalFile), of any size, read as Windows text mode reads it (the holes of a
// sparse file handed out as the zeros they read as, without reading them); or an ini text
// already in memory. One object per read, used by one thread; it owns the open file and its
// buffer, and borrows a text, which must outlive it.
#ifndef KOLV_INI_FILE_H
#define KOLV_INI_FILE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "KOLVLocalFile.h"

class KOLVIniFile {
 public:
  // The most that one piece holds: the buffer a file is read into, whatever its size.
  static constexpr std::size_t kMaxPieceBytes = 256 * 1024;
  // What a small file is read into, within the object itself: no allocation for a real ini.
  static constexpr std::size_t kSmallPieceBytes = 4096;

  enum class Status {
    kOpen,        // open for reading (a text in memory always is)
    kAbsent,      // nothing at the path: no file, no folder, not even a link
    kCannotOpen,  // there, but refused by the system (no right, a link that leads nowhere, a loop)
    kNotRegular,  // a directory, a named pipe, a device, a socket: not read
    kReadError,   // the system failed a read or a seek: nothing more is read
  };

  // Opens the file at `path`, the bytes of the path as the environment gave them. Throws only
  // the allocator's exception; holds a buffer of at most kMaxPieceBytes.
  explicit KOLVIniFile(const std::string& path);
  // The ini text `text`, handed out `pieceBytes` at a time (a test's way to cut pieces anywhere).
  explicit KOLVIniFile(std::string_view text, std::size_t pieceBytes = kMaxPieceBytes);

  Status GetStatus() const { return status_; }
  // The system's reason; empty unless kCannotOpen or kAbsent.
  std::error_code OpenError() const { return openError_; }

  // The next piece of the ini into `piece` (at least one byte), valid until the next call.
  // False at the end: at the end of the file, on Windows at a file's first Ctrl-Z (where text
  // mode ends it), or when a read fails (kReadError).
  bool Next(std::string_view& piece);

  // Makes the next piece start at byte `offset` of the ini. False, with kReadError, when the
  // system refuses.
  bool Seek(std::uint64_t offset);

 private:
  Status status_ = Status::kCannotOpen;
  std::error_code openError_;
  std::optional<KOLVLocalFile> file_;  // a file's; empty for a text
  char small_[kSmallPieceBytes];       // a small file's pieces
  std::unique_ptr<char[]> large_;      // a larger file's
  char* buffer_ = small_;              // the one of the two in use
  std::size_t bufferBytes_ = 0;
  std::uint64_t read_ = 0;   // a file's: the offset of its next read
  std::uint64_t zeros_ = 0;  // a file's: bytes of a hole skipped, still to be handed out
  std::string_view text_;    // a text's
  std::size_t pieceBytes_ = 0;
  std::uint64_t next_ = 0;  // a text's: the offset of its next piece
  bool ended_ = false;      // a Ctrl-Z ended the text
};

#endif
