// The fixes that a rules file's findings carry, applied to the bytes the load read: the bytes
// they give, a line for each fix made, a unified diff of them, and the write that puts them in
// place of the file (beside it first, then renamed over it, its mode kept, and only while the
// file still holds the bytes read). A value that owns copies of the bytes and the edits.
#ifndef KOLV_TOOLS_FIXED_FILE_H
#define KOLV_TOOLS_FIXED_FILE_H

#include <string>
#include <string_view>
#include <vector>

#include "KOLVAdvMergeFinding.h"

class FixedFile {
 public:
  using Edit = KOLVAdvMergeFinding::Edit;
  using Findings = std::vector<KOLVAdvMergeFinding>;

  // The fixes of `findings` on `read`, the bytes of the file at `path` as they were read. When
  // they cannot be applied (the bytes are not UTF-8, two edits overlap, one lies past the
  // end) Problem() says why and nothing is changed.
  FixedFile(std::string path, std::string read, const Findings& findings);

  const std::string& Problem() const { return problem_; }
  bool Changes() const { return !edits_.empty(); }
  const std::string& Fixed() const { return fixed_; }
  // One line a fix, "FILE:LINE:COLUMN: old → new", in the order of the file.
  std::string Changed() const;
  // The edits as a unified diff (--- a/FILE, +++ b/FILE, hunks with 3 lines of context).
  std::string Diff() const;
  // Puts the fixed bytes in place of the file: the problem, or empty.
  std::string Write() const;

  // Sets the line and column of every edit of `findings` from `bytes`, the file they are in.
  static void Locate(std::string_view bytes, Findings& findings);

 private:
  // A fix as printed: where its first edit is, and what it replaces with what.
  struct Fix {
    unsigned long line, column;
    std::string old, text;
  };

  std::string path_;
  std::string read_;
  std::string fixed_;
  std::string problem_;
  std::vector<Edit> edits_;  // in the order of the file, none overlapping
  std::vector<Fix> fixes_;
};

#endif
