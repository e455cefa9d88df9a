#include "KOLVAdvMerge.h"

#include <memory>
#include <utility>

namespace {

using SelectorList = std::vector<const KOLVAdvMergeSelection*>;

void DeleteSelectors(const SelectorList& list) {
  for (const KOLVAdvMergeSelection* selector : list) {
    delete selector;
  }
}

// New selectors equal to those of `list`, nulls kept; on an allocation failure the ones
// already made are deleted before the exception leaves.
SelectorList CopySelectors(const SelectorList& list) {
  SelectorList copy;
  copy.reserve(list.size());
  try {
    for (const KOLVAdvMergeSelection* selector : list) {
      copy.push_back(selector ? new KOLVAdvMergeSelection(*selector) : nullptr);
    }
  } catch (...) {
    DeleteSelectors(copy);
    throw;
  }
  return copy;
}

}  // namespace

KOLVAdvMerge::KOLVAdvMerge(operation_t operation) : operation(operation) {}

KOLVAdvMerge::KOLVAdvMerge(const KOLVAdvMerge& other)
    : selectors(CopySelectors(other.selectors)), operation(other.operation) {
  try {
    exclusions.reserve(other.exclusions.size());
    for (const SelectorList* group : other.exclusions) {
      // The group exists before its selectors are made, so that no allocation can fail while
      // new selectors are held by nothing.
      auto copy = std::make_unique<SelectorList>();
      *copy = CopySelectors(*group);
      exclusions.push_back(copy.release());  // cannot throw: reserved
    }
  } catch (...) {
    Release();
    throw;
  }
}

KOLVAdvMerge& KOLVAdvMerge::operator=(const KOLVAdvMerge& other) {
  KOLVAdvMerge copy(other);  // made first, so self-assignment and failures leave us intact
  std::swap(selectors, copy.selectors);
  std::swap(exclusions, copy.exclusions);
  std::swap(operation, copy.operation);
  return *this;  // `copy` now releases what this rule held
}

KOLVAdvMerge::~KOLVAdvMerge() {
  Release();
}

void KOLVAdvMerge::Release() {
  DeleteSelectors(selectors);
  selectors.clear();
  for (const SelectorList* group : exclusions) {
    DeleteSelectors(*group);
    delete group;
  }
  exclusions.clear();
}

bool KOLVAdvMerge::AddSelector(const KOLVAdvMergeSelection* selector) {
  if (operation == OP_NONE || !selector) {
    return false;
  }
  selectors.push_back(selector);
  return true;
}

bool KOLVAdvMerge::AddExclusion(const std::vector<const KOLVAdvMergeSelection*>* group) {
  if (operation != OP_MERGE || !group) {
    return false;
  }
  exclusions.push_back(group);
  return true;
}

std::vector<const KOLVAdvMergeSelection*> KOLVAdvMerge::GetSelectors() const {
  return selectors;
}

std::vector<const std::vector<const KOLVAdvMergeSelection*>*> KOLVAdvMerge::GetExclusion() const {
  return exclusions;
}

KOLVAdvMerge::operation_t KOLVAdvMerge::GetOperation() const {
  return operation;
}
