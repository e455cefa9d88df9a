/*
 * Builds a JSON record from each finding as it arrives and prints them all as one log when the run
 * ends. Add files a finding that names a file under the results and any other under the
 * notifications, and each kind has its own list of codes, whose positions the records store as
 * indexes. Document makes the descriptors from those same lists, so it belongs after the last Add,
 * and a list must never be reordered once a record points into it.
 */
#include "SarifLog.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "FindingHelp.h"
#include "JsonDocument.h"
#include "KOLVFindingKind.h"

namespace {

// Every severity but kError gives "warning", kNote as well; Add drops notes before a record asks
// for their level.
const char* LevelOf(KOLVAdvMergeFinding::Severity severity) {
  return severity == KOLVAdvMergeFinding::Severity::kError ? "error" : "warning";
}

// "duplicate-key" as "DuplicateKey": the friendly name consumers show beside the id.
std::string NameOf(const std::string& code) {
  std::string name;
  bool wordStarts = true;
  for (const char c : code) {
    if (c == '-') {
      wordStarts = true;
    } else {
      // The cast to unsigned char matters: toupper is undefined for the negative values a plain
      // char can hold.
      name += wordStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStarts = false;
    }
  }
  return name;
}

// A summary of the table of kinds as a sentence of plain text: no Markdown code marks, the
// first letter capital, a full stop at the end.
std::string SentenceOf(std::string_view summary) {
  std::string sentence;
  for (const char c : summary) {
    if (c != '`') {
      sentence += c;
    }
  }
  // An empty summary has no first letter to raise and comes out as a lone full stop.
  if (!sentence.empty()) {
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  }
  return sentence + ".";
}

// What the table of kinds says of `code`; every code a finding carries is one of its rows.
SarifLog::Json DescriptorOf(const std::string& code) {
  const auto row = std::find_if(std::begin(kKOLVFindingKinds), std::end(kKOLVFindingKinds),
                                [&](const KOLVFindingKindRow& kind) { return code == kind.code; });
  const std::string anchor = FindingHelp::AnchorOf(code);
  SarifLog::Json descriptor = {{"id", code}, {"name", NameOf(code)}};
  // A code without a row still gets its id, name and help link, and lacks only the descriptions
  // and the default level.
  if (row != std::end(kKOLVFindingKinds)) {
    const std::string summary = SentenceOf(row->summary);
    descriptor["shortDescription"] = {{"text", summary}};
    descriptor["fullDescription"] = {{"text", summary + " Explained in " + anchor + "."}};
    descriptor["defaultConfiguration"] = {{"level", LevelOf(row->severity)}};
  }
  descriptor["helpUri"] = SarifLog::kDocsUri + anchor;
  descriptor["help"] = {{"text", "See " + anchor + "."}};
  return descriptor;
}

}  // namespace

std::string SarifLog::UriOf(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  // "C:\..." or "C:/...": a path from the root of a drive.
  const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                     path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  const bool absolute = drive || (!path.empty() && (path[0] == '/' || path[0] == '\\'));
  std::string uri = !absolute ? "" : drive ? "file:///" : "file://";
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(path[i]);
    if (byte == '\\') {
      // The colon stays bare only as the second character of a drive path. In a relative path such
      // as "a:b" it becomes "%3A", since a bare one would make "a" read as a URI scheme.
      uri += '/';
    } else if (std::isalnum(byte) || std::string_view("-._~/").find(path[i]) != std::string::npos ||
               (drive && i == 1)) {
      uri += path[i];
    } else {
      // The byte is unsigned, so both halves lie between 0 and 15 and index kHex within its
      // digits: 0xC3 gives "%C3".
      uri += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return uri;
}

// A new code goes at the end, so the indexes handed out earlier stay valid.
std::size_t SarifLog::Codes::IndexOf(const std::string& code) {
  const auto found = std::find(seen.begin(), seen.end(), code);
  if (found != seen.end()) {
    return static_cast<std::size_t>(found - seen.begin());
  }
  seen.push_back(code);
  return seen.size() - 1;
}

SarifLog::Json SarifLog::Codes::Descriptors() const {
  Json descriptors = Json::array();
  for (const std::string& code : seen) {
    descriptors.push_back(DescriptorOf(code));
  }
  return descriptors;
}

void SarifLog::Add(const KOLVAdvMergeFinding& finding) {
  // Leaving before IndexOf keeps a code that only notes carry out of the descriptors.
  if (finding.severity == KOLVAdvMergeFinding::Severity::kNote) {
    return;
  }
  if (finding.file.empty()) {
    notifications_.push_back(Notification(finding, notificationKinds_.IndexOf(finding.code)));
  } else {
    results_.push_back(Result(finding, rules_.IndexOf(finding.code)));
  }
}

SarifLog::Json SarifLog::Result(const KOLVAdvMergeFinding& finding, std::size_t ruleIndex) {
  Json physical = {{"artifactLocation", {{"uri", UriOf(finding.file)}}}};
  if (finding.line != 0) {
    physical["region"] = {{"startLine", finding.line}};
    if (finding.column != 0) {
      physical["region"]["startColumn"] = finding.column;
    }
  }
  // The JSON library turns a braced list of pairs that each start with a string into an object, so
  // whatever must be an array is made with Json::array. The value of "ruleIndex" is the position
  // of this code in the driver's "rules".
  Json result = {{"ruleId", finding.code},
                 {"ruleIndex", ruleIndex},
                 {"level", LevelOf(finding.severity)},
                 {"message", {{"text", finding.message}}},
                 {"locations", Json::array({{{"physicalLocation", physical}}})}};
  if (!finding.fix.empty()) {
    result["fixes"] = Json::array({Fix(finding)});
  }
  return result;
}

// The finding's edits as one fix of its file: each a replacement of bytes.
SarifLog::Json SarifLog::Fix(const KOLVAdvMergeFinding& finding) {
  Json replacements = Json::array();
  for (const KOLVAdvMergeFinding::Edit& edit : finding.fix) {
    // The byte range is written for every edit, the line and column only when the edit has them.
    Json deleted = {{"byteOffset", edit.offset}, {"byteLength", edit.length}};
    if (edit.line != 0) {
      deleted["startLine"] = edit.line;
      deleted["startColumn"] = edit.column;
    }
    replacements.push_back(
        {{"deletedRegion", deleted}, {"insertedContent", {{"text", edit.text}}}});
  }
  // The description quotes the first edit alone, however many there are. Calling front() needs at
  // least one, which Result checks before it calls here.
  const KOLVAdvMergeFinding::Edit& first = finding.fix.front();
  return {{"description",
           {{"text", "Replace the text at line " + std::to_string(first.line) + " with \"" +
                         first.text + "\"."}}},
          {"artifactChanges", Json::array({{{"artifactLocation", {{"uri", UriOf(finding.file)}}},
                                            {"replacements", replacements}}})}};
}

// A finding about the environment the checker ran in: the variable as a logical location.
SarifLog::Json SarifLog::Notification(const KOLVAdvMergeFinding& finding,
                                      std::size_t descriptorIndex) {
  // The index counts within the driver's "notifications", a separate list from "rules".
  Json notification = {{"descriptor", {{"id", finding.code}, {"index", descriptorIndex}}},
                       {"level", LevelOf(finding.severity)},
                       {"message", {{"text", finding.message}}}};
  if (!finding.variable.empty()) {
    notification["locations"] =
        Json::array({{{"logicalLocations",
                       Json::array({{{"name", finding.variable}, {"kind", "variable"}}})}}});
  }
  return notification;
}

SarifLog::Json SarifLog::Document(ExitStatus status) const {
  Json driver = {{"name", "xmplant-rules"},
                 {"version", version_},
                 {"semanticVersion", version_},
                 {"informationUri", std::string(kDocsUri) + "README.md"},
                 {"rules", rules_.Descriptors()}};
  if (!notificationKinds_.seen.empty()) {
    driver["notifications"] = notificationKinds_.Descriptors();
  }
  // The analysis ran to its end whenever there is a log: its findings, errors among them,
  // are what the exit status reports.
  Json invocation = {{"executionSuccessful", true}, {"exitCode", static_cast<int>(status)}};
  if (!notifications_.empty()) {
    invocation["toolExecutionNotifications"] = notifications_;
  }
  // The "results" array is written even when empty, as results_ starts out as an array and not as
  // null.
  return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
          {"version", "2.1.0"},
          {"runs", Json::array({{{"tool", {{"driver", driver}}},
                                 {"invocations", Json::array({invocation})},
                                 {"results", results_}}})}};
}

// Nothing goes to the stream before this call, so a run that never gets here leaves no partial
// log.
void SarifLog::End(ExitStatus status) {
  JsonDocument::Print(out_, Document(status));
}
