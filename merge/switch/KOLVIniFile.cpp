#include "KOLVIniFile.h"

#include <algorithm>
#include <cstring>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

// The pieces of a hole: zeros, handed out without a read.
const char kZeros[KOLVIniFile::kMaxPieceBytes] = {};

bool AllZeros(std::string_view piece) {
  return !piece.empty() && piece.front() == '\0' &&
         std::memcmp(piece.data(), piece.data() + 1, piece.size() - 1) == 0;
}

// Whether a refusal with nothing at the path leaves a link there all the same: one that leads
// nowhere is there for a user with another link target, so it is no missing ini.
bool IsDanglingLink(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return false;
#else
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
#endif
}

KOLVIniFile::Status StatusOf(const KOLVLocalFile& file, const std::string& path) {
  switch (file.GetStatus()) {
    case KOLVLocalFile::Status::kOpen:
      return KOLVIniFile::Status::kOpen;
    case KOLVLocalFile::Status::kNotRegular:
      return KOLVIniFile::Status::kNotRegular;
    case KOLVLocalFile::Status::kCannotOpen:
      return file.Absent() && !IsDanglingLink(path) ? KOLVIniFile::Status::kAbsent
                                                    : KOLVIniFile::Status::kCannotOpen;
    case KOLVLocalFile::Status::kTooLarge:        // no limit is set
    case KOLVLocalFile::Status::kUnfaithfulPath:  // not for a native path
      break;
  }
  return KOLVIniFile::Status::kCannotOpen;
}

}  // namespace

KOLVIniFile::KOLVIniFile(const std::string& path) {
  file_.emplace(path.c_str(), UINT64_MAX, KOLVLocalFile::PathForm::kNative);
  status_ = StatusOf(*file_, path);
  openError_ = file_->OpenError();
  if (status_ == Status::kOpen) {
    // One byte more than the size, so that a file read whole sees its end in the same read; a
    // small one the whole small buffer, so that a file whose size the system does not tell (a
    // regular file of /proc says 0) is not read a byte at a time.
    bufferBytes_ = static_cast<std::size_t>(
        std::clamp<std::uint64_t>(file_->Size() + 1, kSmallPieceBytes, kMaxPieceBytes));
    if (bufferBytes_ > kSmallPieceBytes) {
      large_.reset(new char[bufferBytes_]);
      buffer_ = large_.get();
    }
  }
}

KOLVIniFile::KOLVIniFile(std::string_view text, std::size_t pieceBytes)
    : status_(Status::kOpen), text_(text), pieceBytes_(std::max<std::size_t>(pieceBytes, 1)) {}

bool KOLVIniFile::Next(std::string_view& piece) {
  if (status_ != Status::kOpen || ended_) {
    return false;
  }
  if (!file_) {
    if (next_ >= text_.size()) {
      return false;
    }
    piece = text_.substr(static_cast<std::size_t>(next_), pieceBytes_);
    next_ += piece.size();
    return true;
  }
  if (zeros_ > 0) {
    piece = std::string_view(
        kZeros, static_cast<std::size_t>(std::min<std::uint64_t>(zeros_, sizeof kZeros)));
    zeros_ -= piece.size();
    return true;
  }
  const long long read = file_->Read(buffer_, bufferBytes_);
  if (read < 0) {
    status_ = Status::kReadError;
    return false;
  }
  piece = std::string_view(buffer_, static_cast<std::size_t>(read));
  read_ += piece.size();
  // A piece of zeros may be the start of a hole of a sparse file: its zeros are handed out
  // without being read, which for a file of gigabytes of holes is what the reading costs.
  if (piece.size() == bufferBytes_ && AllZeros(piece)) {
    const std::uint64_t data = file_->NextData(read_);
    zeros_ = data - read_;
    read_ = data;
  }
#if defined(_WIN32)
  if (const void* end = std::memchr(piece.data(), '\x1A', piece.size())) {
    piece = piece.substr(0, static_cast<const char*>(end) - piece.data());
    ended_ = true;
  }
#endif
  return !piece.empty();
}

bool KOLVIniFile::Seek(std::uint64_t offset) {
  if (status_ != Status::kOpen) {
    return false;
  }
  if (!file_) {
    next_ = offset;
  } else if (!file_->Seek(offset)) {
    status_ = Status::kReadError;
    return false;
  }
  read_ = offset;
  zeros_ = 0;
  ended_ = false;
  return true;
}
