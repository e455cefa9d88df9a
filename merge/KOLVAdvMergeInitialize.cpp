// Home discovery and the merge switch.
//
// Nothing here has a length limit: a line of XmPlant.ini is read whole however long it is (so a
// long "Merge=" value is kept entire, and the tail of a long line can never pose as a line of
// its own such as a "[filter]" header), and paths are composed as std::string, leaving it to the
// file system to say whether a very long path exists. Every call works on its own strings and
// file; the environment is read with getenv only.
#include "KOLVAdvMergeInitialize.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Module constants, constant-initialised: loading the library runs no code for them.
#if defined(_WIN32)
constexpr char kPathSeparator[] = "\\";
constexpr char kHomeSuffix[] = "\\resources\\XMpLant\\";
constexpr char kFilterFolderPart[] = "\\Filter\\";
// Text mode of the Windows runtime already reads a CR LF pair as one line end.
constexpr bool kFoldCrLf = false;
#else
constexpr char kPathSeparator[] = "/";
constexpr char kHomeSuffix[] = "/resources/XMpLant/";
constexpr char kFilterFolderPart[] = "/Filter/";
// XmPlant.ini is often written on Windows: a CR LF pair is one line end here too. A lone CR
// stays an ordinary character, as it does on Windows.
constexpr bool kFoldCrLf = true;
#endif
constexpr char kListSeparator[] = ";";
constexpr char kOverrideVariable[] = "XMpLantHomeOVERRIDE";
constexpr char kInstallPathVariable[] = "QABInstallPath";
constexpr char kIniFolder[] = "Ini";
constexpr char kIniFile[] = "XmPlant.ini";
constexpr char kFilterFolder[] = "Filter";
constexpr char kDefaultRulesFile[] = "Advanced_Merge.xml";
constexpr char kFilterHeader[] = "[filter]";
constexpr char kMergeKey[] = "Merge=";

// Whether the file system reports the path, file or directory alike (file-status query).
bool StatusExists(const std::string& path) {
#if defined(_WIN32)
  // The Windows runtime's _stat refuses a directory path with a trailing separator (other than
  // a root such as "C:\"), and every home candidate has one: query the path without them.
  std::string queried = path;
  while (queried.size() > 1 && (queried.back() == '\\' || queried.back() == '/') &&
         !(queried.size() == 3 && queried[1] == ':')) {
    queried.pop_back();
  }
  struct _stat status;
  return _stat(queried.c_str(), &status) == 0;
#else
  struct stat status;
  return stat(path.c_str(), &status) == 0;
#endif
}

// Whether the path exists (access test for existence only; rights are not examined).
bool AccessExists(const std::string& path) {
#if defined(_WIN32)
  return _access(path.c_str(), 0) == 0;
#else
  return access(path.c_str(), F_OK) == 0;
#endif
}

// The XMpLant home, ending with a separator; empty when none is found. A set override decides
// alone, even when its path does not exist; a value that ends with a separator still gets one.
std::string GetXMpLantHome() {
  if (const char* overridePath = std::getenv(kOverrideVariable)) {
    std::string home(overridePath);
    if (!StatusExists(home)) {
      return {};
    }
    return home += kPathSeparator;
  }
  const char* installPaths = std::getenv(kInstallPathVariable);
  if (installPaths == nullptr) {
    return {};
  }
  // Every entry counts, empty ones too; entries are neither trimmed nor unquoted.
  std::string_view rest(installPaths);
  for (;;) {
    const std::size_t end = rest.find(kListSeparator);
    std::string candidate(rest.substr(0, end));
    candidate += kHomeSuffix;
    if (StatusExists(candidate)) {
      return candidate;
    }
    if (end == std::string_view::npos) {
      return {};
    }
    rest.remove_prefix(end + 1);
  }
}

// home + folder + separator + file: the form in which a file under the home is tested.
std::string PathUnderHome(const std::string& home, const char* folder, const char* file) {
  return home + folder + kPathSeparator + file;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads the next line whole into line, without its line end. False at the end of the file and
// on a read error, so that a line cut short by an error is never taken for a whole one.
bool ReadLine(std::FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::getc(file)) != EOF) {
    if (c == '\n') {
      if (kFoldCrLf && !line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      return true;
    }
    line.push_back(static_cast<char>(c));
  }
  return !line.empty() && !std::ferror(file);
}

// The value of the first line that contains "Merge=" inside a [filter] section: the text behind
// the line's first "=", blanks and quotes kept. Such a section runs from a line that is exactly
// "[filter]" to the next line beginning with "["; there is no comment syntax. nullopt when the
// file ends (or cannot be read) first. A last line "[filter]" without line end opens a section
// with no lines, so whether the header had a line end needs no check.
std::optional<std::string> FindMergeValue(std::FILE* ini) {
  bool inFilterSection = false;
  std::string line;
  while (ReadLine(ini, line)) {
    if (!line.empty() && line.front() == '[') {
      inFilterSection = false;
    }
    if (inFilterSection && line.find(kMergeKey) != std::string::npos) {
      return line.substr(line.find('=') + 1);
    }
    if (line == kFilterHeader) {
      inFilterSection = true;
    }
  }
  return std::nullopt;
}

// The name of the rules file in the home's Filter folder; nullopt when merging is off.
// XmPlant.ini, when it exists, decides alone: there is no fallback to the default rules file.
std::optional<std::string> FindRulesFileName(const std::string& home) {
  const std::string iniPath = PathUnderHome(home, kIniFolder, kIniFile);
  if (AccessExists(iniPath)) {
    const File ini(std::fopen(iniPath.c_str(), "r"));
    if (!ini) {
      return std::nullopt;
    }
    return FindMergeValue(ini.get());
  }
  if (AccessExists(PathUnderHome(home, kFilterFolder, kDefaultRulesFile))) {
    return kDefaultRulesFile;
  }
  return std::nullopt;
}

}  // namespace

int KOLVAdvMergeInitialize(std::string& rulesFilePath) {
  const std::string home = GetXMpLantHome();
  if (home.empty()) {
    return 0;
  }
  const std::optional<std::string> rulesFileName = FindRulesFileName(home);
  if (!rulesFileName) {
    return 0;
  }
  // The home ends with a separator, so the reported path doubles it before "Filter"; that is
  // the form hosts receive. Composed first, so an allocation failure leaves the argument as is.
  rulesFilePath = home + kFilterFolderPart + *rulesFileName;
  return 1;
}
