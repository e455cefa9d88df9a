// The kinds of finding, each one row of KOLVFindingKinds.def: an id for the code that reports
// it, and from the row its code, severity, summary and message (filled by KOLVFindingMessage.h).
// Constants only: safe from any thread.
#ifndef KOLV_FINDING_KIND_H
#define KOLV_FINDING_KIND_H

#include <cstddef>

#include "KOLVAdvMergeFinding.h"

enum class KOLVFindingKind {
#define KOLV_FINDING_KIND(id, code, severity, summary, message) id,
#include "KOLVFindingKinds.def"
#undef KOLV_FINDING_KIND
};

// One row of the table.
struct KOLVFindingKindRow {
  KOLVFindingKind id;
  const char* code;  // "unknown-element"
  KOLVAdvMergeFinding::Severity severity;
  const char* summary;  // the docs' line for it
  const char* message;  // the text of a finding, with slots (KOLVFindingKinds.def); may be empty
};

// Every row, in the table's order (which is the order of the docs' tables).
inline constexpr KOLVFindingKindRow kKOLVFindingKinds[] = {
#define KOLV_FINDING_KIND(id, code, severity, summary, message) \
  {KOLVFindingKind::id, code, KOLVAdvMergeFinding::Severity::severity, summary, message},
#include "KOLVFindingKinds.def"
#undef KOLV_FINDING_KIND
};

// The row of `kind`.
constexpr const KOLVFindingKindRow& KOLVFindingKindOf(KOLVFindingKind kind) {
  return kKOLVFindingKinds[static_cast<std::size_t>(kind)];
}

// A finding of `kind`: its severity and code set from the row, the rest empty (for its message
// from the row, KOLVFindingOf<kind> in KOLVFindingMessage.h).
inline KOLVAdvMergeFinding KOLVFindingOf(KOLVFindingKind kind) {
  KOLVAdvMergeFinding finding;
  finding.severity = KOLVFindingKindOf(kind).severity;
  finding.code = KOLVFindingKindOf(kind).code;
  return finding;
}

#endif
