/*
 * Maps the outcome of one bounded KOLVLocalFile read to a status, an open error and the text, all
 * settled in the constructor, so the accessors only return them.
 */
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
  if (!file.ReadAll(text_)) {
    status_ = Status::kReadError;
    return;
  }
#if defined(_WIN32)
  // Without a Ctrl-Z, find gives npos, and erasing from npos would throw std::out_of_range; the
  // min turns it into size(), where erase removes nothing.
  text_.erase(std::min(text_.find('\x1A'), text_.size()));
#endif
}
