#include "KOLVIniFile.h"

#include <algorithm>

#include "KOLVLocalFile.h"

namespace {

KOLVIniFile::Status StatusOf(KOLVLocalFile::Status opened) {
  switch (opened) {
    case KOLVLocalFile::Status::kOpen:
      return KOLVIniFile::Status::kRead;
    case KOLVLocalFile::Status::kNotRegular:
      return KOLVIniFile::Status::kNotRegular;
    case KOLVLocalFile::Status::kTooLarge:
      return KOLVIniFile::Status::kTooLarge;
    case KOLVLocalFile::Status::kUnfaithfulPath:  // not for a native path
    case KOLVLocalFile::Status::kCannotOpen:
      break;
  }
  return KOLVIniFile::Status::kCannotOpen;
}

}  // namespace

KOLVIniFile::KOLVIniFile(const std::string& path) {
  KOLVLocalFile file(path.c_str(), kMaxBytes, KOLVLocalFile::PathForm::kNative);
  status_ = StatusOf(file.GetStatus());
  openError_ = file.OpenError();
  if (status_ != Status::kRead) {
    return;
  }
  // One byte more than the size that the open saw, so that a file that grew since is seen.
  text_.resize(static_cast<std::size_t>(file.Size()) + 1);
  std::size_t filled = 0;
  long long read = 0;
  while (filled < text_.size() && (read = file.Read(&text_[filled], text_.size() - filled)) > 0) {
    filled += static_cast<std::size_t>(read);
  }
  if (read < 0 || filled != file.Size()) {
    status_ = Status::kReadError;
    text_.clear();
    return;
  }
  text_.resize(filled);
#if defined(_WIN32)
  text_.erase(std::min(text_.find('\x1A'), text_.size()));
#endif
}
