/*
 * Scans one ini file through the merge switch, gathers what it reports in a collector, and filters
 * that before an exit status is derived.
 */
#include "IniCheck.h"

#include "FindingList.h"
#include "KOLVIniFile.h"
#include "ReportCollector.h"

IniCheck IniCheck::Of(const CheckerOptions& options, const std::string& path) {
  IniCheck check;
  check.path = path;
  ReportCollector collector;
  KOLVIniFile ini(path);
  const bool opened = ini.GetStatus() != KOLVIniFile::Status::kCannotOpen &&
                      ini.GetStatus() != KOLVIniFile::Status::kAbsent;
  if (opened) {
    check.scan = KOLVMergeSwitch(&collector).ScanIniFile(ini, path);
  } else {
    collector.reports.push_back(
        FindingList::AboutFile(path, KOLVFindingKind::kNotReadable, "cannot be opened"));
  }
  check.findings = std::move(collector.reports);
  FindingList::Filter(check.findings, options.filter);
  // The first case that holds wins, so a failed read outranks a missing rules file name. Findings
  // count only under strict and after the filter: if the only one was filtered out, the status is
  // kLoaded.
  check.status = !opened || check.scan.unreadable                            ? kFailed
                 : !check.scan.value                                         ? kNoRules
                 : options.strict && FindingList::AnyFinding(check.findings) ? kFound
                                                                             : kLoaded;
  return check;
}
