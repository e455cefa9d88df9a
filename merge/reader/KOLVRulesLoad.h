// The load of a rules file behind KOLVAdvMergeReader::Load, for whoever needs more than its
// count: the checker, the tests and the fuzz targets. It takes the two maps and a reporter (if
// non-null, it is notified of every decision and finding; null: nothing is composed) and
// returns what happened by value, the refusal included, printing nothing. One object may run
// several loads into the same maps; one thread at a time. It keeps the XML platform up while it
// lives (and so may throw what initialising it throws). Filed rules belong to the maps' owner.
#ifndef KOLV_RULES_LOAD_H
#define KOLV_RULES_LOAD_H

#include <cstddef>
#include <ostream>
#include <string>

#include "KOLVAdvMergeReader.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVFilePath.h"
#include "KOLVRulesFileParser.h"
#include "KOLVXercesInit.h"

class KOLVRulesLoad {
 public:
  // What one load did.
  struct Result {
    // What Load returns: the rules made; 1 when Xerces has no "LS" implementation; -1 for a
    // path that does not fit or a refused file.
    int count = 0;
    // The parser, when one was made (the reader is used from then on); it was released
    // before the load returned, so it is only compared with null.
    xercesc::DOMLSParser* parser = nullptr;
    bool refused = false;  // the file was refused; refusal says why
    KOLVRulesFileParser::Failure refusal;

    // The refusal as the host interface has it on standard output: "Exception message is: \n",
    // the message (with line and column for an error in the file; control characters, bidi
    // controls and line separators in it escaped as KOLVVisibleText shows them), "\n"; or
    // "Unexpected Exception \n"; nothing for a load that was not refused or had no message.
    // The line between the two line ends holds at most 127 characters: a long message is
    // shortened so that the line and column still fit.
    void PrintRefusal(std::ostream& out) const;
  };

  KOLVRulesLoad(KOLVAdvMergeRuleMap& s3dTypeMap, KOLVAdvMergeRuleMap& componentClassMap,
                KOLVAdvMergeReporter* reporter)
      : s3dTypeMap_(s3dTypeMap), componentClassMap_(componentClassMap), reporter_(reporter) {}

  // Loads the rules file at `path`: a path longer than 255 bytes in UTF-8 is not opened (the
  // parser is made, so a reader is used all the same); the file is opened once and read once
  // (see KOLVRulesFileParser::Parse).
  Result FromFile(const KOLVFilePath& path) const;
  // Loads `size` bytes at `bytes` as the content of a rules file named `name` (UTF-8; named in
  // messages and findings only), through the same stream, checks and grammar as a file.
  Result FromBytes(const void* bytes, std::size_t size, const char* name) const;

 private:
  template <typename Parse>
  Result Run(const char* name, Parse parse) const;
  Result PathTooLong(const std::string& path) const;

  KOLVAdvMergeRuleMap& s3dTypeMap_;
  KOLVAdvMergeRuleMap& componentClassMap_;
  KOLVAdvMergeReporter* reporter_;  // borrowed; null for none
  KOLVXercesInit xml_;              // the XML platform is up while this object lives
};

#endif
