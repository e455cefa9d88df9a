// What the start of a model file says about the document before its root element: whether,
// as far as the bytes at hand show, the root element comes with no document type declaration
// before it. Such a document has no DTD to give attribute defaults or entities, and so a
// parser that checks well-formedness alone reads it exactly as a full one does. A pure
// function over bytes.
#ifndef KOLV_TOOLS_MODEL_PROLOGUE_H
#define KOLV_TOOLS_MODEL_PROLOGUE_H

#include <string_view>

class ModelPrologue {
 public:
  // True when `start`, the first bytes of a file, holds the start of the root element after
  // nothing but a byte order mark, an XML declaration, processing instructions, comments and
  // white space. False for a document type declaration, for anything else before the root,
  // and when the bytes end before the root begins. UTF-16 and UTF-32 are read by their ASCII
  // characters, their zero bytes left out.
  static bool RootWithoutDoctype(std::string_view start);
};

#endif
