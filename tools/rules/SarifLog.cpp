#include "SarifLog.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "FindingHelp.h"
#include "JsonDocument.h"

namespace {

const char* LevelOf(KOLVAdvMergeFinding::Severity severity) {
  return severity == KOLVAdvMergeFinding::Severity::kError ? "error" : "warning";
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
      uri += '/';
    } else if (std::isalnum(byte) || std::string_view("-._~/").find(path[i]) != std::string::npos ||
               (drive && i == 1)) {
      uri += path[i];
    } else {
      uri += {'%', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return uri;
}

std::size_t SarifLog::RuleIndex(const std::string& code) {
  const auto found = std::find(codes_.begin(), codes_.end(), code);
  if (found != codes_.end()) {
    return static_cast<std::size_t>(found - codes_.begin());
  }
  codes_.push_back(code);
  return codes_.size() - 1;
}

void SarifLog::Add(const KOLVAdvMergeFinding& finding) {
  if (finding.severity == KOLVAdvMergeFinding::Severity::kNote) {
    return;
  }
  results_.push_back(Result(finding, RuleIndex(finding.code)));
}

SarifLog::Json SarifLog::Result(const KOLVAdvMergeFinding& finding, std::size_t ruleIndex) const {
  Json result = {{"ruleId", finding.code},
                 {"ruleIndex", ruleIndex},
                 {"level", LevelOf(finding.severity)},
                 {"message", {{"text", finding.message}}}};
  if (!finding.variable.empty()) {
    result["locations"] =
        Json::array({{{"logicalLocations",
                       Json::array({{{"name", finding.variable}, {"kind", "variable"}}})}}});
    return result;
  }
  Json physical = {{"artifactLocation", {{"uri", UriOf(finding.file)}}}};
  if (finding.line != 0) {
    physical["region"] = {{"startLine", finding.line}};
    if (finding.column != 0) {
      physical["region"]["startColumn"] = finding.column;
    }
  }
  result["locations"] = Json::array({{{"physicalLocation", physical}}});
  return result;
}

SarifLog::Json SarifLog::Document() const {
  Json rules = Json::array();
  for (const std::string& code : codes_) {
    rules.push_back(
        {{"id", code}, {"help", {{"text", "See " + FindingHelp::AnchorOf(code) + "."}}}});
  }
  Json driver = {{"name", "xmplant-rules"}, {"version", version_}, {"rules", rules}};
  return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
          {"version", "2.1.0"},
          {"runs", Json::array({{{"tool", {{"driver", driver}}}, {"results", results_}}})}};
}

void SarifLog::End(ExitStatus) {
  JsonDocument::Print(out_, Document());
}
