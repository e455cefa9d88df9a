#include "CheckerConfig.h"

#include <filesystem>
#include <fstream>

namespace {

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  return first == std::string::npos
             ? std::string()
             : text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c != ' ' && c != '\t') {
      out += c;
    }
  }
  return out;
}

}  // namespace

CheckerConfig CheckerConfig::ForRulesFile(const std::string& rulesFile) {
  CheckerConfig config;
  const std::filesystem::path folder = std::filesystem::u8path(rulesFile).parent_path();
  const std::filesystem::path path = folder / kFileName;
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    config.Read(path.u8string());
  }
  return config;
}

void CheckerConfig::Read(const std::string& path) {
  std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
  unsigned long number = 0;
  for (std::string line; problem_.empty() && std::getline(file, line);) {
    ++number;
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    if (key == "exclude" && equals != std::string::npos) {
      excluded_ += "," + WithoutBlanks(value);
    } else if (key == "severity" && FindingFilter::SeverityNamed(value)) {
      least_ = FindingFilter::SeverityNamed(value);
    } else {
      problem_ = path + ":" + std::to_string(number) +
                 ": expected \"exclude = CODE,...\" or \"severity = error|warning\"";
    }
  }
}

void CheckerConfig::ApplyTo(FindingFilter& filter, bool severityChosen) const {
  filter.Exclude(excluded_);
  if (least_ && !severityChosen) {
    filter.SetLeast(*least_);
  }
}
