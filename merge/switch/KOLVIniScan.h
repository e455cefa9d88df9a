// What the scan of an XmPlant.ini found, and the scan: the file read as a stream of pieces up
// to its key line, each line decided as the merge switch decides it, and, for a reporter, each
// step and each finding of the lint (KOLVIniLint) told as the line is met. Without a reporter
// nothing is composed and the lint does not run. Each scan keeps its own state: scans on
// several threads are independent.
#ifndef KOLV_INI_SCAN_H
#define KOLV_INI_SCAN_H

#include <optional>
#include <string>

#include "KOLVAdvMergeReporter.h"
#include "KOLVIniFile.h"

struct KOLVIniScan {
  std::optional<std::string> value;  // the key's value; nullopt when no line qualifies
  unsigned long line = 0;            // the key line's number, or the line a read failed on
  bool unreadable = false;           // opening or reading failed before a key line was found

  // Reads the XmPlant.ini that `file` has opened up to its key line, or to its end when it has
  // none; `path` names it in what `reporter` (borrowed; null for none) is told. A file that
  // could not be opened, is no regular file, or fails a read is unreadable, with its reason
  // reported. Throws only the allocator's exception.
  static KOLVIniScan Of(KOLVIniFile& file, const std::string& path, KOLVAdvMergeReporter* reporter);
};

#endif
