/*
 * Turns two parsed documents into lines of differences. Both are first narrowed to their "stable"
 * object, then read through JSON pointers and compared as dumped text, so a value missing on one
 * side is still reported. Names found in either run are merged into sorted sets, which gives the
 * output a fixed order.
 */
#include "StatisticsComparison.h"

#include <map>
#include <set>
#include <stdexcept>

#include "KOLVVisibleText.h"

namespace {

using Json = nlohmann::json;

const char* const kTallies[] = {"read", "created", "discarded", "merged", "collapsed"};

// Returns a reference into the caller's document, not a copy, so the document must outlive its
// use.
const Json& Stable(const Json& document) {
  if (!document.is_object() || !document.contains("stable") || !document["stable"].is_object()) {
    throw std::invalid_argument("not a document of xmplant-demo --json (no \"stable\" part)");
  }
  return document["stable"];
}

// The value at `path` as text; "none" where the document has nothing.
std::string TextAt(const Json& document, const Json::json_pointer& path) {
  // A JSON string is dumped with its quotes, so a real value "none" cannot be mistaken for a
  // missing one.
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

// The union lets a type that occurs in one run alone be compared too: it shows as "read Pipe: none
// -> 2".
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
        // Map and key together identify a rule, so moving it to another line is no change. Of two
        // entries with the same name the later one stays.
        rules[rule.value("map", "") + " \"" + rule.value("key", "") + "\""] = rule;
      }
    }
  }
  return rules;
}

void CompareRules(const Json& before, const Json& after, std::vector<std::string>& changes) {
  const std::map<std::string, Json> was = RulesOf(before);
  const std::map<std::string, Json> is = RulesOf(after);
  std::set<std::string> names;
  for (const auto* rules : {&was, &is}) {
    for (const auto& entry : *rules) {
      names.insert(entry.first);
    }
  }
  for (const std::string& name : names) {
    // A rule missing from one run is read as an empty object, so its fields there come out as
    // "none".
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

}  // namespace

std::vector<std::string> StatisticsComparison::Changes(const Json& before, const Json& after) {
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
  // The failures are compared as one value: a single differing entry puts both whole lists on the
  // line.
  CompareAt(was, is, Json::json_pointer("/failures"), "failures", changes);
  CompareRules(was, is, changes);
  return changes;
}
