// The ini lint: what in an XmPlant.ini is probably a mistake, told to a reporter as the merge
// switch's scan meets each line. The scan decides; the lint only explains, and is made only
// while a reporter listens. It borrows the reporter and the path, which must outlive it; one
// lint per scan, used by the scanning thread.
#ifndef KOLV_INI_LINT_H
#define KOLV_INI_LINT_H

#include <cstddef>
#include <string>
#include <string_view>

#include "KOLVAdvMergeReporter.h"

class KOLVIniLint {
 public:
  KOLVIniLint(KOLVAdvMergeReporter& reporter, const std::string& path)
      : reporter_(reporter), path_(path) {}

  // The lines below are each line's text (up to a NUL, without its line end) as far as the
  // scan kept it; a value is whole.

  // Every line, first: the file's encoding, from the first bytes of line 1 (`head`, NULs and
  // all) and the position of the line's first NUL byte (npos for none).
  void CheckEncoding(unsigned long number, std::string_view head, std::size_t nul);

  // The key line, with `key` the position of "Merge=" in it and `equals` that of its first
  // "=": how its value was found, and what in the value is probably not meant to be part of a
  // file name.
  void CheckKeyLine(unsigned long number, std::string_view line, std::size_t key,
                    std::size_t equals, std::string_view value) const;

  // A line that was not the key line, with `key` the position of "Merge=" in it (npos for
  // none), `section` the last line opening "[": says so when it looks as if it was meant as
  // the key.
  void CheckLineNotTaken(unsigned long number, std::string_view line, std::size_t key,
                         std::string_view section, bool inFilterSection) const;

  // A line that opened no filter section: says so when it looks as if it was meant to.
  void CheckHeaderNearMiss(unsigned long number, std::string_view line) const;

 private:
  void Warn(unsigned long number, unsigned long column, KOLVAdvMergeFinding finding) const;
  void CheckValue(unsigned long number, unsigned long valueColumn, std::string_view value) const;

  KOLVAdvMergeReporter& reporter_;
  const std::string& path_;
  bool sawNul_ = false;  // the file's encoding was reported already
};

#endif
