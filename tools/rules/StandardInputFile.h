// The rules file given as "-": standard input copied into a temporary file, since the reader
// loads from a path, and removed again when this goes. At most one byte more than the reader's
// size bound is copied, so that an endless input ends and is refused as too large. Owns the
// temporary file.
#ifndef KOLV_TOOLS_STANDARD_INPUT_FILE_H
#define KOLV_TOOLS_STANDARD_INPUT_FILE_H

#include <string>

class StandardInputFile {
 public:
  StandardInputFile();
  StandardInputFile(const StandardInputFile&) = delete;
  StandardInputFile& operator=(const StandardInputFile&) = delete;
  ~StandardInputFile();

  // The temporary file's path (UTF-8); empty when it could not be written.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#endif
