// What a host keeps around the library's two rule maps: it owns them and every rule filed in
// them, fills them through a load it is given, lists them in key order and hears the warnings
// fired on the bus while they load. Single-threaded, like the bus. Shared by xmplant-rules and
// the demo.
#ifndef KOLV_TOOLS_HOST_RULES_H
#define KOLV_TOOLS_HOST_RULES_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KOLVAdvMerge.h"
#include "KOLVAdvMergeReader.h"
#include "KOLVAdvMergeSelection.h"
#include "KOLVString.h"
#include "KOLVWarningCollector.h"

namespace hostrules {

// The two maps a rule can be filed in, in the order the reader takes them.
enum class MapKind { S3DType, ComponentClass };
inline const MapKind kMapKinds[] = {MapKind::S3DType, MapKind::ComponentClass};

inline const char* MapName(MapKind kind) {
  return kind == MapKind::S3DType ? "S3DType" : "ComponentClass";
}

inline const char* OperationName(KOLVAdvMerge::operation_t operation) {
  switch (operation) {
    case KOLVAdvMerge::OP_COLLAPSE:
      return "collapse";
    case KOLVAdvMerge::OP_DISCARD:
      return "discard";
    case KOLVAdvMerge::OP_MERGE:
      return "merge";
    default:
      return "none";
  }
}

// A selector as the rules file wrote it: its attribute name and the value it asks for.
using Selector = std::pair<std::string, std::string>;

inline Selector SelectorOf(const KOLVAdvMergeSelection& selector) {
  return {selector.GetAttrName().ToUTF8(), selector.GetAttrValue().ToUTF8()};
}

// The selectors in order; null entries are left out.
inline std::vector<Selector> SelectorTexts(
    const std::vector<const KOLVAdvMergeSelection*>& selectors) {
  std::vector<Selector> texts;
  for (const KOLVAdvMergeSelection* selector : selectors) {
    if (selector != nullptr) {
      texts.push_back(SelectorOf(*selector));
    }
  }
  return texts;
}

// "name=value, name=value".
inline std::string JoinSelectors(const std::vector<Selector>& selectors) {
  std::string text;
  for (const Selector& selector : selectors) {
    if (!text.empty()) {
      text += ", ";
    }
    text += selector.first + "=" + selector.second;
  }
  return text;
}

// What one Load did.
struct LoadOutcome {
  int result = 0;                     // Load's result: -1 failed, else the rules made
  std::string parserReport;           // the refusal as the reader prints it; empty if none
  std::vector<std::string> warnings;  // warnings fired on the bus during the load
};

// The host's two rule maps. The host owns every rule filed in them: they are deleted here.
class RuleSet {
 public:
  RuleSet() = default;
  RuleSet(const RuleSet&) = delete;
  RuleSet& operator=(const RuleSet&) = delete;
  ~RuleSet() {
    for (MapKind kind : kMapKinds) {
      for (auto& entry : Map(kind)) {
        delete entry.second;
      }
    }
  }

  // Loads once into both maps through `load`, which is called with the two maps (S3DType,
  // then ComponentClass) and gives Load's result and the refusal's text; the warnings fired
  // meanwhile are heard here.
  template <typename Loader>
  LoadOutcome Load(Loader load) {
    KOLVWarningCollector warnings;
    LoadOutcome outcome = load(s3dType_, componentClass_);
    outcome.warnings = warnings.Messages();
    return outcome;
  }

  std::size_t Count(MapKind kind) const { return Map(kind).size(); }

  // The rules of one map ordered by key (by code point, as KOLVString orders them).
  std::map<std::string, const KOLVAdvMerge*> Sorted(MapKind kind) const {
    std::map<std::string, const KOLVAdvMerge*> sorted;
    for (const auto& entry : Map(kind)) {
      sorted.emplace(entry.first.ToUTF8(), entry.second);
    }
    return sorted;
  }

  // The rule filed under `key` in one map, or null.
  const KOLVAdvMerge* Find(MapKind kind, const std::string& key) const {
    const auto found = Map(kind).find(KOLVString(key.c_str(), "UTF-8"));
    return found == Map(kind).end() ? nullptr : found->second;
  }

 private:
  KOLVAdvMergeRuleMap& Map(MapKind kind) {
    return kind == MapKind::S3DType ? s3dType_ : componentClass_;
  }
  const KOLVAdvMergeRuleMap& Map(MapKind kind) const {
    return kind == MapKind::S3DType ? s3dType_ : componentClass_;
  }

  KOLVAdvMergeRuleMap s3dType_;         // rules keyed by S3DType value
  KOLVAdvMergeRuleMap componentClass_;  // rules keyed by ComponentClass value
};

}  // namespace hostrules

#endif
