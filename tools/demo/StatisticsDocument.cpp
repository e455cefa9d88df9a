#include "StatisticsDocument.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <istream>
#include <streambuf>
#include <tuple>

#include "KOLVLocalFile.h"
#include "KOLVVisibleText.h"

namespace {

using Json = nlohmann::json;
using Number = StatisticsDocument::Number;
using Figures = StatisticsDocument::Figures;

enum class Type { kObject, kArray, kString, kInteger, kNumber };

const char* TypeName(Type type) {
  static const char* const kNames[] = {"an object", "an array", "a string", "an integer",
                                       "a number"};
  return kNames[static_cast<int>(type)];
}

// A field that the demo writes: its path (array elements "[]", the keys of a tally by type
// "<type>"), its type, and whether every document has it.
struct Field {
  const char* path;
  Type type;
  bool required;
};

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

const char* const kParts[] = {"models[].", "plant."};

const Field* Find(const Field* begin, const Field* end, std::string_view path) {
  for (const Field* field = begin; field != end; ++field) {
    if (path == field->path) {
      return field;
    }
  }
  return nullptr;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

int TallyIndex(std::string_view name) {
  for (int i = 0; i < StatisticsDocument::kTallies; ++i) {
    if (name == StatisticsDocument::kTallyNames[i]) {
      return i;
    }
  }
  return -1;
}

// A path inside its part (a plant's model or sums, or the document of one model), with the
// fields of each tally named as those of any: "stable.sourceObjects.<tally>.total".
std::string Normalized(std::string_view path) {
  for (const char* part : kParts) {
    if (StartsWith(path, part)) {
      path.remove_prefix(std::strlen(part));
      break;
    }
  }
  std::string normal(path);
  const std::string_view tallies = "stable.sourceObjects.";
  if (StartsWith(path, tallies)) {
    const std::size_t end = std::min(path.find('.', tallies.size()), path.size());
    if (TallyIndex(path.substr(tallies.size(), end - tallies.size())) >= 0) {
      normal = std::string(tallies) + "<tally>" + std::string(path.substr(end));
    }
  }
  return normal;
}

// The field at a path: one of the plant's own, or one of a part, at the top (a document of
// one model) or inside one of the plant's parts.
const Field* FieldAt(std::string_view path) {
  if (const Field* own = Find(std::begin(kPlantFields), std::end(kPlantFields), path)) {
    return own;
  }
  return Find(std::begin(kPartFields), std::end(kPartFields), Normalized(path));
}

// The required fields directly inside the object at `path`, whose fields are `fields`.
std::vector<const Field*> RequiredIn(std::string_view path, const Field* begin, const Field* end) {
  std::vector<const Field*> required;
  for (const Field* field = begin; field != end; ++field) {
    const std::string_view name = field->path;
    const bool inside = name.size() > path.size() + 1 && name.substr(0, path.size()) == path &&
                        (path.empty() || name[path.size()] == '.') &&
                        name.find('.', path.empty() ? 0 : path.size() + 1) == std::string::npos;
    if (field->required && (path.empty() ? name.find('.') == std::string::npos : inside)) {
      required.push_back(field);
    }
  }
  return required;
}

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
    const Field* field = parentKnown && NamesAField() ? FieldAt(path) : nullptr;
    known = field != nullptr || (frames_.empty() && type == Type::kObject);
    if (frames_.empty() && type != Type::kObject) {
      return Fail("the document is " + std::string(type ? TypeName(*type) : "a literal") +
                  ", not an object");
    }
    if (field == nullptr) {
      return true;
    }
    const bool fits =
        type && (*type == field->type || (field->type == Type::kNumber && *type == Type::kInteger));
    if (!fits) {
      return Fail(shown + " is " + (type ? TypeName(*type) : "null, true or false") + ", not " +
                  TypeName(field->type));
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
    frame.typed = known && EndsWith(path, ".byType");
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
    std::vector<const Field*> required;
    if (path == "models[]" || path == "plant") {
      required = RequiredIn(path, std::begin(kPlantFields), std::end(kPlantFields));
    } else {
      required = RequiredIn(Normalized(path), std::begin(kPartFields), std::end(kPartFields));
    }
    // A plant's sums, and each model translated, have the two parts of one model's document.
    if (path == "plant" || (path == "models[]" && frame.seen.count("error") == 0)) {
      for (const char* part : {"stable", "run"}) {
        required.push_back(Find(std::begin(kPartFields), std::end(kPartFields), part));
      }
    }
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
    const std::string path = Normalized(frame.path);
    if (frame.path == "models[]") {
      document_.models.emplace_back();
    } else if (path == "stable") {
      figures_ = &document_.sums;
      if (StartsWith(frame.path, "models[]")) {
        std::optional<Figures>& figures = document_.models.back().figures;
        figures = Figures{};
        figures_ = &*figures;
      }
    } else if (path == "stable.rules[]" || path == "stable.failures[]" ||
               path == "stable.items.listed[]") {
      record_ = Record();
    } else if (path == "stable.items") {
      figures_->itemsListed = true;
    } else if (path == "stable.sourceObjects.<tally>") {
      tally_ = TallyIndex(frame.path.substr(frame.path.rfind('.') + 1));
    }
  }

  // A known container closes: the record it held is kept.
  void End(const Frame& frame) {
    const std::string path = Normalized(frame.path);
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

  void Keep(const Number& number) {
    const std::string normal = Normalized(path_);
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
    const std::string path = Normalized(path_);
    if (path_ == "models[].path") {
      document_.models.back().path = text;
    } else if (path == "stable.rules[].map" || path == "stable.items.listed[].map") {
      record_.map = text;
    } else if (path == "stable.rules[].key" || path == "stable.items.listed[].key") {
      record_.key = text;
    } else if (path == "stable.rules[].operation") {
      record_.operation = text;
    } else if (path == "stable.failures[].pid" || path == "stable.items.listed[].id") {
      record_.id = text;
    } else if (path == "stable.failures[].reason" || path == "stable.items.listed[].fate") {
      record_.fate = text;
    }
  }

  // The fields of the record being read: a rule, a failure (id and reason in fate) or an item.
  struct Record {
    std::string map, key, operation, id, fate;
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

// The file, in chunks, to the parser: the document is never held whole.
class FileBuffer : public std::streambuf {
 public:
  explicit FileBuffer(KOLVLocalFile& file) : file_(file) {}
  bool Failed() const { return failed_; }

 protected:
  int_type underflow() override {
    const long long read = file_.Read(chunk_, sizeof chunk_);
    failed_ = failed_ || read < 0;
    if (read <= 0) {
      return traits_type::eof();
    }
    setg(chunk_, chunk_, chunk_ + read);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  KOLVLocalFile& file_;
  char chunk_[64 * 1024];
  bool failed_ = false;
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

const char* const StatisticsDocument::kTallyNames[kTallies] = {"read", "created", "discarded",
                                                               "merged", "collapsed"};
const char* const StatisticsDocument::kTargetNames[kTargets] = {"products", "productInstances",
                                                                "geometryObjects"};

std::string StatisticsDocument::Number::Text() const {
  return (negative ? "-" : "") + std::to_string(magnitude);
}

StatisticsDocument StatisticsDocument::FromText(std::string_view text) {
  return Read([&](Reader& reader) { return Json::sax_parse(text.begin(), text.end(), &reader); });
}

StatisticsDocument StatisticsDocument::FromFile(const std::string& path) {
  const std::string shown = KOLVVisibleText(path);
  KOLVLocalFile file(path.c_str(), kMaxBytes);
  if (file.GetStatus() != KOLVLocalFile::Status::kOpen) {
    throw Refused("cannot read " + shown + " (a regular file of at most 256 MiB)");
  }
  FileBuffer buffer(file);
  std::istream input(&buffer);
  try {
    StatisticsDocument document =
        Read([&](Reader& reader) { return Json::sax_parse(input, &reader); });
    if (buffer.Failed()) {
      throw Refused("cannot read " + shown);
    }
    return document;
  } catch (const Refused& refused) {
    if (buffer.Failed()) {
      throw Refused("cannot read " + shown);
    }
    throw Refused(shown + " " + refused.what());
  }
}
