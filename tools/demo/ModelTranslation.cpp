#include "ModelTranslation.h"

#include <algorithm>
#include <set>
#include <utility>

#include "KOLCEventBus.h"
#include "KOLVFailureInfoEvent.h"
#include "KOLVFilePath.h"
#include "KOLVSourceCreatedObjectInfoEvent.h"
#include "KOLVSourceDiscardedObjectInfoEvent.h"
#include "KOLVSourceFileExtensionInfoEvent.h"
#include "KOLVSourceFilePathInfoEvent.h"
#include "KOLVSourceRealObjectInfoEvent.h"
#include "KOLVString.h"
#include "KOLVTargetGeometryObjectInfoEvent.h"
#include "KOLVTargetProductInfoEvent.h"
#include "KOLVTargetProductInstanceInfoEvent.h"
#include "KOLVTranslationOptionInfoEvent.h"
#include "KOLVTranslationTimeEndEvent.h"
#include "KOLVTranslationTimeStartEvent.h"
#include "KOLVTranslationTypeInfoEvent.h"
#include "PlantItem.h"
#include "PlantModelReader.h"

namespace {

const char kTranslationType[] = "XMpLant to 3D model";

// Fires the events of one translation at its own listener. Every item converted on its own
// writes one product instance and one geometry object; the items a merge rule selects share
// one product instance (written with the first of them) and each add their geometry; a
// collapsed item adds its geometry to its owner's instance. Source objects are typed by their
// source class, the item's ComponentClass: the class a source model carries (an S3DType is the
// target's type). The events go to the translation's listener as the process bus would hand
// them to the one listener of a translation: the bus cannot tell apart the translations of
// models read side by side on several workers, so each keeps to its own listener and store.
class Translator {
 public:
  explicit Translator(KOLCEventListener& listener) : listener_(listener) {}

  // Builds an event as its constructor does with `arguments` and hands it to the listener.
  template <class Event, class... Arguments>
  void Post(Arguments&&... arguments) {
    Event event(std::forward<Arguments>(arguments)...);
    listener_.HandleEvent(event);
  }

  void PostHostInfo(const std::string& modelPath, const std::string& rulesFile) {
    const auto text = [](const std::string& value) { return KOLVString(value.c_str(), "UTF-8"); };
    Post<KOLVTranslationOptionInfoEvent>(text("AdvancedMerge"),
                                         text(rulesFile.empty() ? "off" : "on"));
    if (!rulesFile.empty()) {
      Post<KOLVTranslationOptionInfoEvent>(text("RulesFile"), text(rulesFile));
    }
    const std::size_t dot = modelPath.rfind('.');
    Post<KOLVSourceFileExtensionInfoEvent>(
        text(dot == std::string::npos ? std::string() : modelPath.substr(dot)));
    Post<KOLVTranslationTypeInfoEvent>(text(kTranslationType));
    Post<KOLVSourceFilePathInfoEvent>(KOLVFilePath(text(modelPath)));
  }

  void Fire(const PlantItem& item, const RuleTrial::Decision& decision) {
    const std::string& componentClass = item.Attribute("ComponentClass");
    const char* type = componentClass.empty() ? nullptr : componentClass.c_str();
    Post<KOLVSourceRealObjectInfoEvent>(type);
    switch (decision.fate) {
      case RuleTrial::Fate::kFailed:
        Fail(item);
        return;
      case RuleTrial::Fate::kDiscarded:
        Post<KOLVSourceDiscardedObjectInfoEvent>(type);
        return;
      case RuleTrial::Fate::kMerged:
        Post<KOLVSourceCreatedObjectInfoEvent>(type);
        if (mergedRules_.insert(decision.effect).second) {
          Post<KOLVTargetProductInstanceInfoEvent>();
        }
        break;
      case RuleTrial::Fate::kCollapsed:
        Post<KOLVSourceCreatedObjectInfoEvent>(type);
        break;
      case RuleTrial::Fate::kConverted:
        Post<KOLVSourceCreatedObjectInfoEvent>(type);
        Post<KOLVTargetProductInstanceInfoEvent>();
        break;
    }
    Post<KOLVTargetGeometryObjectInfoEvent>();
  }

 private:
  void Fail(const PlantItem& item) {
    KOLVString reason("no ComponentClass to map to a target class", "UTF-8");
    KOLVString pid(item.Attribute("ID").c_str(), "UTF-8");
    Post<KOLVFailureInfoEvent>(reason, pid);
  }

  KOLCEventListener& listener_;
  std::set<const RuleTrial::Effect*> mergedRules_;  // merge rules whose instance is written
};

}  // namespace

ModelTranslation::ModelTranslation(std::string path)
    : path(std::move(path)), listener(std::make_unique<KOLVObjectInfoListener>()) {
  KOLCEventBus::GetEventBus().RemoveListener(listener.get());
}

void ModelTranslation::Translate(const RuleTrial& blank, const std::string& rulesFile,
                                 const std::vector<std::string>& explain) {
  Translator translator(*listener);
  translator.PostHostInfo(path, rulesFile);
  RuleTrial tried = blank;
  translator.Post<KOLVTranslationTimeStartEvent>();
  translator.Post<KOLVTargetProductInfoEvent>();
  try {
    const std::vector<std::string> copied = tried.AttributeNames();
    PlantModelReader::Read(
        path,
        [&](const PlantItem& item) {
          std::vector<std::string>* steps = nullptr;
          const std::string& id = item.Attribute("ID");
          if (!explain.empty()) {
            ids.push_back(id);
            if (std::find(explain.begin(), explain.end(), id) != explain.end()) {
              steps = &explanations.emplace_back(Explanation{id, {}}).steps;
            }
          }
          const RuleTrial::Decision decision = tried.Decide(item, steps);
          fates.Add(id, decision);
          translator.Fire(item, decision);
        },
        &copied);
  } catch (const PlantModelReader::Error& error) {
    problem = error.what();
    notAModel = dynamic_cast<const PlantModelReader::NotAModel*>(&error) != nullptr;
    return;
  }
  translator.Post<KOLVTranslationTimeEndEvent>();
  trial = std::move(tried);
}
