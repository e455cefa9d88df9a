// The names of the slots that the messages of KOLVFindingKinds.def hold, each a constant that
// binds a value to its slot: `kolv_slot::kPath = shown` fills "%{path}". A row may name only
// these; a new name is a new line below. Constants only: safe from any thread.
#ifndef KOLV_SLOT_H
#define KOLV_SLOT_H

#include "KOLVSlotValue.h"

// A value bound to the slot named `Name`; borrowed like the value itself.
template <const char* Name>
struct KOLVNamedValue {
  KOLVSlotValue value;
};

// The name of a slot as a type, so that the call that fills a message is checked against the
// row's slots when it is compiled.
template <const char* Name>
class KOLVSlot {
 public:
  static constexpr const char* kName = Name;

  // A binding, not an assignment: the slot itself is a constant and stays as it is.
  KOLVNamedValue<Name> operator=(KOLVSlotValue value) const { return {value}; }
};

// kolv_slot::kKeyName is the slot "%{key-name}".
#define KOLV_SLOT(constant, name)                \
  inline constexpr char constant##Text[] = name; \
  inline constexpr KOLVSlot<constant##Text> constant{};

namespace kolv_slot {
KOLV_SLOT(kArticleName, "article-name")
KOLV_SLOT(kBlanks, "blanks")
KOLV_SLOT(kCase, "case")
KOLV_SLOT(kCharacter, "character")
KOLV_SLOT(kComment, "comment")
KOLV_SLOT(kEntries, "entries")
KOLV_SLOT(kError, "error")
KOLV_SLOT(kExcluded, "excluded")
KOLV_SLOT(kFirst, "first")
KOLV_SLOT(kGroup, "group")
KOLV_SLOT(kHow, "how")
KOLV_SLOT(kKey, "key")
KOLV_SLOT(kKeyName, "key-name")
KOLV_SLOT(kKeyed, "keyed")
KOLV_SLOT(kLine, "line")
KOLV_SLOT(kMerged, "merged")
KOLV_SLOT(kModels, "models")
KOLV_SLOT(kName, "name")
KOLV_SLOT(kNamed, "named")
KOLV_SLOT(kNearest, "nearest")
KOLV_SLOT(kNearestItems, "nearest-items")
KOLV_SLOT(kNearestModels, "nearest-models")
KOLV_SLOT(kNoModel, "no-model")
KOLV_SLOT(kOperation, "operation")
KOLV_SLOT(kPath, "path")
KOLV_SLOT(kQuotedName, "quoted-name")
KOLV_SLOT(kSection, "section")
KOLV_SLOT(kShadowed, "shadowed")
KOLV_SLOT(kUtf16, "utf16")
KOLV_SLOT(kValue, "value")
KOLV_SLOT(kWhy, "why")
KOLV_SLOT(kWritten, "written")
}  // namespace kolv_slot

#undef KOLV_SLOT

#endif
