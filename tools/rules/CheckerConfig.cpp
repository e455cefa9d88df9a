#include "CheckerConfig.h"

#include <filesystem>
#include <sstream>

#include "KOLVLocalFile.h"
#include "KOLVTextPieces.h"

namespace {

// A config file is a few lines; a larger one is no config file.
constexpr std::uint64_t kMaxBytes = 64 * 1024;

// What an editor may write before the first line of a UTF-8 file.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Whether `path` names a symbolic link: when opening it found nothing, one that leads nowhere.
bool IsLink(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_symlink(std::filesystem::u8path(path), error);
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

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
  const std::filesystem::path folder = std::filesystem::u8path(rulesFile).parent_path();
  const std::string path = (folder / kFileName).u8string();
  // Opened once, without waiting: a directory, a named pipe or a device of that name is closed
  // again unread, and gives no settings, as nothing at the name does.
  KOLVLocalFile file(path.c_str(), kMaxBytes);
  std::string text;
  CheckerConfig config;
  switch (file.GetStatus()) {
    case KOLVLocalFile::Status::kOpen:
      if (file.ReadAll(text)) {
        return FromText(path, text);
      }
      config.problem_ = path + ": cannot be read";
      break;
    case KOLVLocalFile::Status::kTooLarge:
      config.problem_ = path + ": larger than 64 KiB: not a config file of the checker";
      break;
    case KOLVLocalFile::Status::kCannotOpen:
      // Windows refuses to open a directory as a file, where POSIX opens it and tells.
      if (!file.Absent() && !IsDirectory(path)) {
        config.problem_ = path + ": cannot be opened: " + file.OpenError().message();
      } else if (IsLink(path)) {
        config.problem_ = path + ": a link to nothing: not read";
      }
      break;
    case KOLVLocalFile::Status::kNotRegular:
    case KOLVLocalFile::Status::kUnfaithfulPath:
      break;
  }
  return config;
}

CheckerConfig CheckerConfig::FromText(const std::string& path, const std::string& text) {
  CheckerConfig config;
  const std::size_t bom = text.rfind(kByteOrderMark, 0) == 0 ? sizeof kByteOrderMark - 1 : 0;
  std::istringstream lines(text.substr(bom));
  unsigned long number = 0;
  for (std::string line; config.problem_.empty() && std::getline(lines, line);) {
    ++number;
    const std::string where = path + ":" + std::to_string(number);
    if (line.find('\0') != std::string::npos) {
      config.problem_ = where + ": a NUL byte: not a config file of the checker";
      continue;
    }
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') {
      continue;
    }
    const std::size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : Trimmed(line.substr(equals + 1));
    if (key == "exclude" && equals != std::string::npos) {
      config.excluded_ += "," + WithoutBlanks(value);
    } else if (key == "severity" && FindingFilter::SeverityNamed(value)) {
      config.least_ = FindingFilter::SeverityNamed(value);
    } else {
      config.problem_ = where + ": expected \"exclude = CODE,...\" or \"severity = error|warning\"";
    }
  }
  return config;
}

void CheckerConfig::ApplyTo(FindingFilter& filter, bool severityChosen) const {
  filter.Exclude(excluded_);
  if (least_ && !severityChosen) {
    filter.SetLeast(*least_);
  }
}
