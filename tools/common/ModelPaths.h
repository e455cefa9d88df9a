// The plant models that the tools' --model and --models options name, in the order given: a
// file as it is, a folder as every .xml file below it (sorted by path), and a list file as one
// path a line ("-": standard input). A plain value; Add and AddListed read the folders and
// lists at once, and throw std::runtime_error, saying why, when one cannot be read.
#ifndef KOLV_TOOLS_MODEL_PATHS_H
#define KOLV_TOOLS_MODEL_PATHS_H

#include <istream>
#include <string>
#include <vector>

class ModelPaths {
 public:
  // Adds `path` (UTF-8): a folder as the regular files below it whose names end in ".xml"
  // (in any case), sorted by path, and anything else (a file, a path that leads nowhere) as it
  // is, so that the reader names what is wrong with it. A folder without such a file throws.
  void Add(const std::string& path);

  // Adds each path that the list at `listPath` ("-": standard input) holds, one a line, as Add
  // does; empty lines are skipped and a line's CR LF end is taken as its end. Throws when the
  // list cannot be read.
  void AddListed(const std::string& listPath);

  // Adds each line of `lines` as AddListed does; `name` names the list in a message.
  void AddLines(std::istream& lines, const std::string& name);

  const std::vector<std::string>& Paths() const { return paths_; }
  bool Empty() const { return paths_.empty(); }

 private:
  std::vector<std::string> paths_;
};

#endif
