/*
 * Turns paths into one sequence of model files. A list, whether from standard input or a file read
 * whole into memory, goes line by line through Add, so a folder named in it expands like one given
 * directly. Sorting holds within one folder, not across calls.
 */
#include "ModelPaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "KOLVLocalFile.h"

namespace {

namespace fs = std::filesystem;

// A list of paths larger than this is no list of a plant's models.
constexpr std::uint64_t kMaxListBytes = std::uint64_t{64} << 20;

bool IsXmlName(const fs::path& path) {
  std::string extension = path.extension().u8string();
  // Bytes of non-ASCII characters may be negative as char, which std::tolower does not accept,
  // hence the unsigned parameter.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".xml";
}

// The .xml files below `folder`, sorted by path, so that the order never depends on the
// order in which the file system lists them.
std::vector<std::string> XmlFilesBelow(const fs::path& folder, const std::string& shown) {
  std::vector<std::string> files;
  std::error_code error;
  fs::recursive_directory_iterator entry(folder, fs::directory_options::skip_permission_denied,
                                         error);
  // An error while stepping ends the loop and makes the check below throw, so a partial listing is
  // never returned. An entry whose type cannot be read is only passed over, as it has its own
  // error code.
  for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
    std::error_code typeError;
    if (entry->is_regular_file(typeError) && IsXmlName(entry->path())) {
      files.push_back(entry->path().generic_u8string());
    }
  }
  if (error) {
    throw std::runtime_error("cannot list the folder " + shown + ": " + error.message());
  }
  if (files.empty()) {
    throw std::runtime_error("the folder " + shown + " holds no .xml file");
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

void ModelPaths::Add(const std::string& path) {
  const fs::path native = fs::u8path(path);
  std::error_code error;
  // The overload with an error code returns false instead of throwing, so a path that cannot be
  // examined is kept as given.
  if (!fs::is_directory(native, error)) {
    paths_.push_back(path);
    return;
  }
  for (std::string& file : XmlFilesBelow(native, path)) {
    paths_.push_back(std::move(file));
  }
}

void ModelPaths::AddLines(std::istream& lines, const std::string& name) {
  std::string line;
  while (std::getline(lines, line)) {
    // getline removes only the line feed: "a.xml\r" becomes "a.xml", and a line of a lone "\r"
    // becomes empty and is skipped.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty()) {
      Add(line);
    }
  }
  // Reaching the end of the input is the normal way out; only bad() marks a failed read. Paths
  // added before the failure stay in paths_.
  if (lines.bad()) {
    throw std::runtime_error("cannot read the list of models " + name);
  }
}

void ModelPaths::AddListed(const std::string& listPath) {
  if (listPath == "-") {
    AddLines(std::cin, "on standard input");
    return;
  }
  KOLVLocalFile file(listPath.c_str(), kMaxListBytes);
  std::string text;
  if (file.GetStatus() != KOLVLocalFile::Status::kOpen || !file.ReadAll(text)) {
    throw std::runtime_error("cannot read the list of models " + listPath +
                             " (a regular file of at most 64 MiB)");
  }
  std::istringstream lines(text);
  AddLines(lines, listPath);
}
