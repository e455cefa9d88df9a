/*
 * Takes a run's files in turn and gathers in one string why a file is refused, be it before or
 * during writing. A refusal makes the final status failed, but later files are still handled.
 */
#include "FixRun.h"

#include <memory>
#include <string>

#include "FixedFile.h"
#include "KOLVVisibleText.h"

int FixRun::Of(const RulesCheck& run, bool diff, std::ostream& out, std::ostream& err) {
  int status = kLoaded;
  for (const std::unique_ptr<FileCheck>& file : run.Files()) {
    const FixedFile fixed(file->path, std::string(file->source.Bytes()), file->findings);
    std::string refused = fixed.Problem();
    // Applies with diff too; standard input that needs no change is not refused.
    if (refused.empty() && fixed.Changes() && file->path == "-") {
      refused = "not fixed: standard input is no file to write";
    }
    if (refused.empty() && diff) {
      out << fixed.Diff();
    } else if (refused.empty() && fixed.Changes()) {
      refused = fixed.Write();
      out << (refused.empty() ? fixed.Changed() : "");
    }
    if (!refused.empty()) {
      err << "xmplant-rules: " << KOLVVisibleText(file->path + ": " + refused) << "\n";
      status = kFailed;
    }
  }
  return status;
}
