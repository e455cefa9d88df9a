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
#include <utility>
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
// each line without its indentation (compact), each Merge element on a line of its own, or the
// whole file on one line (as many generators write it).
enum class Layout { kIndented, kCompact, kOneLine, kMergeLines };

// `text` without the indentation of its lines, and without its line ends unless `keepLineEnds`.
inline std::string Unindented(const std::string& text, bool keepLineEnds) {
  std::string unindented;
  unindented.reserve(text.size());
  bool lineStart = true;
  for (char c : text) {
    if (c == '\n') {
      lineStart = true;
      if (keepLineEnds) {
        unindented += c;
      }
    } else if (!(lineStart && c == ' ')) {
      lineStart = false;
      unindented += c;
    }
  }
  return unindented;
}

// An ordinary rules file of `count` rules laid out as `layout`. The text between elements is
// the only difference: the elements, their attributes and the rules are the same.
inline std::string RulesFile(int count, Layout layout) {
  if (layout == Layout::kMergeLines) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MergeSet>\n";
    for (int i = 0; i < count; ++i) {
      text += Unindented(MergeElement(i), false) + "\n";
    }
    return text + "</MergeSet>\n";
  }
  const std::string indented = RulesFile(count);
  return layout == Layout::kIndented ? indented : Unindented(indented, layout == Layout::kCompact);
}

// One rule that loads: a merge of S3DType "Pipe".
inline const std::string kRule =
    "<Merge><Operation Action=\"merge\"/><Selection S3DType=\"Pipe\"/></Merge>";

inline std::string Declared(const std::string& encoding, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + body;
}

// `bom`, then `text` (ASCII only) in little-endian code units of `unitBytes` bytes, plus
// `extra` code units appended before `tail`.
inline std::string LittleEndian(std::string bom, int unitBytes, const std::string& text,
                                const std::vector<char32_t>& extra, const std::string& tail) {
  std::string bytes = std::move(bom);
  auto put = [&bytes, unitBytes](char32_t unit) {
    for (int i = 0; i < unitBytes; ++i) {
      bytes += static_cast<char>(unit >> (8 * i) & 0xFF);
    }
  };
  for (char c : text) {
    put(static_cast<unsigned char>(c));
  }
  for (char32_t unit : extra) {
    put(unit);
  }
  for (char c : tail) {
    put(static_cast<unsigned char>(c));
  }
  return bytes;
}

// `text` as UTF-16 little-endian with a byte order mark; ASCII only, plus `extra` code units
// appended before `tail`.
inline std::string Utf16LE(const std::string& text, const std::vector<char16_t>& extra = {},
                           const std::string& tail = "") {
  return LittleEndian("\xFF\xFE", 2, text, {extra.begin(), extra.end()}, tail);
}

// `text` as UTF-32 little-endian with a byte order mark; ASCII only, plus `extra` code points
// appended before `tail`.
inline std::string Utf32LE(const std::string& text, const std::vector<char32_t>& extra = {},
                           const std::string& tail = "") {
  return LittleEndian(std::string("\xFF\xFE\0\0", 4), 4, text, extra, tail);
}

// `text` (the printable ASCII of markup: letters, digits, blanks and <>?!/="'-_.) in EBCDIC
// (code page 037), declared so.
inline std::string Ebcdic(const std::string& text) {
  static const std::string kFrom =
      " <>?!/=\"'-_.0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\n";
  static const std::string kTo =
      "\x40\x4C\x6E\x6F\x5A\x61\x7E\x7F\x7D\x60\x6D\x4B"
      "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9"
      "\x81\x82\x83\x84\x85\x86\x87\x88\x89\x91\x92\x93\x94\x95\x96\x97\x98\x99"
      "\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9"
      "\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9"
      "\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\x25";
  std::string bytes;
  for (char c : "<?xml version=\"1.0\" encoding=\"IBM037\"?>\n" + text) {
    bytes += kTo[kFrom.find(c)];
  }
  return bytes;
}

// A DOCTYPE declaring the entity e as `value`, then a rule and `references` references to e
// in the content of one element.
inline std::string EntityReferences(const std::string& value, std::uint64_t references) {
  std::string text =
      "<!DOCTYPE MergeSet [<!ENTITY e \"" + value + "\">]><MergeSet>" + kRule + "<x>";
  text.reserve(text.size() + 3 * references + 16);
  for (std::uint64_t i = 0; i < references; ++i) {
    text += "&e;";
  }
  return text + "</x></MergeSet>";
}

// The start tag of one element carrying `count` attributes a0='', a1='', ... (in apostrophes,
// so that it can be an entity's value).
inline std::string StartTagOf(std::uint64_t count) {
  std::string text = "<Extra";
  for (std::uint64_t i = 0; i < count; ++i) {
    text += " a" + std::to_string(i) + "=''";
  }
  return text + "/>";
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
