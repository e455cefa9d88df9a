// Where each finding code is explained: an anchor of the documentation, named by --help, the
// manual page and the SARIF log alike. The findings about rules files are explained in
// docs/rules-file.md, those about XmPlant.ini and the environment in docs/configuration.md,
// each table in the order of the table of kinds (KOLVFindingKinds.def). Stateless.
#ifndef KOLV_TOOLS_FINDING_HELP_H
#define KOLV_TOOLS_FINDING_HELP_H

#include <string>

#include "KOLVFindingKind.h"

class FindingHelp {
 public:
  // "docs/rules-file.md#duplicate-key", "docs/configuration.md#ini-comment".
  static std::string AnchorOf(const std::string& code) {
    bool aboutTheSwitch = false;
    for (const KOLVFindingKindRow& row : kKOLVFindingKinds) {
      // The switch's kinds follow the reader's, from the first about XmPlant.ini on.
      aboutTheSwitch = aboutTheSwitch || row.id == KOLVFindingKind::kIniSectionMisspelled;
      if (code == row.code) {
        return std::string(aboutTheSwitch ? "docs/configuration.md" : "docs/rules-file.md") + "#" +
               code;
      }
    }
    return "docs/rules-file.md";
  }
};

#endif
