/*
 * Reads optional checker settings from a file in the rules file's folder and hands them to a
 * finding filter. The text is parsed line by line into excluded codes and a least severity, and
 * the first failure is kept as a problem text with its path. Applying the settings is a separate,
 * later step.
 */
#include "CheckerConfig.h"

#include <filesystem>
#include <sstream>

#include "KOLVLocalFile.h"
#include "KOLVTextPieces.h"

namespace {

// A config file is a few lines; a larger one is no config file.
constexpr std::uint64_t kMaxBytes = 64 * 1024;

// Dropping '\r' lets a file with CR LF line ends parse, since getline removes only the '\n'.
std::string Trimmed(const std::string& text) {
  return std::string(KOLVTrimmed(text, " \t\r"));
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
  const std::string path = (folder / kFileName).u8string();
  // Opened once, without waiting: a folder without the file, or with a directory, a named pipe
  // or a device of that name, has no settings.
  KOLVLocalFile file(path.c_str(), kMaxBytes);
  std::string text;
  if (file.GetStatus() == KOLVLocalFile::Status::kTooLarge) {
    config.problem_ = path + ": larger than 64 KiB: not a config file of the checker";
  } else if (file.GetStatus() == KOLVLocalFile::Status::kOpen && !file.ReadAll(text)) {
    config.problem_ = path + ": cannot be read";
  } else {
    // Also reached when no file was opened: the text is then empty and no setting changes.
    config.Read(path, text);
  }
  return config;
}

// Stops at the first bad line; settings from the lines before it stay in effect.
void CheckerConfig::Read(const std::string& path, const std::string& text) {
  std::istringstream lines(text);
  unsigned long number = 0;
  for (std::string line; problem_.empty() && std::getline(lines, line);) {
    ++number;
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    if (key == "exclude" && equals != std::string::npos) {
      // Lines add up: "A, B" and then "C" append ",A,B" and ",C".
      excluded_ += "," + WithoutBlanks(value);
    } else if (key == "severity" && FindingFilter::SeverityNamed(value)) {
      // A later severity line replaces an earlier one.
      least_ = FindingFilter::SeverityNamed(value);
    } else {
      problem_ = path + ":" + std::to_string(number) +
                 ": expected \"exclude = CODE,...\" or \"severity = error|warning\"";
    }
  }
}

// With severityChosen the filter keeps its own severity, but the exclusions still apply.
void CheckerConfig::ApplyTo(FindingFilter& filter, bool severityChosen) const {
  filter.Exclude(excluded_);
  if (least_ && !severityChosen) {
    filter.SetLeast(*least_);
  }
}
