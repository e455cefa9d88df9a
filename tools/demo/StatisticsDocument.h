// What a comparison keeps of one xmplant-demo --json document: the stable figures of the run
// (or of each model of a plant and of the plant), read as a stream of tokens with a bound on
// depth, never as a tree, and checked against the shape the demo writes. A plain value that
// owns copies of what it keeps; one thread at a time.
#ifndef KOLV_TOOLS_STATISTICS_DOCUMENT_H
#define KOLV_TOOLS_STATISTICS_DOCUMENT_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class StatisticsDocument {
 public:
  // The document is refused: not JSON, nested too deep, or not of the demo's shape. The text
  // says why, naming the field.
  struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  static constexpr std::size_t kMaxDepth = 32;              // the demo writes 8 levels
  static constexpr std::uint64_t kMaxBytes = 256ull << 20;  // of a document read from a file

  // An integer of the document, exactly: a total may be negative, a count up to 2^64 - 1.
  struct Number {
    bool negative = false;
    std::uint64_t magnitude = 0;
    std::string Text() const;
    bool operator==(const Number& other) const {
      return negative == other.negative && magnitude == other.magnitude;
    }
    bool operator!=(const Number& other) const { return !(*this == other); }
  };

  static constexpr int kTallies = 5;               // of source objects, in the document's order
  static const char* const kTallyNames[kTallies];  // read, created, discarded, merged, collapsed
  static constexpr int kTargets = 3;
  static const char* const kTargetNames[kTargets];  // products, productInstances, geometryObjects

  struct Rule {
    std::string operation;
    Number hits;
    Number excluded;
  };

  // What became of one item: its fate and, when a rule decided it, that rule ("MAP \"KEY\"").
  struct Item {
    std::string id;
    std::string fate;
    std::string rule;
  };

  // The five tallies of one class (type), in kTallyNames' order; a tally that lacks the class
  // counts 0. Kept in one entry for all five, so that a class costs its name once.
  struct ClassTallies {
    Number counts[kTallies];
    unsigned char listed = 0;  // bit i: tally i lists the class
  };

  // The stable part of one model's run, or of a plant's sums.
  struct Figures {
    Number totals[kTallies];
    std::map<std::string, ClassTallies> byClass;  // the tallies by type, one entry a class
    Number targets[kTargets];
    std::set<std::pair<std::string, std::string>> failures;  // PID, reason
    std::map<std::string, Rule> rules;                       // by "MAP \"KEY\""
    bool itemsListed = false;  // false: a document written before the items were listed
    std::vector<Item> items;   // in the model's order
    Number itemsNotListed;     // the items after those listed
  };

  struct Model {
    std::string path;
    std::optional<Figures> figures;  // none when the model was not translated
  };

  // Reads a document; throws Refused saying what is wrong with it.
  static StatisticsDocument FromText(std::string_view text);
  // Reads the file at `path` (a regular file of at most kMaxBytes, opened without waiting);
  // throws Refused naming the file.
  static StatisticsDocument FromFile(const std::string& path);

  bool plant = false;         // a document of a plant of several models
  Figures sums;               // the run's figures; of a plant, its sums
  std::vector<Model> models;  // a plant's models in their order; empty for one model
};

#endif
