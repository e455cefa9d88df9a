#include "StatisticsComparison.h"

#include <map>
#include <set>
#include <stdexcept>

#include "KOLVVisibleText.h"

namespace {

using Json = nlohmann::json;

const char* const kTallies[] = {"read", "created", "discarded", "merged", "collapsed"};

const Json& Stable(const Json& document) {
  if (!document.is_object() || !document.contains("stable") || !document["stable"].is_object()) {
    throw std::invalid_argument("not a document of xmplant-demo --json (no \"stable\" part)");
  }
  return document["stable"];
}

// The value at `path` as text; "none" where the document has nothing.
std::string TextAt(const Json& document, const Json::json_pointer& path) {
  return document.contains(path) ? document[path].dump() : std::string("none");
}

void CompareAt(const Json& before, const Json& after, const Json::json_pointer& pointer,
               const std::string& label, std::vector<std::string>& changes) {
  const std::string was = TextAt(before, pointer);
  const std::string is = TextAt(after, pointer);
  if (was != is) {
    changes.push_back(label + ": " + KOLVVisibleText(was) + " -> " + KOLVVisibleText(is));
  }
}

std::set<std::string> KeysOf(const Json& before, const Json& after, const Json::json_pointer& at) {
  std::set<std::string> keys;
  for (const Json* document : {&before, &after}) {
    if (document->contains(at) && (*document)[at].is_object()) {
      for (const auto& item : (*document)[at].items()) {
        keys.insert(item.key());
      }
    }
  }
  return keys;
}

// Each rule under "MAP KEY", as the rules of both runs are matched.
std::map<std::string, Json> RulesOf(const Json& stable) {
  std::map<std::string, Json> rules;
  if (stable.contains("rules") && stable["rules"].is_array()) {
    for (const Json& rule : stable["rules"]) {
      if (rule.is_object()) {
        rules[rule.value("map", "") + " \"" + rule.value("key", "") + "\""] = rule;
      }
    }
  }
  return rules;
}

// The keys that either map has, in order.
std::set<std::string> KeysOfEither(const std::map<std::string, Json>& a,
                                   const std::map<std::string, Json>& b) {
  std::set<std::string> keys;
  for (const auto* map : {&a, &b}) {
    for (const auto& entry : *map) {
      keys.insert(entry.first);
    }
  }
  return keys;
}

void CompareRules(const Json& before, const Json& after, std::vector<std::string>& changes) {
  const std::map<std::string, Json> was = RulesOf(before);
  const std::map<std::string, Json> is = RulesOf(after);
  for (const std::string& name : KeysOfEither(was, is)) {
    const Json none = Json::object();
    const auto old = was.find(name);
    const auto now = is.find(name);
    const Json& a = old != was.end() ? old->second : none;
    const Json& b = now != is.end() ? now->second : none;
    const std::string label = "rule " + KOLVVisibleText(name);
    for (const char* field : {"operation", "hits", "excluded"}) {
      CompareAt(a, b, Json::json_pointer(std::string("/") + field), label + " " + field, changes);
    }
  }
}

std::vector<std::string> StableChanges(const Json& before, const Json& after) {
  const Json& was = Stable(before);
  const Json& is = Stable(after);
  std::vector<std::string> changes;
  for (const char* tally : kTallies) {
    const std::string base = std::string("/sourceObjects/") + tally;
    CompareAt(was, is, Json::json_pointer(base + "/total"), std::string(tally) + " total", changes);
    for (const std::string& type : KeysOf(was, is, Json::json_pointer(base + "/byType"))) {
      // A type is data: a reference token of its own, whatever characters it holds.
      CompareAt(was, is, Json::json_pointer(base + "/byType") / type,
                std::string(tally) + " " + KOLVVisibleText(type), changes);
    }
  }
  for (const char* target : {"products", "productInstances", "geometryObjects"}) {
    CompareAt(was, is, Json::json_pointer(std::string("/targetObjects/") + target), target,
              changes);
  }
  CompareAt(was, is, Json::json_pointer("/failures"), "failures", changes);
  CompareRules(was, is, changes);
  return changes;
}

bool IsPlant(const Json& document) {
  return document.is_object() && document.contains("plant") && document.contains("models");
}

// The models of a plant's document by path, each with its figures or its error.
std::map<std::string, Json> ModelsOf(const Json& document) {
  std::map<std::string, Json> models;
  if (document["models"].is_array()) {
    for (const Json& model : document["models"]) {
      if (model.is_object() && model.contains("path") && model["path"].is_string()) {
        models[model["path"].get<std::string>()] = model;
      }
    }
  }
  return models;
}

// The plant's sums, then each model matched by its path: its own changes, or that it came,
// went, or was translated in one run and not in the other.
std::vector<std::string> PlantChanges(const Json& before, const Json& after) {
  if (!IsPlant(before) || !IsPlant(after)) {
    throw std::invalid_argument("one document is of a plant of several models, the other is not");
  }
  std::vector<std::string> changes;
  for (std::string& change : StableChanges(before["plant"], after["plant"])) {
    changes.push_back("plant: " + change);
  }
  const std::map<std::string, Json> was = ModelsOf(before);
  const std::map<std::string, Json> is = ModelsOf(after);
  for (const std::string& path : KeysOfEither(was, is)) {
    const std::string label = KOLVVisibleText(path) + ": ";
    const auto old = was.find(path);
    const auto now = is.find(path);
    if (old == was.end() || now == is.end()) {
      changes.push_back(label + (old == was.end() ? "new model" : "model gone"));
    } else if (old->second.contains("stable") != now->second.contains("stable")) {
      changes.push_back(label +
                        (now->second.contains("stable") ? "translated now" : "not translated now"));
    } else if (now->second.contains("stable")) {
      for (std::string& change : StableChanges(old->second, now->second)) {
        changes.push_back(label + change);
      }
    }
  }
  return changes;
}

}  // namespace

std::vector<std::string> StatisticsComparison::Changes(const Json& before, const Json& after) {
  if (IsPlant(before) || IsPlant(after)) {
    return PlantChanges(before, after);
  }
  return StableChanges(before, after);
}
