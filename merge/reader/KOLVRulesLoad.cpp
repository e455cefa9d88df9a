// A load: the path checked, the file parsed once (its bytes shown to the report, if any, as
// the parser reads them), the grammar run over the document. The report is made only for a
// reporter, so a host's load composes no text.
#include "KOLVRulesLoad.h"

#include <cstring>
#include <optional>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>

#include "KOLVRulesGrammar.h"
#include "KOLVRulesReport.h"
#include "KOLVVisibleText.h"

namespace {

// The longest path opened, in UTF-8 bytes.
constexpr std::size_t kPathBytes = 255;

}  // namespace

void KOLVRulesLoad::Result::PrintRefusal(std::ostream& out) const {
  using Kind = KOLVRulesFileParser::Failure::Kind;
  if (!refused) {
    return;
  }
  if (refusal.kind == Kind::kUnexpected) {
    out << "Unexpected Exception \n";
  } else if (refusal.kind == Kind::kMessage) {
    // The message may quote the path or the file: escaped, it is one line that no terminal
    // obeys, and no line of it can pass for another report.
    out << "Exception message is: \n" << KOLVVisibleText(refusal.message.Get());
    if (refusal.located) {
      out << " at line " << refusal.line << ", column " << refusal.column;
    }
    out << "\n";
  }
}

KOLVRulesLoad::Result KOLVRulesLoad::FromFile(const KOLVFilePath& path) const {
  // A path that does not fit must not be opened cut short: it could name another file. One
  // byte more than the limit tells a host string that cuts from one that refuses.
  char utf8Path[kPathBytes + 2];
  const bool pathFits = !path.GetPath().convertToUTF8(utf8Path, sizeof utf8Path).Failed() &&
                        std::strlen(utf8Path) <= kPathBytes;
  if (!pathFits) {
    Result result;
    result.count = -1;
    if (reporter_ != nullptr) {
      const std::string name = path.GetPath().ToUTF8();
      KOLVRulesReport(*reporter_, name).PathTooLong(name.size());
    }
    return result;
  }
  return Run(utf8Path, [&](KOLVRulesFileParser& parser) {
    return parser.Parse(utf8Path, path.GetPath().IsRepaired());
  });
}

KOLVRulesLoad::Result KOLVRulesLoad::FromBytes(const void* bytes, std::size_t size,
                                               const char* name) const {
  return Run(name,
             [&](KOLVRulesFileParser& parser) { return parser.ParseBytes(bytes, size, name); });
}

template <typename Parse>
KOLVRulesLoad::Result KOLVRulesLoad::Run(const char* name, Parse parse) const {
  std::optional<KOLVRulesReport> report;
  if (reporter_ != nullptr) {
    report.emplace(*reporter_, name);
  }
  KOLVRulesFileParser rulesFile;
  rulesFile.SetElementObserver(report ? &*report : nullptr);
  const KOLVRulesFileParser::Outcome outcome = parse(rulesFile);
  Result result;
  result.parser = rulesFile.GetParser();
  switch (outcome) {
    case KOLVRulesFileParser::Outcome::kNoImplementation:
      result.count = 1;
      return result;
    case KOLVRulesFileParser::Outcome::kRefused:
      result.count = -1;
      result.refused = true;
      result.refusal = rulesFile.GetFailure();
      if (report) {
        report->Refused(result.refusal);
      }
      return result;
    case KOLVRulesFileParser::Outcome::kParsed:
      break;
  }
  if (report) {
    report->OddBytes(rulesFile.GetEncodingCheck());
  }
  result.count = KOLVRulesGrammar(s3dTypeMap_, componentClassMap_, report ? &*report : nullptr)
                     .Document(*rulesFile.GetDocument());
  return result;
}
