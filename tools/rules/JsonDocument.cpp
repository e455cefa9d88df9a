/*
 * Renders each rules file to finished JSON text as it is told, and prints at the end, because a
 * lone document and an array are laid out differently. Begin keeps the switch's decision, OnFile
 * builds a document from it and the file, and End chooses the layout. The helpers append to one
 * JsonWriter, so the order of the calls is the order of the members in the output. OnIni stands
 * apart: it prints its document at once and keeps nothing.
 */
#include "JsonDocument.h"

#include <algorithm>
#include <string_view>

#include "FindingList.h"
#include "JsonWriter.h"

namespace {

using Findings = FindingList::Findings;

// The findings as objects, or with notes every step too.
void WriteFindings(JsonWriter& out, const Findings& findings, bool withNotes) {
  for (const KOLVAdvMergeFinding& finding : findings) {
    // Dropping the notes here lets one list of findings serve both as "steps" and as "findings".
    if (withNotes || !FindingList::IsNote(finding)) {
      FindingJson::Write(out, finding);
    }
  }
}

void WriteList(JsonWriter& out, const Findings& findings, bool withNotes) {
  out.BeginArray();
  WriteFindings(out, findings, withNotes);
  out.EndArray();
}

void WriteSelectors(JsonWriter& out, const std::vector<const KOLVAdvMergeSelection*>& selectors) {
  out.BeginArray();
  for (const auto& [name, value] : hostrules::SelectorTexts(selectors)) {
    out.BeginObject();
    out.Key("name").String(name);
    out.Key("value").String(value);
    out.EndObject();
  }
  out.EndArray();
}

void WriteRule(JsonWriter& out, const std::string& key, const KOLVAdvMerge& rule) {
  out.BeginObject();
  out.Key("key").String(key);
  out.Key("operation").String(hostrules::OperationName(rule.GetOperation()));
  // Key writes the name and gives back the writer, so the array that the helper opens becomes this
  // member's value.
  WriteSelectors(out.Key("selectors"), rule.GetSelectors());
  out.Key("exclusions").BeginArray();
  for (const auto* group : rule.GetExclusion()) {
    // A null group is skipped and leaves no empty array in its place.
    if (group != nullptr) {
      WriteSelectors(out, *group);
    }
  }
  out.EndArray();
  out.EndObject();
}

void WriteSwitch(JsonWriter& out, const SwitchCheck& check) {
  out.BeginObject();
  out.Key("environment").BeginObject();
  for (std::size_t i = 0; i < check.variables.size(); ++i) {
    const auto& value = check.variables[i];
    out.Key(SwitchCheck::kHomeVariables[i]);
    // A variable without a value is written as null, which keeps it apart from one set to an empty
    // string, written as "".
    value ? out.String(*value) : out.Null();
  }
  out.EndObject();
  out.Key("result").Number(check.MergingOn() ? 1 : 0);
  out.Key("reason").String(KOLVMergeSwitch::ReasonName(check.answer.reason));
  out.Key("homeFound").Bool(check.answer.reason != KOLVMergeSwitch::Reason::kNoHome);
  out.Key("home").String(check.HomeText());
  out.Key("merging").Bool(check.MergingOn());
  WriteList(out.Key("steps"), check.findings, true);
  out.EndObject();
}

// The models a rule acted in, by path: the trial numbers only the models that were read.
void WriteActedIn(JsonWriter& out, const PlantCheck& plant, const RuleTrial::Effect& effect) {
  out.BeginArray();
  std::size_t place = 0;  // among the models read
  for (std::size_t i = 0; i < plant.models.size(); ++i) {
    if (!plant.read[i]) {
      continue;
    }
    // The search needs actedIn in ascending order. With three models of which the second was not
    // read, the third has place 1, so an actedIn of {1} writes the third path.
    if (std::binary_search(effect.actedIn.begin(), effect.actedIn.end(), place)) {
      out.String(plant.models[i]);
    }
    ++place;
  }
  out.EndArray();
}

// What the rules did to the models: each model and whether it was read, over how many the
// rules were judged, and for each rule its hits and the models it acted in.
void WriteTrial(JsonWriter& out, const PlantCheck& plant) {
  out.BeginObject();
  out.Key("models").BeginArray();
  for (std::size_t i = 0; i < plant.models.size(); ++i) {
    out.BeginObject();
    out.Key("path").String(plant.models[i]);
    out.Key("read").Bool(plant.read[i]);
    out.EndObject();
  }
  out.EndArray();
  // Without a trial the count is 0 and "rules" stays an empty array, so both members are present
  // either way.
  out.Key("judgedOver").Number(plant.trial ? plant.trial->Counted().models : 0);
  out.Key("rules").BeginArray();
  if (plant.trial) {
    for (const RuleTrial::Effect& effect : plant.trial->Effects()) {
      out.BeginObject();
      out.Key("line").Number(effect.line);
      out.Key("map").String(hostrules::MapName(effect.map));
      out.Key("key").String(effect.key);
      out.Key("operation").String(hostrules::OperationName(effect.rule->GetOperation()));
      out.Key("hits").Number(effect.hits.count);
      WriteActedIn(out.Key("actedIn"), plant, effect);
      out.EndObject();
    }
  }
  out.EndArray();
  out.EndObject();
}

// Adds its members to the object the caller has open, so it must be called between that object's
// begin and end.
void WriteLoad(JsonWriter& out, const FileCheck& check) {
  out.Key("load").Number(check.load.result);
  out.Key("parserReport").String(check.load.parserReport);
  out.Key("warnings").BeginArray();
  for (const std::string& warning : check.load.warnings) {
    out.String(warning);
  }
  out.EndArray();
  out.Key("rules").BeginObject();
  for (hostrules::MapKind kind : hostrules::kMapKinds) {
    out.Key(hostrules::MapName(kind)).BeginArray();
    for (const auto& [key, rule] : check.rules.Sorted(kind)) {
      WriteRule(out, key, *rule);
    }
    out.EndArray();
  }
  out.EndObject();
  // The "trial" member is left out altogether when no models were given.
  if (!check.plant.models.empty()) {
    WriteTrial(out.Key("trial"), check.plant);
  }
}

// `document` as an element of the array of documents: every line indented by two more. No
// line break is inside a JSON string, so each one starts a line of the layout.
void PrintIndented(std::ostream& out, std::string_view document) {
  // The last line gets no break, so the caller can put a comma right after it. For "{\n}" the
  // first pass writes the brace and the break and moves start to 2; the second finds no break,
  // takes end as the size 3, and start becomes 4, which ends the loop.
  for (std::size_t start = 0; start < document.size();) {
    const std::size_t end = std::min(document.find('\n', start), document.size());
    out << "  " << document.substr(start, end - start);
    if (end < document.size()) {
      out << '\n';
    }
    start = end + 1;
  }
}

}  // namespace

void JsonDocument::Begin(const SwitchCheck* switchCheck, bool) {
  // A null pointer leaves switch_ empty, and the documents then have no "switch" member.
  if (switchCheck != nullptr) {
    switch_ = *switchCheck;
  }
}

// One document: the switch (when it was asked), the file (when there is one), the findings
// of both, and the exit status that this document alone would give.
std::string JsonDocument::Document(const FileCheck* file, ExitStatus status) const {
  std::string text;
  JsonWriter out(text);
  out.BeginObject();
  out.Key("version").String(version_);
  if (switch_) {
    WriteSwitch(out.Key("switch"), *switch_);
  }
  out.Key("rulesFile");
  file != nullptr ? out.String(file->path) : out.Null();
  if (file != nullptr) {
    // A file that could not be read gets an "error" member in place of the load, the rules and the
    // trial.
    if (file->readable) {
      WriteLoad(out, *file);
    } else {
      out.Key("error").String("cannot open " + file->path);
    }
  }
  out.Key("findings").BeginArray();
  // The switch's findings come first and are repeated in each file's document, so that each can be
  // read alone. Its notes are left out here, as they are already under "steps" of the switch.
  if (switch_) {
    WriteFindings(out, switch_->findings, false);
  }
  if (file != nullptr) {
    WriteFindings(out, file->findings, false);
  }
  out.EndArray();
  out.Key("exitStatus").Number(static_cast<int>(status));
  out.EndObject();
  return text;
}

void JsonDocument::OnFile(const FileCheck& file, ExitStatus status) {
  // Rendered now, so nothing of `file` has to outlive this call.
  documents_.push_back(Document(&file, status));
}

void JsonDocument::End(ExitStatus status) {
  // How many files there were is known only now. In an array each document carries the status
  // given to its OnFile, and the status passed here is not printed.
  if (documents_.size() > 1) {
    out_ << "[\n";
    for (std::size_t i = 0; i < documents_.size(); ++i) {
      PrintIndented(out_, documents_[i]);
      out_ << (i + 1 < documents_.size() ? ",\n" : "\n");
    }
    out_ << "]\n";
  } else {
    // With no file the document is built here and carries this status; with one, the stored text
    // already has its own.
    out_ << (documents_.empty() ? Document(nullptr, status) : documents_.front()) << "\n";
  }
}

// Writes straight to the stream and adds nothing to documents_, so a later End would print a
// further document of its own.
void JsonDocument::OnIni(const IniCheck& ini) {
  std::string text;
  JsonWriter out(text);
  out.BeginObject();
  out.Key("version").String(version_);
  out.Key("ini").String(ini.path);
  out.Key("rulesFileName");
  ini.scan.value ? out.String(*ini.scan.value) : out.Null();
  out.Key("line").NumberOrNull(ini.scan.line);
  // The same list is written twice, first with the notes and then without them.
  WriteList(out.Key("steps"), ini.findings, true);
  WriteList(out.Key("findings"), ini.findings, false);
  out.Key("exitStatus").Number(static_cast<int>(ini.status));
  out.EndObject();
  out_ << text << "\n";
}
