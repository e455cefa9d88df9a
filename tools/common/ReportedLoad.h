// A load of a rules file into a host's two maps through the library's own load, with a
// reporter told every decision and finding: how the checker and the demo load, so that the
// rules they try are those a host gets, with the reader's own positions beside them. The maps'
// owner (the RuleSet) owns the rules; the reporter is borrowed for the call.
#ifndef KOLV_TOOLS_REPORTED_LOAD_H
#define KOLV_TOOLS_REPORTED_LOAD_H

#include <sstream>
#include <string>

#include "HostRules.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVFilePath.h"
#include "KOLVRulesLoad.h"
#include "KOLVString.h"

// Loads into `rules` what `run` loads with a KOLVRulesLoad given the maps and `reporter`;
// `opened` says whether the file could be opened at all (when not, there is no load to show,
// only the reporter's finding).
template <typename Run>
hostrules::LoadOutcome ReportedLoadWith(hostrules::RuleSet& rules, KOLVAdvMergeReporter& reporter,
                                        bool& opened, Run run) {
  return rules.Load([&](KOLVAdvMergeRuleMap& s3dType, KOLVAdvMergeRuleMap& componentClass) {
    const KOLVRulesLoad::Result result = run(KOLVRulesLoad(s3dType, componentClass, &reporter));
    opened = !(result.refused && result.refusal.unopened);
    std::ostringstream refusal;
    result.PrintRefusal(refusal);
    return hostrules::LoadOutcome{result.count, refusal.str(), {}};
  });
}

// Loads the file at `path` (UTF-8) into `rules`.
inline hostrules::LoadOutcome ReportedLoad(hostrules::RuleSet& rules, const std::string& path,
                                           KOLVAdvMergeReporter& reporter, bool& opened) {
  return ReportedLoadWith(rules, reporter, opened, [&](const KOLVRulesLoad& load) {
    return load.FromFile(KOLVFilePath(KOLVString(path.c_str(), "UTF-8")));
  });
}

// Loads `bytes` into `rules` as a rules file named `name` (standard input, "-").
inline hostrules::LoadOutcome ReportedLoadOfBytes(hostrules::RuleSet& rules,
                                                  const std::string& bytes, const char* name,
                                                  KOLVAdvMergeReporter& reporter, bool& opened) {
  return ReportedLoadWith(rules, reporter, opened, [&](const KOLVRulesLoad& load) {
    return load.FromBytes(bytes.data(), bytes.size(), name);
  });
}

#endif
