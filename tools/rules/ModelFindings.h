// What a trial of rules on a model says to a rule author, as the checker's findings: a rule
// whose key no item has (with the model's nearest value), a selector that none of the items
// under the key satisfies and an exclusion group that keeps nothing out (each with the one
// value of those items nearest to its own, when no other is as near), and an item that two
// rules select. Each finding stands at the line of its rule. Over a plant (a trial to which
// several models were added) a rule is judged on all of them: what it does in one model is
// no finding. Pure functions over a trial.
#ifndef KOLV_TOOLS_MODEL_FINDINGS_H
#define KOLV_TOOLS_MODEL_FINDINGS_H

#include <string>
#include <string_view>
#include <vector>

#include "KOLVAdvMergeFinding.h"
#include "RuleTrial.h"

class ModelFindings {
 public:
  // The findings about each rule of `trial`, which has decided every item of the model. With
  // `rules`, the bytes of the rules file: a selector's finding stands at the selector, and a
  // suggestion where the selector is written once carries its fix.
  static std::vector<KOLVAdvMergeFinding> Of(const RuleTrial& trial, std::string_view rules = {});

  // The finding that the model at `path` could not be read, and why.
  static KOLVAdvMergeFinding Unreadable(const std::string& path, const std::string& why);
  // The finding that the file at `path` is no plant model, and why: refused like one that
  // cannot be read, of the same kind.
  static KOLVAdvMergeFinding NotAModel(const std::string& path, const std::string& why);
};

#endif
