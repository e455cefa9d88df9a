// The load that the checker runs, with a reporter: every hostile rules file gives its finding
// and -1, having opened the rules file once and nothing else (a path that may name another
// file, or is too long, not at all); the same bytes loaded from memory give what the file gives.
#include "KOLVRulesLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "HostileFile.h"
#include "KOLVAdvMergeReporter.h"
#include "KOLVSourceLines.h"
#include "OpenWatch.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

const std::string kRules =
    "<MergeSet><Merge><Operation Action=\"merge\"/><Selection S3DType=\"Pipe\"/></Merge>"
    "<Merge><Operation Action=\"discard\"/><Selection ComponentClass=\"Valve\"/></Merge>"
    "</MergeSet>";

// Deletes the rules a load filed in the two maps.
void DeleteRules(KOLVAdvMergeRuleMap (&maps)[2]) {
  for (KOLVAdvMergeRuleMap& map : maps) {
    for (auto& entry : map) {
      delete entry.second;
    }
  }
}

// Keeps the code of every finding it hears (notes left out).
class Codes : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding& finding) override {
    if (finding.severity != KOLVAdvMergeFinding::Severity::kNote) {
      codes.push_back(finding.code);
    }
  }
  std::vector<std::string> codes;
};

// What one load with a reporter did.
struct Loaded {
  int count = 0;
  std::size_t filed = 0;
  std::vector<std::string> codes;
  std::vector<std::string> opened;
};

Loaded LoadWithReporter(const std::string& path) {
  KOLVAdvMergeRuleMap maps[2];
  Codes reporter;
  Loaded loaded;
  {
    const kolv_test::OpenWatch watch;
    loaded.count = KOLVRulesLoad(maps[0], maps[1], &reporter)
                       .FromFile(KOLVFilePath(KOLVString(path.c_str(), "UTF-8")))
                       .count;
    loaded.opened = watch.Opened();
  }
  loaded.filed = maps[0].size() + maps[1].size();
  DeleteRules(maps);
  loaded.codes = std::move(reporter.codes);
  return loaded;
}

// A rules file, made in `directory`; returns the path to load.
using MakeFile = std::string (*)(const fs::path& directory);

std::string Written(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

#if !defined(_WIN32)
template <kolv_test::HostileFile kind>
std::string Hostile(const fs::path& directory) {
  const fs::path path = directory / "Advanced_Merge.xml";
  return kolv_test::MakeHostileFile(kind, path) ? path.string() : std::string("not made");
}
#endif

struct HostileCase {
  const char* name;
  MakeFile make;
  int count;
  std::vector<std::string> codes;
  bool opens;  // whether the rules file is opened (once) at all
};
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

const HostileCase kHostile[] = {
    {"rules",
     [](const fs::path& d) { return Written(d / "Advanced_Merge.xml", kRules); },
     2,
     {},
     true},
    {"malformed",
     [](const fs::path& d) { return Written(d / "Advanced_Merge.xml", "<MergeSet>"); },
     -1,
     {"parse-error"},
     true},
    {"missing",
     [](const fs::path& d) { return (d / "Advanced_Merge.xml").string(); },
     -1,
     {"not-readable"},
     true},
    {"larger than the limit",
     [](const fs::path& d) {
       const std::string path = Written(d / "Advanced_Merge.xml", "");
       fs::resize_file(path, std::uintmax_t{1} << 30);
       return path;
     },
     -1,
     {"parse-error"},
     true},
    {"path too long",
     [](const fs::path& d) {
       return Written(d / (std::string(250, 'r') + ".xml"), kRules);  // the name alone fits
     },
     -1,
     {"path-too-long"},
     false},
#if !defined(_WIN32)
    {"named pipe", Hostile<kolv_test::HostileFile::kNamedPipe>, -1, {"parse-error"}, true},
    {"endless device", Hostile<kolv_test::HostileFile::kEndlessDevice>, -1, {"parse-error"}, true},
    {"symbolic link loop",
     Hostile<kolv_test::HostileFile::kSymlinkLoop>,
     -1,
     {"not-readable"},
     true},
    {"directory", Hostile<kolv_test::HostileFile::kDirectory>, -1, {"parse-error"}, true},
    {"Latin-1 byte in the path",
     [](const fs::path& d) { return Written(d / "R\xE8gles.xml", kRules); },
     -1,
     {"parse-error"},
     false},
#endif
};

class RulesLoadOfHostileFile : public testing::TestWithParam<HostileCase> {
 protected:
  kolv_test::TemporaryDirectory dir_;
};

TEST_P(RulesLoadOfHostileFile, GivesItsFindingHavingOpenedTheFileOnce) {
  const HostileCase& c = GetParam();
  const std::string path = c.make(dir_.path());
  const Loaded loaded = LoadWithReporter(path);
  EXPECT_EQ(loaded.count, c.count);
  EXPECT_EQ(loaded.filed, c.count < 0 ? 0u : static_cast<std::size_t>(c.count));
  EXPECT_EQ(loaded.codes, c.codes);
  EXPECT_TRUE(kolv_test::OpenedExactly(
      loaded.opened, c.opens ? std::vector<std::string>{path} : std::vector<std::string>{}));
}

INSTANTIATE_TEST_SUITE_P(RulesLoad, RulesLoadOfHostileFile, testing::ValuesIn(kHostile),
                         kolv_test::CaseNameOfRow());

// A byte order mark over a declaration of an 8-bit encoding decides (as .NET's UTF-8 writer and
// PowerShell 5.1 leave a file that declares ISO-8859-1): the file is read in the mark's
// encoding, every value as its author wrote it, with a warning. Where the mark and the
// declaration agree, or nothing is declared, there is nothing to say; bytes that are not in the
// mark's encoding are refused, as a file without a mark would be.
TEST(RulesLoad, ByteOrderMarkOverAnEightBitDeclarationDecidesTheEncoding) {
  const std::string rule = "<MergeSet><Merge><Operation Action=\"merge\"/><Selection S3DType=\"";
  const std::string end = "\"/></Merge></MergeSet>";
  auto declared = [](const char* encoding) {
    return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
  };
  auto utf16 = [](const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
      const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  const std::string bom = "\xEF\xBB\xBF", strasse =
                                              "Stra\xC3\x9F"
                                              "e";
  const std::u16string rule16 =
      u"<MergeSet><Merge><Operation Action=\"merge\"/><Selection S3DType=\"Stra\u00DFe\"/>"
      u"</Merge></MergeSet>";
  const struct {
    const char* name;
    std::string bytes;
    int count;
    const char* key;  // UTF-8, filed by S3DType; null when the file is refused
    std::vector<std::string> codes;
  } kFiles[] = {
      {"ASCII, ISO-8859-1 declared",
       bom + declared("ISO-8859-1") + kRules,
       2,
       "Pipe",
       {"bom-overrides-declaration"}},
      {"UTF-8, ISO-8859-1 declared",
       bom + declared("ISO-8859-1") + rule + strasse + end,
       1,
       "Stra\xC3\x9F"
       "e",
       {"bom-overrides-declaration"}},
      {"UTF-8, windows-1252 declared",
       bom + declared("windows-1252") + rule + strasse + end,
       1,
       "Stra\xC3\x9F"
       "e",
       {"bom-overrides-declaration"}},
      {"UTF-16LE, ISO-8859-1 declared",
       utf16(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + rule16, false),
       1,
       "Stra\xC3\x9F"
       "e",
       {"bom-overrides-declaration"}},
      {"UTF-16BE, UTF-8 declared",
       utf16(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + rule16, true),
       1,
       "Stra\xC3\x9F"
       "e",
       {"bom-overrides-declaration"}},
      {"UTF-8, UTF-8 declared",
       bom + declared("UTF-8") + rule + strasse + end,
       1,
       "Stra\xC3\x9F"
       "e",
       {}},
      {"UTF-8, nothing declared",
       bom + rule + strasse + end,
       1,
       "Stra\xC3\x9F"
       "e",
       {}},
      {"ISO-8859-1 bytes under the UTF-8 mark",
       bom + declared("ISO-8859-1") + rule +
           "Stra\xDF"
           "e" +
           end,
       -1,
       nullptr,
       {"parse-error"}},
  };
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    KOLVAdvMergeRuleMap maps[2];
    Codes reporter;
    const int count = KOLVRulesLoad(maps[0], maps[1], &reporter)
                          .FromBytes(file.bytes.data(), file.bytes.size(), "x.xml")
                          .count;
    EXPECT_EQ(count, file.count);
    EXPECT_EQ(reporter.codes, file.codes);
    if (file.key != nullptr) {
      EXPECT_EQ(maps[0].count(KOLVString(file.key, "UTF-8")), 1u);
    }
    EXPECT_EQ(maps[0].size() + maps[1].size(),
              file.count < 0 ? 0u : static_cast<std::size_t>(file.count));
    DeleteRules(maps);
  }
}

// The bytes in memory take the file's path through the parser: the same count, the same rules,
// the same findings.
TEST(RulesLoad, FromBytesGivesWhatTheFileGives) {
  kolv_test::TemporaryDirectory dir;
  for (const std::string& text : {kRules, std::string("<MergeSet>"),
                                  std::string("\xEF\xBB\xBF") + kRules + "\n<!-- end -->"}) {
    SCOPED_TRACE(text);
    const std::string path = Written(dir.path() / "Advanced_Merge.xml", text);
    const Loaded fromFile = LoadWithReporter(path);
    KOLVAdvMergeRuleMap maps[2];
    Codes reporter;
    const KOLVRulesLoad::Result fromBytes =
        KOLVRulesLoad(maps[0], maps[1], &reporter).FromBytes(text.data(), text.size(), "x.xml");
    EXPECT_EQ(fromBytes.count, fromFile.count);
    EXPECT_EQ(maps[0].size() + maps[1].size(), fromFile.filed);
    EXPECT_EQ(reporter.codes, fromFile.codes);
    DeleteRules(maps);
  }
}

// Keeps the lines it is handed at the end of a load, and how many findings came before.
class LinesKept : public KOLVAdvMergeReporter {
 public:
  void Report(const KOLVAdvMergeFinding&) override { ++findings; }
  void RulesFileLines(KOLVSourceLines&& handed) override {
    ++handOvers;
    findingsBefore = findings;
    lines = std::move(handed);
  }
  int findings = 0;
  int handOvers = 0;
  int findingsBefore = -1;
  KOLVSourceLines lines;
};

struct LinesCase {
  const char* name;
  std::string bytes;
  unsigned long lines;  // how many lines they hold
};
void PrintTo(const LinesCase& c, std::ostream* os) {
  *os << c.name;
}

class RulesLoadLines : public testing::TestWithParam<LinesCase> {};

// Every byte the parser read, refused or not and whatever its encoding, split into lines once,
// handed over in one call after the last finding.
TEST_P(RulesLoadLines, AreHandedToTheReporterOnceAfterTheLastFinding) {
  KOLVAdvMergeRuleMap maps[2];
  LinesKept reporter;
  KOLVRulesLoad(maps[0], maps[1], &reporter)
      .FromBytes(GetParam().bytes.data(), GetParam().bytes.size(), "x.xml");
  DeleteRules(maps);
  EXPECT_EQ(reporter.handOvers, 1);
  EXPECT_GT(reporter.findings, 0);
  EXPECT_EQ(reporter.findingsBefore, reporter.findings);
  EXPECT_EQ(reporter.lines.Bytes(), GetParam().bytes);
  EXPECT_EQ(reporter.lines.Count(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    RulesLoad, RulesLoadLines,
    testing::Values(
        LinesCase{"loaded",
                  "<MergeSet>\r\n  <Merge><Operation Action=\"merge\"/>\r\n"
                  "    <Selection S3DType=\"R\xC3\xB6hre\"/></Merge>\r\n</MergeSet>\r\n",
                  4},
        LinesCase{"refused", "<MergeSet>\n  <Merge>\n</MergeSet>\n", 3},
        LinesCase{"utf16", std::string("\xFF\xFE<\0M\0e\0r\0g\0e\0S\0e\0t\0/\0>\0\n\0", 26), 2}),
    kolv_test::CaseNameOfRow());

// A file that cannot be opened still ends its load with the hand-over, of no lines.
TEST(RulesLoad, UnopenedFileHandsOverNoLines) {
  kolv_test::TemporaryDirectory dir;
  KOLVAdvMergeRuleMap maps[2];
  LinesKept reporter;
  const std::string missing = (dir.path() / "missing.xml").string();
  EXPECT_EQ(KOLVRulesLoad(maps[0], maps[1], &reporter)
                .FromFile(KOLVFilePath(KOLVString(missing.c_str(), "UTF-8")))
                .count,
            -1);
  EXPECT_EQ(reporter.handOvers, 1);
  EXPECT_GT(reporter.findings, 0);
  EXPECT_EQ(reporter.lines.Count(), 0u);
}

}  // namespace
