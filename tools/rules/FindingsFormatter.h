// The base of the formats that carry the findings alone (SARIF, checkstyle): it hands every
// finding of a run to Add, the switch's first, names each rules file to AddFile before its
// findings, and leaves the writing to End. Borrows nothing beyond each call.
#ifndef KOLV_TOOLS_FINDINGS_FORMATTER_H
#define KOLV_TOOLS_FINDINGS_FORMATTER_H

#include <string>
#include <vector>

#include "CheckFormatter.h"

class FindingsFormatter : public CheckFormatter {
 public:
  // Takes one finding; notes included, which a format may leave out.
  virtual void Add(const KOLVAdvMergeFinding& finding) = 0;
  // Names a rules file that was checked, before its findings.
  virtual void AddFile(const std::string&) {}

  void Begin(const SwitchCheck* switchCheck, bool) override {
    if (switchCheck != nullptr) {
      AddAll(switchCheck->findings);
    }
  }
  void OnFile(const FileCheck& file, ExitStatus) override {
    AddFile(file.path);
    AddAll(file.findings);
  }
  void OnIni(const IniCheck& ini) override {
    AddAll(ini.findings);
    End(ini.status);
  }

 private:
  void AddAll(const std::vector<KOLVAdvMergeFinding>& findings) {
    for (const KOLVAdvMergeFinding& finding : findings) {
      Add(finding);
    }
  }
};

#endif
