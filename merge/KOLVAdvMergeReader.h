// Reads an advanced merge rules file (Advanced_Merge.xml) with Xerces-C++ and files every rule
// it makes in one of two rule maps owned by the caller: one keyed by S3DType value, one by
// ComponentClass value. The reader only inserts: filed rules belong to the maps' owner and
// outlive the reader. One Load per reader; a reader is used by one thread, but several readers
// may live side by side (each keeps the XML platform initialised while it lives). Load posts
// its duplicate-key warnings on the host's bus: readers on several threads need a bus that
// takes concurrent posts.
#ifndef KOLV_ADV_MERGE_READER_H
#define KOLV_ADV_MERGE_READER_H

#include <unordered_map>
#include <vector>

#include <xercesc/util/XercesDefs.hpp>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeSelection.h"
#include "KOLVFilePath.h"
#include "KOLVString.h"
#include "KOLVXMpLantUtilsExport.h"
#include "KOLVXercesInit.h"

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
class DOMLSParser;
class DOMNodeList;
XERCES_CPP_NAMESPACE_END

// A rule map: rules by S3DType or ComponentClass value. Its owner owns every rule in it.
typedef std::unordered_map<KOLVString, const KOLVAdvMerge*, KOLVStringHasher, KOLVStringEquals>
    KOLVAdvMergeRuleMap;

class KOLVXMPLANTUTILS_EXPORT KOLVAdvMergeReader {
 public:
  // Keeps references to both maps, which must outlive the reader's Load.
  KOLVAdvMergeReader(KOLVAdvMergeRuleMap& s3dTypeMap, KOLVAdvMergeRuleMap& componentClassMap);
  // Refers to the same maps; a copy of a used reader is used too.
  KOLVAdvMergeReader(const KOLVAdvMergeReader& other);
  KOLVAdvMergeReader& operator=(const KOLVAdvMergeReader&) = delete;
  // Touches neither the maps nor the rules.
  virtual ~KOLVAdvMergeReader();

  // Always true.
  bool IsValid() const;

  // Reads the rules file at `path` and files its rules. Returns
  //   the number of rules made, filed or not (a rule whose key is already in its map is
  //     counted, not filed, and fires a warning; one keyed by neither name is counted and
  //     dropped; bytes that are odd but leave every rule intact, such as NUL padding, fire a
  //     warning each); 0 for a well-formed file without MergeSet or Merge elements;
  //   1 when Xerces offers no "LS" implementation (nothing read; the reader stays unused);
  //   -1 when the reader was used before or the path is longer than 255 bytes in UTF-8
  //     (nothing is opened, and the reader is used all the same), or when the file is
  //     refused: a path that the host string repaired (its U+FFFD stand for bytes that were
  //     not UTF-8, so that the path may name another file: nothing is opened; a path that
  //     really holds U+FFFD is opened); no regular file (missing, unreadable, a directory, a
  //     named pipe or a device: nothing is read); larger than 2 MiB (not read); bytes that
  //     break the encoding that their byte order mark or declaration names (a byte order
  //     mark decides over a declared 8-bit encoding, and the file is read as the mark says),
  //     or that no rules file is written in (UCS-4, EBCDIC); not well-formed; beyond a limit
  //     of the rules-file format (entity references: the text they make, in content and
  //     attribute values, not their number, but for a backstop of 2,097,152 expansions that
  //     no file within the text bound meets without references that make no text of their
  //     own); referring to an external entity (external DTDs are not read, external entities
  //     are refused); expanding entities beyond the parser's memory; or an allocation failure
  //     inside the parse. The maps are then untouched, and the report goes to standard
  //     output: "Exception message is: \n", the message (with line and column for an error
  //     in the file), "\n"; or "Unexpected Exception \n" for any other exception.
  // An exception while rules are built (the allocator's) leaves Load; rules filed before stay.
  int Load(KOLVFilePath path);

 private:
  // The steps of Load; each returns -1 for missing structure, else a count of what it made.
  int DoMergeSet(const xercesc::DOMElement* mergeSet);
  int DoOneMerge(const xercesc::DOMElement* merge);
  int DoSelection(const xercesc::DOMElement* merge, KOLVAdvMerge* rule);
  int DoExclusion(const xercesc::DOMElement* merge, KOLVAdvMerge* rule);
  int MakeSelections(const xercesc::DOMElement* element,
                     std::vector<const KOLVAdvMergeSelection*>& selectors);
  int AddAttrSelector(const xercesc::DOMNodeList* attributes,
                      std::vector<const KOLVAdvMergeSelection*>& selectors, bool generic);
  int AddSpecialSelector(const xercesc::DOMElement* element,
                         std::vector<const KOLVAdvMergeSelection*>& selectors,
                         const char* attrName);

  // Null until the first Load that gets an "LS" implementation; then set for good (the parser
  // itself is released before that Load returns), marking the reader as used.
  xercesc::DOMLSParser* parser;
  KOLVAdvMergeRuleMap& s3dTypeMap;
  KOLVAdvMergeRuleMap& componentClassMap;
  KOLVXercesInit xercesInit;  // keeps the XML platform up exactly as long as the reader
};

#endif
