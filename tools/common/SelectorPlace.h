// Where a rule's selector is written in its rules file: the attribute that holds its name and
// the one that holds its value (`ComponentClass="Nozzle"` on the Selection or an Exclusion, or
// the Name and Value of an ItemAttribute or GenericAttribute in them), found from where the
// reader made the rule (RulePositions). Found only when the element holds exactly one
// selector of that name and value, each written as it reads (no reference in it), so that a
// finding or a fix never lands on other text. Pure functions over the file's bytes.
#ifndef KOLV_TOOLS_SELECTOR_PLACE_H
#define KOLV_TOOLS_SELECTOR_PLACE_H

#include <optional>
#include <string_view>

#include "HostRules.h"
#include "KOLVStartTag.h"

class SelectorPlace {
 public:
  using Span = KOLVStartTag::Range;  // bytes of the file, from 0

  Span name;   // the selector's name as written
  Span value;  // its value, inside the quotes
  // Of the attribute that is the selector, or of the element whose Name and Value it is.
  unsigned long line = 0;
  unsigned long column = 0;

  // The selector in the element that starts at `line` and `column` (from 1) of `bytes`: in the
  // Selection of a Merge, or in an Exclusion itself (`exclusion`). None when it is not there
  // exactly once.
  static std::optional<SelectorPlace> Find(std::string_view bytes, unsigned long line,
                                           unsigned long column, bool exclusion,
                                           const hostrules::Selector& selector);
};

#endif
