// One model's simulated translation: its own listener and store, what its rules did, the
// items --explain asks about and what became of each item; or why the model could not be
// translated. Made on the main thread, translated by one worker, read on the main thread
// after the workers are done; it owns its listener.
#ifndef KOLV_TOOLS_MODEL_TRANSLATION_H
#define KOLV_TOOLS_MODEL_TRANSLATION_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ItemFates.h"
#include "KOLVObjectInfoListener.h"
#include "RuleTrial.h"

struct ModelTranslation {
  // The explanation of an item with an ID asked for, step by step.
  struct Explanation {
    std::string id;
    std::vector<std::string> steps;
  };
  using Explanations = std::vector<Explanation>;  // in the order of the model

  // The translation of the model at `path`, not done yet. Its listener is made here and
  // taken off the process's bus: the bus cannot tell apart the translations of models read
  // side by side, so the events of this one go to its own listener alone.
  explicit ModelTranslation(std::string path);

  // Reads the model as a stream and translates each item as it comes, with a trial of its own
  // made from `blank`, firing the statistics events as a translator does; explains each item
  // whose ID is one of `explain`, and with any keeps every ID for "did you mean". On a model
  // that cannot be read, or is no plant model, keeps why instead. Called once.
  void Translate(const RuleTrial& blank, const std::string& rulesFile,
                 const std::vector<std::string>& explain);

  std::string path;
  std::unique_ptr<KOLVObjectInfoListener> listener;
  std::optional<RuleTrial> trial;  // set when the model was translated
  Explanations explanations;
  std::vector<std::string> ids;  // with --explain: the ID of every item, in the model's order
  ItemFates fates;               // what became of its items, for a comparison with another run
  std::string problem;           // why it was not translated; empty when it was
  bool notAModel = false;        // it was not, because it is no plant model
};

#endif
