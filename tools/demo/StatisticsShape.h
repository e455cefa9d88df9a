// The shape of the statistics documents that the demo writes, as docs/statistics-json.md
// gives it: every field by its path, with its type and whether every document has it. A
// constant table and lookups in it; safe from any thread.
#ifndef KOLV_TOOLS_STATISTICS_SHAPE_H
#define KOLV_TOOLS_STATISTICS_SHAPE_H

#include <string>
#include <string_view>
#include <vector>

class StatisticsShape {
 public:
  enum class Type { kObject, kArray, kString, kInteger, kNumber };

  // A field that the demo writes: its path (array elements "[]", the keys of a tally by type
  // "<type>"), its type, and whether every document has it.
  struct Field {
    const char* path;
    Type type;
    bool required;
  };

  // "an object", "an integer", ...: the type as a message names it.
  static const char* TypeName(Type type);

  // The place of a tally among StatisticsDocument::kTallyNames; -1 for another name.
  static int TallyIndex(std::string_view name);

  // A path inside its part (a plant's model or sums, or the document of one model), with the
  // fields of each tally named as those of any: "stable.sourceObjects.<tally>.total".
  static std::string Normalized(std::string_view path);

  // The field at a path: one of the plant's own, or one of a part, at the top (a document of
  // one model) or inside one of the plant's parts; null for a field the demo never writes.
  static const Field* FieldAt(std::string_view path);

  // The fields that every document has directly inside the object at `path` (the top is "").
  // A plant's sums, and each of its models but one with an error, hold the two parts of one
  // model's document.
  static std::vector<const Field*> RequiredIn(std::string_view path, bool modelWithError);
};

#endif
