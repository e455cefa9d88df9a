// A file that the demo writes one of its outputs to (the page of --html), opened without
// waiting and kept only when it is a regular file or a new one: a named pipe that no process
// reads, or a device, is refused at once instead of blocking the run or taking the page.
// One object per open file, used by one thread; it owns the descriptor and closes it.
#ifndef KOLV_TOOLS_OUTPUT_FILE_H
#define KOLV_TOOLS_OUTPUT_FILE_H

#include <string>

class OutputFile {
 public:
  // Opens `path` for writing, made when it is missing and emptied when it is a regular file.
  explicit OutputFile(const std::string& path);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Why the file is not open (empty when it is): the system's refusal, or what it is instead
  // of a regular file.
  const std::string& Problem() const { return problem_; }

  // Writes all of `text`; false when the file is not open or the system fails a write.
  bool Write(const std::string& text);
  // Closes the file; false when it was not open or the system failed the close (a full disk
  // may say so only then).
  bool Close();

 private:
  int descriptor_ = -1;
  std::string problem_;
};

#endif
