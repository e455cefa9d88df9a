// One advanced merge rule: what to do with the plant items that its selectors pick (merge,
// collapse or discard) and, for merge rules, groups of selectors that pick items to leave out.
// A rule owns every selector and group handed to it and deletes them on destruction; copies
// are deep. Not synchronised: a finished rule may be read from several threads at once.
#ifndef KOLV_ADV_MERGE_H
#define KOLV_ADV_MERGE_H

#include <cstdint>
#include <vector>

#include "KOLVAdvMergeSelection.h"
#include "KOLVXMpLantUtilsExport.h"

class KOLVXMPLANTUTILS_EXPORT KOLVAdvMerge {
 public:
  enum operation_t : std::int32_t {
    OP_NONE = 0,      // accepts no selectors
    OP_COLLAPSE = 1,  // "collapse" or "Collapse" in the rules file
    OP_DISCARD = 2,   // "discard" or "Discard"
    OP_MERGE = 3,     // "merge" or "Merge"; the only operation that takes exclusion groups
  };

  // Both lists empty.
  explicit KOLVAdvMerge(operation_t operation);
  // A deep copy: new selectors and new groups, in the source's order; null entries of a group
  // stay null. Throws only the allocator's exception, and then holds nothing.
  KOLVAdvMerge(const KOLVAdvMerge& other);
  // Replaces the content by a deep copy of `other` and releases what the target held; safe on
  // self-assignment. On an allocation failure the target is left unchanged.
  KOLVAdvMerge& operator=(const KOLVAdvMerge& other);
  // Deletes the selectors, then every group's selectors and the group itself, first to last.
  virtual ~KOLVAdvMerge();

  // True when the selector was appended and now belongs to the rule: false for a null pointer
  // or an OP_NONE rule, and the caller keeps the selector. `selector` must be a single heap
  // object. On an allocation failure the caller keeps it too.
  bool AddSelector(const KOLVAdvMergeSelection* selector);
  // True when the group (an empty one included) was appended and now belongs to the rule, with
  // its selectors: false for a null pointer or a rule other than OP_MERGE, and the caller keeps
  // it. The group and its non-null entries must be single heap objects.
  bool AddExclusion(const std::vector<const KOLVAdvMergeSelection*>* group);

  // Copies of the lists, in the order of addition; the pointees stay owned by the rule.
  std::vector<const KOLVAdvMergeSelection*> GetSelectors() const;
  std::vector<const std::vector<const KOLVAdvMergeSelection*>*> GetExclusion() const;
  operation_t GetOperation() const;

 private:
  void Release();

  std::vector<const KOLVAdvMergeSelection*> selectors;  // owned; never null entries
  std::vector<const std::vector<const KOLVAdvMergeSelection*>*> exclusions;  // owned; never null
  operation_t operation;  // constant after construction, but for assignment
};

#endif
