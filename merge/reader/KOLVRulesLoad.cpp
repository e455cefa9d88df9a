// A load: the path checked, the file parsed once (its bytes kept by the report, if any, as the
// parser reads them), the grammar run over the document, and the file's lines handed to the
// reporter once at the end. The report is made only for a reporter, so a host's load composes
// no text.
#include "KOLVRulesLoad.h"

#include <optional>
#include <string>
#include <string_view>

#include <xercesc/dom/DOMDocument.hpp>

#include "KOLVRulesGrammar.h"
#include "KOLVRulesReport.h"
#include "KOLVSourceLines.h"
#include "KOLVStringUtf8.h"
#include "KOLVVisibleText.h"
#include "KOLVWarningEvent.h"

namespace {

// The longest path opened, in UTF-8 bytes.
constexpr std::size_t kPathBytes = 255;
// The most characters of the refusal's message line.
constexpr std::size_t kRefusalCharacters = 127;

// `message` as it may be printed, shortened to `room` characters between characters of the
// message, so that no escape is cut in half.
std::string VisiblePrefix(std::string_view message, std::size_t room) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < message.size();) {
    std::size_t next = at + 1;
    while (next < message.size() && !KOLVSourceLines::StartsCharacter(message[next])) {
      ++next;
    }
    const std::string piece = KOLVVisibleText(message.substr(at, next - at));
    characters += KOLVSourceLines::Characters(piece);
    if (characters > room) {
      break;
    }
    shown += piece;
    at = next;
  }
  return shown;
}

// The host's warning for each oddity of a file that loads all the same, a fixed text as the
// host's warnings are: what a checker reports with its place, the host learns in a line.
void WarnHostOfOddBytes(const KOLVEncodingCheck& check) {
  using Oddity = KOLVEncodingCheck::Oddity;
  for (const auto& [oddity, text] :
       {std::pair{Oddity::kUtf8DeclaredUtf16,
                  "The rules file is UTF-8 but declares UTF-16. It is read as UTF-8."},
        {Oddity::kBomOverridesDeclaration,
         "The rules file's byte order mark and encoding declaration differ. It is read as the "
         "byte order mark says."},
        {Oddity::kNulPadding, "The rules file ends in NUL bytes. They are not read."},
        {Oddity::kStrayUtf16Byte,
         "The rules file ends in half a UTF-16 character. It is not read."}}) {
    if (check.GetOddity(oddity).line != 0) {
      KOLVWarningEvent::Fire(text);
    }
  }
}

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
    // obeys, and no line of it can pass for another report. The place is kept whole; the
    // message gives way, so that the line keeps to the interface's 127 characters.
    const std::string place = refusal.located ? " at line " + std::to_string(refusal.line) +
                                                    ", column " + std::to_string(refusal.column)
                                              : std::string();
    out << "Exception message is: \n"
        << VisiblePrefix(refusal.message.Get(), kRefusalCharacters - place.size()) << place << "\n";
  }
}

KOLVRulesLoad::Result KOLVRulesLoad::FromFile(const KOLVFilePath& path) const {
  const KOLVString text = path.GetPath();
  const std::string utf8 = KOLVUtf8Of(text);
  if (utf8.size() > kPathBytes) {
    return PathTooLong(utf8);
  }
  return Run(utf8.c_str(), [&](KOLVRulesFileParser& parser) {
    return parser.Parse(utf8.c_str(), KOLVIsRepaired(text));
  });
}

// A path that does not fit is not opened: cut short, it could name another file. The parser
// is made all the same, as by any load that reaches the path, so the reader is used.
KOLVRulesLoad::Result KOLVRulesLoad::PathTooLong(const std::string& path) const {
  KOLVRulesFileParser rulesFile;
  Result result;
  const bool noImplementation =
      rulesFile.MakeParser() == KOLVRulesFileParser::Outcome::kNoImplementation;
  result.parser = rulesFile.GetParser();
  result.count = noImplementation ? 1 : -1;
  if (reporter_ != nullptr && !noImplementation) {
    KOLVRulesReport(*reporter_, path).PathTooLong(path.size());
  }
  return result;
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
  const auto handOverLines = [&] {
    if (report) {
      reporter_->RulesFileLines(report->TakeLines());
    }
  };
  KOLVRulesFileParser rulesFile;
  rulesFile.SetElementSink(report ? &*report : nullptr);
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
      handOverLines();
      return result;
    case KOLVRulesFileParser::Outcome::kParsed:
      break;
  }
  WarnHostOfOddBytes(rulesFile.GetEncodingCheck());
  if (report) {
    report->OddBytes(rulesFile.GetEncodingCheck());
  }
  result.count = KOLVRulesGrammar(s3dTypeMap_, componentClassMap_, report ? &*report : nullptr)
                     .Document(*rulesFile.GetDocument());
  handOverLines();
  return result;
}
