#include "StatisticsDocumentReader.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "IdleRule.h"
#include "KOLVTextPieces.h"
#include "KOLVVisibleText.h"
#include "StatisticsShape.h"

namespace {

using Json = nlohmann::json;
using Number = StatisticsDocument::Number;
using Figures = StatisticsDocument::Figures;
using Field = StatisticsShape::Field;
using Type = StatisticsShape::Type;

// The parser's events turned into the kept figures. Each open container is a frame with its
// path as the fields are named and as a message shows it; a container the demo does not write
// is passed over whole. On a problem it stops the parse and keeps the message.
class Reader : public nlohmann::json_sax<Json> {
 public:
  explicit Reader(StatisticsDocument& document) : document_(document) {}

  const std::string& Problem() const { return problem_; }

  bool null() override {
    return Scalar(std::nullopt, [] {});
  }
  bool boolean(bool) override {
    return Scalar(std::nullopt, [] {});
  }
  bool number_integer(number_integer_t value) override {
    Number number;
    number.negative = value < 0;
    number.magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return Scalar(Type::kInteger, [&] { Keep(number); });
  }
  bool number_unsigned(number_unsigned_t value) override {
    Number number;
    number.magnitude = value;
    return Scalar(Type::kInteger, [&] { Keep(number); });
  }
  bool number_float(number_float_t, const string_t&) override {
    return Scalar(Type::kNumber, [] {});
  }
  bool string(string_t& value) override {
    return Scalar(Type::kString, [&] { Keep(value); });
  }
  bool binary(binary_t&) override {
    return Scalar(std::nullopt, [] {});
  }
  bool start_object(std::size_t) override { return Open(Type::kObject); }
  bool start_array(std::size_t) override { return Open(Type::kArray); }
  bool key(string_t& name) override {
    Frame& frame = frames_.back();
    if (frame.known && !frame.typed && !frame.seen.insert(name).second) {
      return Fail(frame.shown + " has the field \"" + KOLVVisibleText(name) + "\" twice");
    }
    key_ = name;
    return frames_.size() != 1 || Distinct(frame);
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& error) override {
    if (problem_.empty()) {
      problem_ = std::string("is not JSON: ") + error.what();
    }
    return false;
  }

 private:
  struct Frame {
    Type type = Type::kObject;
    std::string path;    // as the fields are named
    std::string shown;   // as a message names it
    bool known = true;   // a container the demo writes
    bool typed = false;  // an object whose keys are types: no field names to check
    std::size_t elements = 0;
    std::set<std::string> seen;  // the field names met, of a known object
  };

  // The path of the value about to come, as named and as shown.
  std::pair<std::string, std::string> Next() const {
    if (frames_.empty()) {
      return {"", "the document"};
    }
    const Frame& parent = frames_.back();
    const std::string join = parent.path.empty() ? "" : ".";
    const std::string shownJoin = parent.shown == "the document" ? "" : parent.shown;
    if (parent.type == Type::kArray) {
      return {parent.path + "[]", shownJoin + "[" + std::to_string(parent.elements) + "]"};
    }
    return {parent.path + join + (parent.typed ? std::string("<type>") : key_),
            (shownJoin.empty() ? "" : shownJoin + ".") + KOLVVisibleText(key_)};
  }

  // Whether the key of the value about to come can name a field: one that holds the marks
  // its path is joined with ("stable.items" at the top) would pass for a field it is not.
  bool NamesAField() const {
    const bool keyed =
        !frames_.empty() && frames_.back().type == Type::kObject && !frames_.back().typed;
    return !keyed || key_.find_first_of(".[]<>") == std::string::npos;
  }

  // Checks the type of the value about to come against its field; false (with a message) on
  // a field of another type. `known` tells whether the demo writes such a field here.
  bool Check(const std::optional<Type>& type, const std::string& path, const std::string& shown,
             bool& known) {
    const bool parentKnown = frames_.empty() || frames_.back().known;
    const Field* field = parentKnown && NamesAField() ? StatisticsShape::FieldAt(path) : nullptr;
    known = field != nullptr || (frames_.empty() && type == Type::kObject);
    if (frames_.empty() && type != Type::kObject) {
      return Fail("the document is " +
                  std::string(type ? StatisticsShape::TypeName(*type) : "a literal") +
                  ", not an object");
    }
    if (field == nullptr) {
      return true;
    }
    const bool fits =
        type && (*type == field->type || (field->type == Type::kNumber && *type == Type::kInteger));
    if (!fits) {
      return Fail(shown + " is " +
                  (type ? StatisticsShape::TypeName(*type) : "null, true or false") + ", not " +
                  StatisticsShape::TypeName(field->type));
    }
    return true;
  }

  // The value about to come: its paths, and whether the demo writes it there; false (with a
  // message) when it is of another type. It counts among its container's elements.
  bool Arrive(const std::optional<Type>& type, std::string& path, std::string& shown, bool& known) {
    std::tie(path, shown) = Next();
    if (!Check(type, path, shown, known)) {
      return false;
    }
    if (!frames_.empty()) {
      ++frames_.back().elements;
    }
    return true;
  }

  template <class Keep>
  bool Scalar(const std::optional<Type>& type, Keep keep) {
    std::string path, shown;
    bool known = false;
    if (!Arrive(type, path, shown, known)) {
      return false;
    }
    if (known) {
      path_ = std::move(path);
      shown_ = std::move(shown);
      keep();
    }
    return problem_.empty();
  }

  bool Open(Type type) {
    if (frames_.size() == StatisticsDocument::kMaxDepth) {
      return Fail("is nested deeper than " + std::to_string(StatisticsDocument::kMaxDepth) +
                  " levels, which no statistics document is");
    }
    std::string path, shown;
    bool known = false;
    if (!Arrive(type, path, shown, known)) {
      return false;
    }
    Frame frame;
    frame.type = type;
    frame.known = known;
    frame.typed = known && KOLVEndsWith(path, ".byType");
    frame.path = std::move(path);
    frame.shown = std::move(shown);
    frames_.push_back(std::move(frame));
    if (known) {
      Begin();
    }
    return problem_.empty();
  }

  bool Close() {
    Frame& frame = frames_.back();
    if (frame.known && frame.type == Type::kObject && !frame.typed && !Complete(frame)) {
      return false;
    }
    if (frame.known) {
      path_ = frame.path;
      shown_ = frame.shown;
      End(frame);
    }
    frames_.pop_back();
    return problem_.empty();
  }

  // Whether the object has every field the demo always writes there.
  bool Complete(const Frame& frame) {
    const std::string& path = frame.path;
    if (path.empty()) {
      return Top(frame);
    }
    const std::vector<const Field*> required =
        StatisticsShape::RequiredIn(path, frame.seen.count("error") != 0);
    for (const Field* field : required) {
      const std::string_view name = field->path;
      const std::string leaf(name.substr(name.rfind('.') + 1));
      if (frame.seen.count(leaf) == 0) {
        return Fail(frame.shown + " has no field \"" + leaf + "\"");
      }
    }
    return true;
  }

  // Whether the top has met the fields of one kind of document only, so far.
  bool Distinct(const Frame& top) {
    const bool one = top.seen.count("stable") != 0 || top.seen.count("run") != 0;
    const bool plant = top.seen.count("models") != 0 || top.seen.count("plant") != 0;
    return !(one && plant) ||
           Fail("the document has both the fields of one model and those of a plant");
  }

  // The document is of one model (stable and run) or of a plant (models and plant).
  bool Top(const Frame& frame) {
    const bool one = frame.seen.count("stable") != 0 || frame.seen.count("run") != 0;
    const bool plant = frame.seen.count("models") != 0 || frame.seen.count("plant") != 0;
    if (!one && !plant) {
      return Fail("the document has neither \"stable\" nor \"models\" and \"plant\"");
    }
    static const char* const kFields[2][2] = {{"stable", "run"}, {"models", "plant"}};
    for (const char* name : kFields[plant ? 1 : 0]) {
      if (frame.seen.count(name) == 0) {
        return Fail(std::string("the document has no field \"") + name + "\"");
      }
    }
    document_.plant = plant;
    return true;
  }

  bool Fail(const std::string& problem) {
    if (problem_.empty()) {
      problem_ = problem;
    }
    return false;
  }

  // A known container opens.
  void Begin() {
    const Frame& frame = frames_.back();
    const std::string path = StatisticsShape::Normalized(frame.path);
    if (frame.path == "models[]") {
      document_.models.emplace_back();
    } else if (path == "stable") {
      figures_ = &document_.sums;
      if (KOLVStartsWith(frame.path, "models[]")) {
        std::optional<Figures>& figures = document_.models.back().figures;
        figures = Figures{};
        figures_ = &*figures;
      }
    } else if (path == "stable.rules[]" || path == "stable.failures[]" ||
               path == "stable.items.listed[]" || path == "stable.idleRules[]") {
      record_ = Record();
    } else if (path == "stable.items") {
      figures_->itemsListed = true;
    } else if (path == "stable.sourceObjects.<tally>") {
      tally_ = StatisticsShape::TallyIndex(frame.path.substr(frame.path.rfind('.') + 1));
    }
  }

  // A known container closes: the record it held is kept.
  void End(const Frame& frame) {
    const std::string path = StatisticsShape::Normalized(frame.path);
    if (path == "stable.rules[]") {
      static const char* const kMaps[] = {"S3DType", "ComponentClass"};
      static const char* const kOperations[] = {"merge", "collapse", "discard"};
      if (!OneOf(record_.map, kMaps, "map") ||
          !OneOf(record_.operation, kOperations, "operation")) {
        return;
      }
      const std::string name = record_.map + " \"" + record_.key + "\"";
      StatisticsDocument::Rule rule{record_.operation, record_.hits, record_.excluded};
      if (!figures_->rules.emplace(name, rule).second) {
        Fail(frame.shown + " is a second rule filed under " + KOLVVisibleText(name));
      }
    } else if (path == "stable.idleRules[]") {
      OneOfCauses(record_.cause);
    } else if (path == "stable.failures[]") {
      figures_->failures.emplace(record_.id, record_.fate);
    } else if (path == "stable.items.listed[]") {
      static const char* const kFates[] = {"converted", "merged", "collapsed", "discarded",
                                           "failed"};
      if (OneOf(record_.fate, kFates, "fate") && record_.map.empty() != record_.key.empty()) {
        Fail(frame.shown + " has a map without a key, or a key without a map");
      }
      figures_->items.push_back(
          {record_.id, record_.fate,
           record_.map.empty() ? "" : record_.map + " \"" + record_.key + "\""});
    }
  }

  template <std::size_t N>
  bool OneOf(const std::string& value, const char* const (&values)[N], const char* field) {
    for (const char* allowed : values) {
      if (value == allowed) {
        return true;
      }
    }
    return Fail(shown_ + "." + field + " is \"" + KOLVVisibleText(value) +
                "\", which the demo never writes");
  }

  // A rule that did nothing is checked, not kept: a comparison compares the rules' hits.
  bool OneOfCauses(const std::string& cause) {
    const char* causes[IdleRule::kCauses];
    for (int i = 0; i < IdleRule::kCauses; ++i) {
      causes[i] = IdleRule::CauseName(static_cast<IdleRule::Cause>(i));
    }
    return OneOf(cause, causes, "cause");
  }

  void Keep(const Number& number) {
    const std::string normal = StatisticsShape::Normalized(path_);
    const std::string_view path = normal;
    const std::string& shown = shown_;
    if (path.size() > 21 && path.substr(0, 21) == "stable.sourceObjects.") {
      const std::string_view field = path.substr(path.rfind('.') + 1);
      if (field == "total") {
        figures_->totals[tally_] = number;
      } else if (path.find(".byType.") != std::string_view::npos) {
        const std::string type = frames_.back().type == Type::kObject ? key_ : std::string();
        StatisticsDocument::ClassTallies& tallies = figures_->byClass[type];
        const unsigned char bit = static_cast<unsigned char>(1u << tally_);
        tallies.counts[tally_] = number;
        if ((tallies.listed & bit) != 0) {
          Fail(shown.substr(0, shown.rfind('.')) + " has the type \"" + KOLVVisibleText(type) +
               "\" twice");
        }
        tallies.listed |= bit;
      }
    } else if (path.substr(0, 21) == "stable.targetObjects.") {
      const std::string_view field = path.substr(21);
      for (int i = 0; i < StatisticsDocument::kTargets; ++i) {
        if (field == StatisticsDocument::kTargetNames[i]) {
          figures_->targets[i] = number;
        }
      }
    } else if (path == "stable.rules[].hits") {
      record_.hits = number;
    } else if (path == "stable.rules[].excluded") {
      record_.excluded = number;
    } else if (path == "stable.items.notListed") {
      figures_->itemsNotListed = number;
    }
  }

  void Keep(const std::string& text) {
    const std::string path = StatisticsShape::Normalized(path_);
    if (path_ == "models[].path") {
      document_.models.back().path = text;
    } else if (path == "stable.rules[].map" || path == "stable.items.listed[].map") {
      record_.map = text;
    } else if (path == "stable.rules[].key" || path == "stable.items.listed[].key") {
      record_.key = text;
    } else if (path == "stable.rules[].operation") {
      record_.operation = text;
    } else if (path == "stable.idleRules[].cause") {
      record_.cause = text;
    } else if (path == "stable.failures[].pid" || path == "stable.items.listed[].id") {
      record_.id = text;
    } else if (path == "stable.failures[].reason" || path == "stable.items.listed[].fate") {
      record_.fate = text;
    }
  }

  // The fields of the record being read: a rule, a failure (id and reason in fate), an item or
  // a rule that did nothing.
  struct Record {
    std::string map, key, operation, id, fate, cause;
    Number hits, excluded;
  };

  StatisticsDocument& document_;
  std::vector<Frame> frames_;
  std::string key_;
  std::string path_, shown_;  // of the value being kept
  Figures* figures_ = nullptr;
  int tally_ = 0;
  Record record_;
  std::string problem_;
};

// Reads the document from `input`, which `parse` hands to the parser; throws Refused.
template <class Parse>
StatisticsDocument Read(Parse parse) {
  StatisticsDocument document;
  Reader reader(document);
  if (!parse(reader) || !reader.Problem().empty()) {
    const std::string& problem = reader.Problem();
    const bool field = problem.rfind("is ", 0) != 0;
    throw StatisticsDocument::Refused(
        field ? "is not a statistics document of xmplant-demo: " + problem : problem);
  }
  return document;
}

}  // namespace

StatisticsDocument StatisticsDocumentReader::FromText(std::string_view text) {
  return Read([&](Reader& reader) { return Json::sax_parse(text.begin(), text.end(), &reader); });
}

StatisticsDocument StatisticsDocumentReader::FromStream(std::istream& input) {
  return Read([&](Reader& reader) { return Json::sax_parse(input, &reader); });
}
