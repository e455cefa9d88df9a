// Reads one xmplant-demo --json document into a StatisticsDocument as a stream of the JSON
// parser's events, never as a tree: each value is checked against StatisticsShape as it
// comes, a container the demo does not write is passed over whole, and nesting is bounded by
// StatisticsDocument::kMaxDepth. Stateless; safe from any thread.
#ifndef KOLV_TOOLS_STATISTICS_DOCUMENT_READER_H
#define KOLV_TOOLS_STATISTICS_DOCUMENT_READER_H

#include <istream>
#include <string_view>

#include "StatisticsDocument.h"

class StatisticsDocumentReader {
 public:
  // The document in `text`, or in what `input` yields up to its end; both throw
  // StatisticsDocument::Refused saying what is wrong with it (not naming any file).
  static StatisticsDocument FromText(std::string_view text);
  static StatisticsDocument FromStream(std::istream& input);
};

#endif
