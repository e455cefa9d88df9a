// Rules files written at any size: ordinary rules files, and files that attack the reader
// (broken bytes that a lax parser would load, and files that make a parser's time or memory
// grow faster than the file). The limits test writes each hostile one just past the bound that
// refuses it; the programs under bench/ write them at full size. Plain functions, no state.
#ifndef KOLV_GENERATED_RULES_FILES_H
#define KOLV_GENERATED_RULES_FILES_H

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kolv_generated {

// One Merge element of an ordinary rules file; the selector kind cycles through S3DType,
// ComponentClass and an ItemAttribute, the operation through merge, collapse and discard, and
// every tenth merge rule leaves out a group. Each `i` gives a key of its own.
inline std::string MergeElement(int i) {
  static const char* const kActions[] = {"Merge", "Collapse", "discard"};
  const std::string n = std::to_string(i);
  std::string selection;
  switch (i % 3) {
    case 0:
      selection = "<Selection S3DType=\"PipeComponent" + n + "\"/>";
      break;
    case 1:
      selection = "<Selection ComponentClass=\"CPValveClass" + n + "\"/>";
      break;
    default:
      selection = "<Selection>\n      <ItemAttribute Name=\"S3DType\" Value=\"Nozzle" + n +
                  "\"/>\n    </Selection>";
  }
  std::string exclusion;
  if (i % 3 == 0 && i % 10 == 0) {
    exclusion = "\n    <Exclusion S3DType=\"Gasket" + n + "\">\n      <GenericAttribute Name=" +
                "\"Material\" Value=\"CS150\"/>\n    </Exclusion>";
  }
  return std::string("  <Merge>\n    <Operation Action=\"") + kActions[i % 3] + "\"/>\n    " +
         selection + exclusion + "\n  </Merge>\n";
}

// An ordinary rules file of `count` rules, each filed under a key of its own.
inline std::string RulesFile(int count) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MergeSet>\n";
  for (int i = 0; i < count; ++i) {
    text += MergeElement(i);
  }
  return text + "</MergeSet>\n";
}

// How a generated file is laid out: indented, one element a line (as an editor writes it),
// each line without its indentation (compact), or the whole file on one line (as many
// generators write it).
enum class Layout { kIndented, kCompact, kOneLine };

// An ordinary rules file of `count` rules laid out as `layout`. The text between elements is
// the only difference: the elements, their attributes and the rules are the same.
inline std::string RulesFile(int count, Layout layout) {
  const std::string indented = RulesFile(count);
  if (layout == Layout::kIndented) {
    return indented;
  }
  std::string text;
  text.reserve(indented.size());
  bool lineStart = false;
  for (char c : indented) {
    if (c == '\n') {
      lineStart = true;
      if (layout == Layout::kCompact) {
        text += c;
      }
    } else if (!(lineStart && c == ' ')) {
      lineStart = false;
      text += c;
    }
  }
  return text;
}

// One rule that loads: a merge of S3DType "Pipe".
inline const std::string kRule =
    "<Merge><Operation Action=\"merge\"/><Selection S3DType=\"Pipe\"/></Merge>";

inline std::string Declared(const std::string& encoding, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
}

// `text` as UTF-16 little-endian with a byte order mark; ASCII only, plus `extra` code units
// appended before `tail`.
inline std::string Utf16LE(const std::string& text, const std::vector<char16_t>& extra = {},
                           const std::string& tail = "") {
  std::string bytes = "\xFF\xFE";
  auto put = [&bytes](char16_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  };
  for (char c : text) {
    put(static_cast<unsigned char>(c));
  }
  for (char16_t unit : extra) {
    put(unit);
  }
  for (char c : tail) {
    put(static_cast<unsigned char>(c));
  }
  return bytes;
}

// One element carrying `count` attributes a0="", a1="", ...
inline std::string ManyAttributes(std::uint64_t count) {
  std::string text = "<MergeSet>" + kRule + "<Extra";
  for (std::uint64_t i = 0; i < count; ++i) {
    text += " a" + std::to_string(i) + "=\"\"";
  }
  return text + "/></MergeSet>";
}

// `count` elements, each with one attribute of a name of its own.
inline std::string DistinctAttributeNames(std::uint64_t count) {
  std::string text = "<MergeSet>" + kRule;
  for (std::uint64_t i = 0; i < count; ++i) {
    text += "<x a" + std::to_string(i) + "=\"\"/>";
  }
  return text + "</MergeSet>";
}

// `count` elements, each of a name of its own.
inline std::string DistinctElementNames(std::uint64_t count) {
  std::string text = "<MergeSet>" + kRule;
  for (std::uint64_t i = 0; i < count; ++i) {
    text += "<e" + std::to_string(i) + "/>";
  }
  return text + "</MergeSet>";
}

// A DOCTYPE declaring `count` elements.
inline std::string ElementDeclarations(std::uint64_t count) {
  std::string text = "<!DOCTYPE MergeSet [";
  for (std::uint64_t i = 0; i < count; ++i) {
    text += "<!ELEMENT e" + std::to_string(i) + " ANY>";
  }
  return text + "]><MergeSet>" + kRule + "</MergeSet>";
}

// A DOCTYPE declaring `count` general entities.
inline std::string EntityDeclarations(std::uint64_t count) {
  std::string text = "<!DOCTYPE MergeSet [";
  for (std::uint64_t i = 0; i < count; ++i) {
    text += "<!ENTITY n" + std::to_string(i) + " \"x\">";
  }
  return text + "]><MergeSet>" + kRule + "</MergeSet>";
}

// `depth` MergeSets, each inside the one before, each holding a rule of its own.
inline std::string NestedMergeSets(std::uint64_t depth) {
  std::string text;
  for (std::uint64_t i = 0; i < depth; ++i) {
    text += "<MergeSet><Merge><Operation Action=\"merge\"/><Selection S3DType=\"P" +
            std::to_string(i) + "\"/></Merge>";
  }
  for (std::uint64_t i = 0; i < depth; ++i) {
    text += "</MergeSet>";
  }
  return text;
}

// A rule, then `depth` elements each inside the one before.
inline std::string DeepNesting(std::uint64_t depth) {
  std::string text = "<MergeSet>" + kRule;
  for (std::uint64_t i = 0; i < depth; ++i) {
    text += "<d>";
  }
  for (std::uint64_t i = 0; i < depth; ++i) {
    text += "</d>";
  }
  return text + "</MergeSet>";
}

// A rule followed by `count` copies of `node` (a comment, a processing instruction, text).
inline std::string RuleAmong(const std::string& node, std::uint64_t count) {
  std::string text = "<MergeSet>" + kRule;
  text.reserve(text.size() + node.size() * count + 16);
  for (std::uint64_t i = 0; i < count; ++i) {
    text += node;
  }
  return text + "</MergeSet>";
}

// Writes `text` to `path`, then extends the file with NUL bytes to `size` bytes when it is
// shorter (sparse where the file system allows, so gigabytes cost no disk).
inline void WriteFile(const std::filesystem::path& path, const std::string& text,
                      std::uint64_t size = 0) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  if (size > text.size()) {
    std::filesystem::resize_file(path, size);
  }
}

}  // namespace kolv_generated

#endif
