/*
 * Redraws one terminal line by starting each write with a carriage return. Done counts and writes
 * under one lock, so the counts appear in order; the destructor takes no lock, so workers must
 * have finished before it runs.
 */
#include "ModelProgress.h"

#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

ModelProgress::ModelProgress(std::size_t models)
    : ModelProgress(models, models > 1 && ErrorIsTerminal(), stderr) {}

ModelProgress::ModelProgress(std::size_t models, bool shown, std::FILE* out)
    : models_(models), shown_(shown), out_(out) {}

ModelProgress::~ModelProgress() {
  // After "10/12 models" width_ is 12, so 12 spaces blank the line.
  if (shown_ && width_ != 0) {
    std::fprintf(out_, "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(out_);
  }
}

void ModelProgress::Done() {
  const std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  if (!shown_) {
    return;
  }
  const std::string line = std::to_string(done_) + "/" + std::to_string(models_) + " models";
  width_ = line.size() > width_ ? line.size() : width_;
  std::fprintf(out_, "\r%s", line.c_str());
  std::fflush(out_);
}

bool ModelProgress::ErrorIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}
