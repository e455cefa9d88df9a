/*
 * Answers which fields a statistics document may or must hold, from two constant tables: one for
 * the part that a model's document and a plant's sums share, one for what a plant's document puts
 * around it. Paths of the plant's own fields are matched as given; others are first normalized, so
 * that the same rows serve a document of one model and the parts of a plant's. Results are
 * pointers into the tables, valid as long as the program runs. No call changes anything, so the
 * order of calls does not matter.
 */
#include "StatisticsShape.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "KOLVTextPieces.h"
#include "StatisticsDocument.h"

namespace {

using Field = StatisticsShape::Field;
using Type = StatisticsShape::Type;

// The fields of one model's part (stable and run), as docs/statistics-json.md lists them.
const Field kPartFields[] = {
    {"stable", Type::kObject, true},
    {"stable.translation", Type::kObject, true},
    {"stable.translation.fileExtensions", Type::kArray, true},
    {"stable.translation.fileExtensions[]", Type::kString, false},
    {"stable.translation.translationType", Type::kString, true},
    {"stable.sourceObjects", Type::kObject, true},
    {"stable.sourceObjects.read", Type::kObject, true},
    {"stable.sourceObjects.created", Type::kObject, true},
    {"stable.sourceObjects.discarded", Type::kObject, true},
    {"stable.sourceObjects.merged", Type::kObject, true},
    {"stable.sourceObjects.collapsed", Type::kObject, true},
    {"stable.sourceObjects.<tally>", Type::kObject, false},  // any of the five above
    {"stable.sourceObjects.<tally>.total", Type::kInteger, true},
    {"stable.sourceObjects.<tally>.byType", Type::kObject, true},
    {"stable.sourceObjects.<tally>.byType.<type>", Type::kInteger, false},
    {"stable.sourceObjects.<tally>.withoutType", Type::kInteger, true},
    {"stable.targetObjects", Type::kObject, true},
    {"stable.targetObjects.products", Type::kInteger, true},
    {"stable.targetObjects.productInstances", Type::kInteger, true},
    {"stable.targetObjects.geometryObjects", Type::kInteger, true},
    {"stable.failures", Type::kArray, true},
    {"stable.failures[]", Type::kObject, false},
    {"stable.failures[].pid", Type::kString, true},
    {"stable.failures[].reason", Type::kString, true},
    {"stable.rules", Type::kArray, true},
    {"stable.rules[]", Type::kObject, false},
    {"stable.rules[].line", Type::kInteger, true},
    {"stable.rules[].map", Type::kString, true},
    {"stable.rules[].key", Type::kString, true},
    {"stable.rules[].operation", Type::kString, true},
    {"stable.rules[].hits", Type::kInteger, true},
    {"stable.rules[].firstIds", Type::kArray, true},
    {"stable.rules[].firstIds[]", Type::kString, false},
    {"stable.rules[].excluded", Type::kInteger, true},
    {"stable.rules[].actedIn", Type::kArray, false},
    {"stable.rules[].actedIn[]", Type::kString, false},
    {"stable.exclusions", Type::kArray, true},
    {"stable.exclusions[]", Type::kObject, false},
    {"stable.exclusions[].line", Type::kInteger, true},
    {"stable.exclusions[].map", Type::kString, true},
    {"stable.exclusions[].key", Type::kString, true},
    {"stable.exclusions[].group", Type::kInteger, true},
    {"stable.exclusions[].groupLine", Type::kInteger, true},
    {"stable.exclusions[].excluded", Type::kInteger, true},
    {"stable.exclusions[].firstIds", Type::kArray, true},
    {"stable.exclusions[].firstIds[]", Type::kString, false},
    // Not in the documents written before the rules that did nothing were listed.
    {"stable.idleRules", Type::kArray, false},
    {"stable.idleRules[]", Type::kObject, false},
    {"stable.idleRules[].line", Type::kInteger, true},
    {"stable.idleRules[].cause", Type::kString, true},
    {"stable.idleRules[].code", Type::kString, true},
    {"stable.idleRules[].map", Type::kString, true},
    {"stable.idleRules[].key", Type::kString, true},
    {"stable.idleRules[].operation", Type::kString, true},
    {"stable.idleRules[].byLine", Type::kInteger, true},
    {"stable.idleRules[].reason", Type::kString, true},
    {"stable.items", Type::kObject, false},
    {"stable.items.listed", Type::kArray, true},
    {"stable.items.listed[]", Type::kObject, false},
    {"stable.items.listed[].id", Type::kString, true},
    {"stable.items.listed[].fate", Type::kString, true},
    {"stable.items.listed[].map", Type::kString, false},
    {"stable.items.listed[].key", Type::kString, false},
    {"stable.items.notListed", Type::kInteger, true},
    {"run", Type::kObject, true},
    {"run.sourceFile", Type::kString, true},
    {"run.rulesFile", Type::kString, true},
    {"run.options", Type::kArray, true},
    {"run.options[]", Type::kObject, false},
    {"run.options[].name", Type::kString, true},
    {"run.options[].value", Type::kString, true},
    {"run.startTimeNanoseconds", Type::kInteger, true},
    {"run.totalTimeSeconds", Type::kNumber, true},
};

// The fields of a plant's document around the parts: each model's part is under models[],
// the sums' under plant.
const Field kPlantFields[] = {
    {"models", Type::kArray, true},
    {"models[]", Type::kObject, false},
    {"models[].path", Type::kString, true},
    {"models[].error", Type::kString, false},
    {"plant", Type::kObject, true},
    {"plant.models", Type::kInteger, true},
    {"plant.translated", Type::kInteger, true},
};

// Each ends in its dot, so that only paths inside a part lose the prefix; "models[]" and "plant"
// themselves stay whole.
const char* const kParts[] = {"models[].", "plant."};

// Compares the text of the whole path, not addresses, and gives null when no row has it.
// Placeholders are no wildcards: "<type>" must stand in the path literally.
const Field* Find(const Field* begin, const Field* end, std::string_view path) {
  for (const Field* field = begin; field != end; ++field) {
    if (path == field->path) {
      return field;
    }
  }
  return nullptr;
}

// The required fields directly inside the object at `path`, whose fields are `fields`.
std::vector<const Field*> RequiredAmong(std::string_view path, const Field* begin,
                                        const Field* end) {
  std::vector<const Field*> required;
  for (const Field* field = begin; field != end; ++field) {
    const std::string_view name = field->path;
    // Inside means exactly one step down: the path, a dot, then a name with no further dot. For
    // "stable.rules" the row "stable.rules[].line" fails, as "[" follows the path; for
    // "stable.rules[]" it passes. The size test comes first because name[path.size()] needs a
    // character there.
    const bool inside = name.size() > path.size() + 1 && name.substr(0, path.size()) == path &&
                        (path.empty() || name[path.size()] == '.') &&
                        name.find('.', path.empty() ? 0 : path.size() + 1) == std::string::npos;
    // At the top there is no path or dot to skip, so a name without any dot counts: "stable" and
    // "run" in the part's table.
    if (field->required && (path.empty() ? name.find('.') == std::string::npos : inside)) {
      required.push_back(field);
    }
  }
  return required;
}

}  // namespace

// The enumerator's value is the index, so the names must keep the order of Type: kInteger is 3,
// "an integer".
const char* StatisticsShape::TypeName(Type type) {
  static const char* const kNames[] = {"an object", "an array", "a string", "an integer",
                                       "a number"};
  return kNames[static_cast<int>(type)];
}

// The part's table has its own required row for each tally: a name added to kTallyNames alone
// would be found by FieldAt but not demanded by RequiredIn.
int StatisticsShape::TallyIndex(std::string_view name) {
  for (int i = 0; i < StatisticsDocument::kTallies; ++i) {
    if (name == StatisticsDocument::kTallyNames[i]) {
      return i;
    }
  }
  return -1;
}

// For example, "plant.stable.sourceObjects.read.total" loses "plant.", then "read" gives way to
// "<tally>": "stable.sourceObjects.<tally>.total".
std::string StatisticsShape::Normalized(std::string_view path) {
  for (const char* part : kParts) {
    if (KOLVStartsWith(path, part)) {
      path.remove_prefix(std::strlen(part));
      break;
    }
  }
  std::string normal(path);
  const std::string_view tallies = "stable.sourceObjects.";
  if (KOLVStartsWith(path, tallies)) {
    // Without a further dot, as in "stable.sourceObjects.read", find gives npos; the path's size
    // replaces it, as substr(end) would throw past the end. The rest is then empty.
    const std::size_t end = std::min(path.find('.', tallies.size()), path.size());
    // An unknown name is left as it is, so that FieldAt finds no row for it.
    if (TallyIndex(path.substr(tallies.size(), end - tallies.size())) >= 0) {
      normal = std::string(tallies) + "<tally>" + std::string(path.substr(end));
    }
  }
  return normal;
}

// The plant's table needs the path as given: "plant.models" normalized would be "models", which
// the part's table lacks. A tally's own path yields the "<tally>" row, which is not marked
// required; that a tally must be there shows only in RequiredIn.
const Field* StatisticsShape::FieldAt(std::string_view path) {
  if (const Field* own = Find(std::begin(kPlantFields), std::end(kPlantFields), path)) {
    return own;
  }
  return Find(std::begin(kPartFields), std::end(kPartFields), Normalized(path));
}

// The top, "", goes to the part's table and gives "stable" and "run", as for one model. The flag
// matters for "models[]" alone.
std::vector<const Field*> StatisticsShape::RequiredIn(std::string_view path, bool modelWithError) {
  const bool plantPart = path == "models[]" || path == "plant";
  std::vector<const Field*> required =
      plantPart ? RequiredAmong(path, std::begin(kPlantFields), std::end(kPlantFields))
                : RequiredAmong(Normalized(path), std::begin(kPartFields), std::end(kPartFields));
  // A model with an error must have only "path"; one without also "stable" and "run". The plant's
  // sums need these two besides "models" and "translated".
  if (path == "plant" || (path == "models[]" && !modelWithError)) {
    for (const char* part : {"stable", "run"}) {
      // Both rows must stay in the part's table under these names, or a null pointer would enter
      // the result.
      required.push_back(Find(std::begin(kPartFields), std::end(kPartFields), part));
    }
  }
  return required;
}
