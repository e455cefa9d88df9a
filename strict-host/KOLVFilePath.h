// The host's file path, as little of it as every host promises (see KOLVString.h).
#ifndef KOLV_FILE_PATH_H
#define KOLV_FILE_PATH_H

#include "KOLVString.h"

class KOLVFilePath {
 public:
  KOLVFilePath();
  KOLVFilePath(const KOLVFilePath& other);
  KOLVFilePath& operator=(const KOLVFilePath& other);
  virtual ~KOLVFilePath();

  virtual KOLVString GetPath() const;

 private:
  void* path_;  // the host's
};

#endif
