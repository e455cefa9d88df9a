// Outcome of a host operation: success or failure, with a short reason on failure.
// A plain value; safe to copy and to use from any thread.
#ifndef KOLV_RESULT_H
#define KOLV_RESULT_H

#include "KOLVHostExport.h"

class KOLVHOST_EXPORT KOLVResult {
 public:
  // A successful result.
  KOLVResult() = default;

  // A failed result; `reason` must be a literal (it is kept by pointer, never copied).
  static KOLVResult Failure(const char* reason) { return KOLVResult(reason); }

  bool Succeeded() const { return reason_ == nullptr; }
  bool Failed() const { return reason_ != nullptr; }

  // Empty text on success.
  const char* GetReason() const { return reason_ ? reason_ : ""; }

 private:
  explicit KOLVResult(const char* reason) : reason_(reason) {}

  const char* reason_ = nullptr;  // null exactly when the operation succeeded
};

#endif
