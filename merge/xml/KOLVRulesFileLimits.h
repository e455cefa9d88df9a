// The limits of the rules-file format: how large a rules file may be, and bounds on what a
// document may make the parser hold that no rules file needs. Each is far above what a rules
// file can use and low enough that the parser's time and memory stay linear in the file. A file
// beyond one is refused as malformed, with a report that names the limit. Constants only.
#ifndef KOLV_RULES_FILE_LIMITS_H
#define KOLV_RULES_FILE_LIMITS_H

#include <cstdint>

struct KOLVRulesFileLimits {
  // The largest rules file, in bytes: 2 MiB, refused before it is read. A rule takes about
  // 120 bytes, so this holds some 17,000 rules, several times the few thousand of the largest
  // rules files in use (a load of 15,000 rules, 1.8 MB, takes about 0.3 s and 40 MB). Within
  // the other bounds, no file of this size can take the parser beyond its memory cap (88 MB)
  // or a second.
  static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{2} << 20;
  // Attributes on one element. The format reads at most three; the parser's attribute map
  // grows with the square of this number.
  static constexpr std::uint64_t kMaxAttributesPerElement = 64;
  // Distinct element and attribute names in the file. The format knows twelve; Xerces' name
  // pools search chains whose length grows with this number.
  static constexpr std::uint64_t kMaxDistinctNames = 1000;
  // Markup declarations, comments and processing instructions in the DOCTYPE (each attribute
  // of an ATTLIST counts). Rules files need none.
  static constexpr std::uint64_t kMaxDoctypeDeclarations = 1000;
  // Elements open at once. A rules file nests six deep.
  static constexpr std::uint64_t kMaxNestingDepth = 256;
  // Elements in the file. A rule has three to six, so a file of the largest size holds fewer
  // than 100,000 (each element costs the parser some 150 bytes; a file of empty elements
  // stops here after half a megabyte).
  static constexpr std::uint64_t kMaxElements = 131072;
  // Characters of text that entity references produce, all told, in content and in attribute
  // values: a short entity referenced many times would make the parser read far more than the
  // file holds. Rules files use no entities; how many references there are is not bounded.
  static constexpr std::uint64_t kMaxEntityText = 1 << 20;
  // MergeSet elements open at once. A Merge is read once for each MergeSet around it, so this
  // bounds how often one rule can be read; a rules file needs one.
  static constexpr std::uint64_t kMaxMergeSetNesting = 4;

  // The bounds that a document can pass while it is parsed.
  enum class Bound {
    kAttributesPerElement,
    kDistinctNames,
    kDoctypeDeclarations,
    kNestingDepth,
    kElements,
    kEntityText,
    kMergeSetNesting
  };

  // The limit of `bound`.
  static constexpr std::uint64_t Limit(Bound bound) {
    switch (bound) {
      case Bound::kAttributesPerElement:
        return kMaxAttributesPerElement;
      case Bound::kDistinctNames:
        return kMaxDistinctNames;
      case Bound::kDoctypeDeclarations:
        return kMaxDoctypeDeclarations;
      case Bound::kNestingDepth:
        return kMaxNestingDepth;
      case Bound::kElements:
        return kMaxElements;
      case Bound::kEntityText:
        return kMaxEntityText;
      case Bound::kMergeSetNesting:
        return kMaxMergeSetNesting;
    }
    return 0;
  }

  // What `bound` counts, in plain words that follow its limit ("64 attributes on one element").
  static constexpr const char* Describe(Bound bound) {
    switch (bound) {
      case Bound::kAttributesPerElement:
        return "attributes on one element";
      case Bound::kDistinctNames:
        return "distinct element and attribute names";
      case Bound::kDoctypeDeclarations:
        return "declarations in the DOCTYPE";
      case Bound::kNestingDepth:
        return "elements nested in each other";
      case Bound::kElements:
        return "elements";
      case Bound::kEntityText:
        return "characters of text produced by entity references";
      case Bound::kMergeSetNesting:
        return "MergeSet elements nested in each other";
    }
    return "";
  }
};

#endif
