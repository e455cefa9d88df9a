// How many models of a plant are done, shown on standard error as "N/M models" while they
// finish, when standard error is a terminal; nothing at all when it is not (a log, a pipe), so
// that what is redirected holds no progress lines. Safe to call from several worker threads;
// owns nothing but its count.
#ifndef KOLV_TOOLS_MODEL_PROGRESS_H
#define KOLV_TOOLS_MODEL_PROGRESS_H

#include <cstddef>
#include <cstdio>
#include <mutex>

class ModelProgress {
 public:
  // Progress over `models` models, written to `out` when `shown`; by default shown when there
  // are several models and standard error is a terminal.
  explicit ModelProgress(std::size_t models);
  ModelProgress(std::size_t models, bool shown, std::FILE* out);
  ModelProgress(const ModelProgress&) = delete;
  ModelProgress& operator=(const ModelProgress&) = delete;
  // Clears the line it wrote, so that what follows starts on a clean line.
  ~ModelProgress();

  // One more model is done.
  void Done();

  // Whether standard error is a terminal.
  static bool ErrorIsTerminal();

 private:
  std::mutex mutex_;
  const std::size_t models_;
  std::size_t done_ = 0;  // guarded by mutex_
  const bool shown_;
  std::FILE* const out_;
  std::size_t width_ = 0;  // of the longest line written, to clear it at the end
};

#endif
