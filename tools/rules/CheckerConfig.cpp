/*
 * Finds, reads and parses the config file beside a rules file, then hands its settings to a
 * finding filter. Reading goes in two steps: the text is parsed line by line without touching
 * another file, then the models that its lines named are loaded. The first problem stops both
 * steps and is kept as text in the result, not thrown; the settings taken before it stay in the
 * object. Unknown excluded codes are gathered as findings instead and stop nothing.
 */
#include "CheckerConfig.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "KOLVLocalFile.h"
#include "KOLVTextPieces.h"

namespace {

// A config file is a few lines; a larger one is no config file.
constexpr std::uint64_t kMaxBytes = 64 * 1024;

// What an editor may write before the first line of a UTF-8 file.
const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Whether `path` names a symbolic link: when opening it found nothing, one that leads nowhere.
bool IsLink(const std::string& path) {
  // With an error code the query does not throw: a path that cannot be examined counts as no link.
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

// The characters of `line` before byte `byte`: UTF-8 continuation bytes start none.
unsigned long CharactersBefore(const std::string& line, std::size_t byte) {
  unsigned long characters = 0;
  for (std::size_t i = 0; i < byte && i < line.size(); ++i) {
    // The top two bits of a continuation byte are 10: of the bytes C3 A9 of one accented letter
    // only C3 is counted.
    characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
  }
  return characters;
}

const char kExpected[] =
    ": expected \"exclude = CODE,...\", \"severity = error|warning\" or \"model = PATH\"";

// Lets a code be written with blanks inside it: "duplicate - key" is read as "duplicate-key".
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
  // A rules file named without a folder has an empty parent, so the config's path is then the bare
  // file name, looked up in the working directory.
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
        config = FromText(path, text);
        // Needs the model lines that FromText has kept; after a problem in the text it returns at
        // once and loads nothing.
        config.ReadModels();
        return config;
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
    // Tested before comment lines are skipped, so that a NUL byte in a comment is refused too. The
    // problem set here ends the loop at its next test.
    if (line.find('\0') != std::string::npos) {
      config.problem_ = where + ": a NUL byte: not a config file of the checker";
      continue;
    }
    const std::string trimmed = Trimmed(line);
    if (trimmed.empty() || trimmed[0] == '#') {
      continue;
    }
    const std::size_t equals = line.find('=');
    const std::string key = Trimmed(line.substr(0, equals));
    // The test for a missing "=" must come first: only then is equals + 1 a position in the line.
    // A value that Take refuses gives the same message as an unknown key.
    if (equals == std::string::npos || !config.Take(path, number, key, line, equals + 1)) {
      config.problem_ = where + kExpected;
    }
  }
  return config;
}

bool CheckerConfig::Take(const std::string& path, unsigned long number, const std::string& key,
                         const std::string& line, std::size_t valueAt) {
  const std::string value = Trimmed(line.substr(valueAt));
  if (key == "exclude") {
    AddExcluded(path, number, line, valueAt);
  } else if (key == "severity" && FindingFilter::SeverityNamed(value)) {
    // A later severity line replaces an earlier one, while exclude and model lines add up.
    least_ = FindingFilter::SeverityNamed(value);
  } else if (key == "model" && !value.empty()) {
    // An absolute path is kept as written; another is joined to the config's folder without being
    // normalised. In "rules/.xmplant-rules" on POSIX, "../m.xml" becomes "rules/../m.xml".
    const std::filesystem::path model = std::filesystem::u8path(value);
    const std::string resolved =
        model.is_absolute() ? value
                            : (std::filesystem::u8path(path).parent_path() / model).u8string();
    modelLines_.push_back({resolved, path + ":" + std::to_string(number)});
  } else {
    return false;
  }
  return true;
}

void CheckerConfig::ReadModels() {
  for (const ModelLine& line : modelLines_) {
    // Tested before each line, so the first model line that fails is the one told and later ones
    // are not read.
    if (!problem_.empty()) {
      return;
    }
    try {
      models_.Add(line.path);
    } catch (const std::runtime_error& refused) {
      problem_ = line.where + ": " + refused.what();
    }
  }
}

void CheckerConfig::AddExcluded(const std::string& path, unsigned long number,
                                const std::string& line, std::size_t valueAt) {
  // Walks the whole line by position, not a trimmed value, so that columns fit the file. In
  // "exclude = a, bogus" the value starts at byte 9 and the second piece at byte 12; its first
  // nonblank is byte 13, column 14. The last piece ends at line.size(), which puts start past it
  // and ends the loop.
  for (std::size_t start = valueAt; start <= line.size();) {
    const std::size_t comma = std::min(line.find(',', start), line.size());
    const std::string code = WithoutBlanks(Trimmed(line.substr(start, comma - start)));
    excluded_ += "," + code;
    // An empty piece, as after a trailing comma, is no unknown code.
    std::optional<KOLVAdvMergeFinding> unknown =
        code.empty() ? std::nullopt : FindingFilter::UnknownCode(code);
    if (unknown) {
      unknown->file = path;
      unknown->line = number;
      unknown->column = CharactersBefore(line, line.find_first_not_of(" \t", start)) + 1;
      findings_.push_back(std::move(*unknown));
    }
    start = comma + 1;
  }
}

void CheckerConfig::ApplyTo(FindingFilter& filter, bool severityChosen) const {
  filter.Exclude(excluded_);
  if (least_ && !severityChosen) {
    filter.SetLeast(*least_);
  }
}
