// One thing the merge switch or the rules-file reader reports while it decides: a step of its
// reasoning (a note) or a finding about the files or the environment (a warning, or an error
// for what makes a load fail). A plain value; each reporter gets its own copy to keep.
#ifndef KOLV_ADV_MERGE_FINDING_H
#define KOLV_ADV_MERGE_FINDING_H

#include <string>

class KOLVAdvMerge;

struct KOLVAdvMergeFinding {
  enum class Severity { kNote, kWarning, kError };

  Severity severity = Severity::kNote;
  // A stable short name of the kind of finding ("unknown-element"); empty for a note.
  std::string code;
  // The file it is about (as the caller named it); empty when it is about the environment.
  std::string file;
  // The environment variable it is about; empty when it is about a file.
  std::string variable;
  unsigned long line = 0;    // 1-based; 0 when it is about the whole file or variable
  unsigned long column = 0;  // 1-based; 0 when it is about the whole line
  std::string message;       // plain words, without the location or the code
  // The rule the note is about, for the notes that say where a rule was filed and where one
  // of its exclusion groups was read: borrowed, owned by the maps' owner. Null otherwise.
  const KOLVAdvMerge* rule = nullptr;
  // With `rule`: 0 for the rule itself, n for its n-th exclusion group.
  unsigned exclusionGroup = 0;
};

#endif
