// One thing the merge switch or the rules-file reader reports while it decides: a step of its
// reasoning (a note) or a finding about the files or the environment (a warning, or an error
// for what makes a load fail), with the edit that remedies it when there is exactly one. A
// plain value; each reporter gets its own copy to keep.
#ifndef KOLV_ADV_MERGE_FINDING_H
#define KOLV_ADV_MERGE_FINDING_H

#include <cstdint>
#include <string>
#include <vector>

class KOLVAdvMerge;

struct KOLVAdvMergeFinding {
  enum class Severity { kNote, kWarning, kError };
  // One replacement in the file: `length` bytes from byte `offset` (counted in the file's
  // bytes as read, from 0) become `text` (UTF-8).
  struct Edit {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::string text;
    // Where the replaced bytes begin, as a finding's line and column: 0 until the checker
    // finds them in the bytes it read.
    unsigned long line = 0;
    unsigned long column = 0;
  };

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
  // The remedy, when it is one unambiguous edit of `file`: its replacements in the file's
  // order, none overlapping (an element's name takes two: its start and its end tag). Empty
  // when the finding's words are all the remedy there is.
  std::vector<Edit> fix;
};

#endif
