// A local regular file, opened once and read through the very descriptor (on Windows, the
// handle) that was opened: what is checked is what is read, so a file swapped for a named pipe
// or a device between a check and an open can neither block a load nor be read. One object per
// open file, used by one thread; it owns the descriptor and closes it with itself.
//
// A path that came through the host string is UTF-8. One that is not valid UTF-8 is refused
// and nothing is opened. One that holds U+FFFD is opened: whether the host string put it there
// in place of bytes that were not UTF-8 (name_\xFF.xml arrives as name_\xEF\xBF\xBD.xml) only
// the string can tell (KOLVString::IsRepaired), and its holder refuses such a path. A path
// composed from the environment never passed the host string: its bytes are the system's own
// (on Windows, in the code page of the process), and are opened as they are.
#ifndef KOLV_LOCAL_FILE_H
#define KOLV_LOCAL_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

class KOLVLocalFile {
 public:
  enum class Status {
    kOpen,            // a regular file, no larger than the limit, open for reading
    kUnfaithfulPath,  // not valid UTF-8: nothing was opened
    kCannotOpen,      // missing, not permitted, or the system refused
    kNotRegular,      // a directory, a named pipe, a device, a socket: closed again unread
    kTooLarge,        // larger than the limit: closed again unread
  };

  // How the bytes of a path are to be read.
  enum class PathForm {
    kUtf8,    // from the host string: checked as UTF-8 first
    kNative,  // from the environment: the system's own bytes, opened as they are
  };

  // Opens the file at `path` for reading without waiting for anything: a named pipe or device
  // is opened non-blocking and closed again as soon as the opened descriptor shows what it is.
  // A file of more than `maxBytes` bytes is not read.
  KOLVLocalFile(const char* path, std::uint64_t maxBytes, PathForm form = PathForm::kUtf8);
  KOLVLocalFile(const KOLVLocalFile&) = delete;
  KOLVLocalFile& operator=(const KOLVLocalFile&) = delete;
  ~KOLVLocalFile();

  Status GetStatus() const { return status_; }
  // The size of the open file when it was opened; 0 unless kOpen.
  std::uint64_t Size() const { return size_; }
  // Why the system refused to open the file (no right, a link that leads nowhere, a loop of
  // links); empty unless kCannotOpen.
  std::error_code OpenError() const { return openError_; }
  // Whether the refusal says that nothing is at the path: no such file or folder (a link that
  // leads nowhere says so too), or a name too long to be one. False unless kCannotOpen.
  bool Absent() const { return absent_; }

  // Reads up to `size` bytes into `buffer`. Returns the number read, 0 at the end of the file,
  // -1 when the system fails the read (or the file is not open).
  long long Read(void* buffer, std::size_t size);

  // Reads the whole open file, as large as it was when it was opened, into `text`. Returns
  // false, with `text` empty, when the file is not open, the system fails a read, or the file
  // changed size since it was opened.
  bool ReadAll(std::string& text);

  // Makes the next Read start at byte `offset` of the file. False when the system refuses (or
  // the file is not open).
  bool Seek(std::uint64_t offset);

  // Where the next data at or after byte `offset` begins, past a hole of a sparse file (whose
  // bytes read as zeros), or the file's end when only a hole follows; the next Read starts
  // there. `offset` itself, with the next Read where it was, when the system keeps no holes
  // or does not tell (Windows is not asked).
  std::uint64_t NextData(std::uint64_t offset);

 private:
  Status status_ = Status::kCannotOpen;
  std::uint64_t size_ = 0;
  std::error_code openError_;
  bool absent_ = false;
#if defined(_WIN32)
  void* handle_ = nullptr;  // a HANDLE; null unless kOpen
#else
  int descriptor_ = -1;  // -1 unless kOpen
#endif
};

#endif
