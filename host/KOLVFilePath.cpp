/*
 * Hands the path out by value, so changing the result leaves the stored path as it was.
 */
#include "KOLVFilePath.h"

KOLVFilePath::~KOLVFilePath() = default;

KOLVString KOLVFilePath::GetPath() const {
  return path_;
}
