// An XmPlant.ini checked alone (--ini): scanned as the merge switch scans the Ini/XmPlant.ini
// of a home, with every step and finding that the options let through, the rules file it
// names and the exit status that follows. A plain value that owns its findings.
#ifndef KOLV_TOOLS_INI_CHECK_H
#define KOLV_TOOLS_INI_CHECK_H

#include <string>
#include <vector>

#include "CheckerOptions.h"
#include "KOLVAdvMergeFinding.h"
#include "KOLVMergeSwitch.h"

struct IniCheck {
  // Scans the file at `path`. A file that cannot be opened is a finding and status kFailed;
  // one that names no rules file gives kNoRules.
  static IniCheck Of(const CheckerOptions& options, const std::string& path);

  std::string path;
  KOLVMergeSwitch::IniScan scan;              // value: the rules file's name; line: its line
  std::vector<KOLVAdvMergeFinding> findings;  // every step and finding shown, in order
  ExitStatus status = kLoaded;
};

#endif
