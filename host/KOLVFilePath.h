// The host's file path: a path text held as a KOLVString. A value type; copies are
// independent. The path is stored as given: nothing is normalised or checked.
#ifndef KOLV_FILE_PATH_H
#define KOLV_FILE_PATH_H

#include "KOLVHostExport.h"
#include "KOLVString.h"

class KOLVHOST_EXPORT KOLVFilePath {
 public:
  // The empty path.
  KOLVFilePath() = default;
  explicit KOLVFilePath(const KOLVString& path) : path_(path) {}
  KOLVFilePath(const KOLVFilePath& other) = default;
  KOLVFilePath& operator=(const KOLVFilePath& other) = default;
  virtual ~KOLVFilePath();

  // The full path text, as given.
  virtual KOLVString GetPath() const;

 private:
  KOLVString path_;
};

#endif
