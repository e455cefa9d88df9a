// The Xerces DOM parser of rules files: a DOMLSParserImpl that builds only what the reader
// reads (elements and their attributes; no text, comments or processing instructions) and
// stops the parse, by throwing BoundPassed out of parse(), as soon as the document passes a
// bound of KOLVRulesFileLimits. One parser per parse, on one thread. Made with new on its memory
// manager and ended with release(), like any DOMLSParser; the document belongs to it. The one
// place that reaches Xerces' scanner, an internal class, for the parser's line and column.
#ifndef KOLV_BOUNDED_DOMLS_PARSER_H
#define KOLV_BOUNDED_DOMLS_PARSER_H

#include <cstddef>
#include <cstdint>

#include <xercesc/framework/MemoryManager.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>

#include "KOLVEncodingCheck.h"
#include "KOLVRulesFileLimits.h"

class KOLVBoundedDOMLSParser : public xercesc::DOMLSParserImpl {
 public:
  // What parse() throws when the document passes a bound, and where the parser was then.
  struct BoundPassed {
    KOLVRulesFileLimits::Bound bound;
    XMLFileLoc line;
    XMLFileLoc column;
  };

  // The parser, allocating from `memory`, of a file whose bytes pass `source` before the parser
  // reads them (both must outlive it): what the file's start tags write in their attribute
  // values is the source's count, so that the values' text beyond it is entity text.
  KOLVBoundedDOMLSParser(xercesc::MemoryManager* memory, const KOLVEncodingCheck& source);

  // The document's content: elements are counted, the rest is not kept.
  void startElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                    const XMLCh* const elemPrefix,
                    const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                    const XMLSize_t attrCount, const bool isEmpty, const bool isRoot) override;
  void endElement(const xercesc::XMLElementDecl& elemDecl, const unsigned int urlId,
                  const bool isRoot, const XMLCh* const elemPrefix) override;
  void docCharacters(const XMLCh* const chars, const XMLSize_t length,
                     const bool cdataSection) override;
  void docComment(const XMLCh* const comment) override;
  void docPI(const XMLCh* const target, const XMLCh* const data) override;
  void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length,
                           const bool cdataSection) override;
  // Each reference to an entity in content: the text it produces is counted. References in
  // attribute values are expanded without a call: startElement counts their text.
  void startEntityReference(const xercesc::XMLEntityDecl& entDecl) override;

  // The DOCTYPE: every declaration, comment and processing instruction is counted.
  void attDef(const xercesc::DTDElementDecl& elemDecl, const xercesc::DTDAttDef& attDef,
              const bool ignoring) override;
  void doctypeComment(const XMLCh* const comment) override;
  void doctypePI(const XMLCh* const target, const XMLCh* const data) override;
  void elementDecl(const xercesc::DTDElementDecl& decl, const bool isIgnored) override;
  void entityDecl(const xercesc::DTDEntityDecl& entityDecl, const bool isPEDecl,
                  const bool isIgnored) override;
  void notationDecl(const xercesc::XMLNotationDecl& notDecl, const bool isIgnored) override;

 protected:
  // Where the parser is in the file: the line and column it has reached while it parses
  // (during a document handler, the end of what the handler is told of), 0 and 0 when the
  // scanner knows none.
  struct Position {
    XMLFileLoc line;
    XMLFileLoc column;
  };
  Position Where() const;

 private:
  // The names seen so far, by the address of the document's pooled copy (one per distinct
  // name): open addressing in a fixed table that the bound keeps at most half full.
  class NameSet {
   public:
    // Adds `name`; returns the number of distinct names so far.
    std::uint64_t Add(const XMLCh* name);

   private:
    static constexpr std::size_t kSlots = 2048;
    static_assert(kSlots >= 2 * (KOLVRulesFileLimits::kMaxDistinctNames + 1), "half full");
    const XMLCh* slots_[kSlots] = {};
    std::uint64_t size_ = 0;
  };

  // Throws BoundPassed for kEntityText when the text entity references made, in content and in
  // attribute values, is above its limit.
  void EnforceEntityText() const;
  // Throws BoundPassed for `bound` when `count` is above its limit.
  void Enforce(KOLVRulesFileLimits::Bound bound, std::uint64_t count) const;
  // Throws BoundPassed for `bound`, where the parser is.
  [[noreturn]] void Refuse(KOLVRulesFileLimits::Bound bound) const;
  void CountDeclaration() {
    Enforce(KOLVRulesFileLimits::Bound::kDoctypeDeclarations, ++declarations_);
  }

  std::uint64_t elements_ = 0;  // made so far
  const KOLVEncodingCheck& source_;
  std::uint64_t entityText_ = 0;       // characters produced by entity references in content so far
  std::uint64_t valueText_ = 0;        // of the attribute values written in start tags so far
  std::uint64_t entityValueText_ = 0;  // of those in start tags of entities' text, so far
  std::uint64_t depth_ = 0;            // elements open now
  std::uint64_t mergeSets_ = 0;        // MergeSet elements open now
  std::uint64_t declarations_ = 0;     // in the DOCTYPE so far
  NameSet names_;
};

#endif
