// The checker's parts that the end-to-end suites reach only in part: the file URIs of SARIF
// logs, which positions a rules file's suppression comments cover (many on one line too), the
// byte of a column in a long line, the window of a long source line under a finding, the
// checkstyle report's attribute text, the config file of a folder, in each state it can be,
// its models, the codes that config and comments misspell, and the nearest value of a model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CaseName.h"
#include "CheckerConfig.h"
#include "CheckstyleReport.h"
#include "FindingText.h"
#include "KOLVNearestName.h"
#include "KOLVVisibleText.h"
#include "NearestValue.h"
#include "SarifLog.h"
#include "SelectorPlace.h"
#include "SourceText.h"
#include "Suppressions.h"
#include "TestEnvironment.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

struct UriCase {
  const char* name;
  std::string path;
  std::string uri;
};
// GoogleTest finds this by argument-dependent lookup, so a failure message shows the row's name
// instead of the raw bytes of the struct.
void PrintTo(const UriCase& c, std::ostream* os) {
  *os << c.name;
}

class SarifUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(SarifUri, IsAReferenceToTheFile) {
  EXPECT_EQ(SarifLog::UriOf(GetParam().path), GetParam().uri);
}

INSTANTIATE_TEST_SUITE_P(
    Checker, SarifUri,
    ::testing::Values(UriCase{"relative", "rules/a_b-c.xml", "rules/a_b-c.xml"},
                      UriCase{"absolute", "/srv/rules/x.xml", "file:///srv/rules/x.xml"},
                      UriCase{"drive", "C:\\Rules\\x.xml", "file:///C:/Rules/x.xml"},
                      UriCase{"colon in a relative name", "a:b.xml", "a%3Ab.xml"},
                      UriCase{"blank, percent and hash", "my rules%#1.xml",
                              "my%20rules%25%231.xml"},
                      UriCase{"non-ASCII", "Anlage_M\xC3\xBCnchen.xml", "Anlage_M%C3%BCnchen.xml"},
                      UriCase{"standard input", "-", "-"}),
    kolv_test::CaseNameOfRow());

// Lines and columns count from 1, as the positions in the test below show. Fields not set here
// keep their defaults.
KOLVAdvMergeFinding At(const char* code, unsigned long line, unsigned long column) {
  KOLVAdvMergeFinding finding;
  finding.severity = KOLVAdvMergeFinding::Severity::kWarning;
  finding.code = code;
  finding.line = line;
  finding.column = column;
  return finding;
}

TEST(Suppressions, CoverTheNextStartTagOrTheFile) {
  const Suppressions suppressions = Suppressions::Of(
      SourceText::Of("<MergeSet>\n"
                     "  <!-- xmplant-rules: disable=duplicate-key,no-selector --><!-- other -->\n"
                     "  <?pi <Merge> ?>\n"
                     "  </Ignored>\n"
                     "    <Merge>\n"
                     "  <!-- xmplant-rules: disable-file=unknown-element -->\n"
                     "  <!-- xmplant-rules: disable=empty-key\n"
                     "       over two lines, so no directive -->\n"
                     "  <Merge/>\n"
                     "</MergeSet>\n"));
  EXPECT_TRUE(suppressions.Covers(At("duplicate-key", 5, 5)));
  EXPECT_TRUE(suppressions.Covers(At("no-selector", 5, 5)));
  EXPECT_FALSE(suppressions.Covers(At("duplicate-key", 9, 3))) << "only the next element";
  EXPECT_FALSE(suppressions.Covers(At("unknown-action", 5, 5))) << "only the codes named";
  EXPECT_FALSE(suppressions.Covers(At("duplicate-key", 3, 8))) << "not inside an instruction";
  EXPECT_TRUE(suppressions.Covers(At("unknown-element", 1, 1)));
  EXPECT_TRUE(suppressions.Covers(At("unknown-element", 9, 3)));
  EXPECT_FALSE(suppressions.Covers(At("empty-key", 9, 3)));
}

// Where the directives of one line go: each waits for the next start tag, whatever else
// comes between, and a comment inside a CDATA section or an instruction is text.
struct DirectiveCase {
  const char* name;
  std::string source;
  std::vector<KOLVAdvMergeFinding> covered;
  std::vector<KOLVAdvMergeFinding> shown;
};
void PrintTo(const DirectiveCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectivesOnOneLine : public ::testing::TestWithParam<DirectiveCase> {};

TEST_P(DirectivesOnOneLine, CoverTheirNextStartTag) {
  const Suppressions suppressions = Suppressions::Of(SourceText::Of(GetParam().source));
  for (const KOLVAdvMergeFinding& finding : GetParam().covered) {
    EXPECT_TRUE(suppressions.Covers(finding)) << finding.code << " at " << finding.column;
  }
  for (const KOLVAdvMergeFinding& finding : GetParam().shown) {
    EXPECT_FALSE(suppressions.Covers(finding)) << finding.code << " at " << finding.column;
  }
}

const char kOff[] = "<!--xmplant-rules:disable=key-blanks-->";
const char kOffToo[] = "<!-- xmplant-rules: disable=empty-key -->";

INSTANTIATE_TEST_SUITE_P(
    Checker, DirectivesOnOneLine,
    ::testing::Values(
        DirectiveCase{"several before one element",
                      std::string("<MergeSet>") + kOff + "<!-- note -->" + kOffToo + "<Merge/>",
                      {At("key-blanks", 1, 104), At("empty-key", 1, 104)},
                      {At("key-blanks", 1, 1), At("empty-key", 1, 1)}},
        DirectiveCase{"each before its own element, columns in characters",
                      std::string("<MergeSet>\xC3\xA4") + kOff + "<a/>\xE2\x82\xAC" + kOffToo +
                          "<b/>" + kOff + "</x><c/>",
                      {At("key-blanks", 1, 51), At("empty-key", 1, 97), At("key-blanks", 1, 144)},
                      {At("empty-key", 1, 51), At("key-blanks", 1, 97), At("key-blanks", 1, 140)}},
        DirectiveCase{
            "comments in text are no directives",
            std::string("<MergeSet><![CDATA[") + kOff + "]]><?pi " + kOffToo + " ?><Merge/>",
            {},
            {At("key-blanks", 1, 111), At("empty-key", 1, 111)}},
        DirectiveCase{"a comment that does not end",
                      std::string("<MergeSet>") + kOff + "<!-- open <Merge/>",
                      {},
                      {At("key-blanks", 1, 60)}}),
    kolv_test::CaseNameOfRow());

// What a misspelt code gives, in a config's exclude line and in a comment: a finding at the
// code's column, or at the comment's "<", with the nearest code; a known code gives none.
struct UnknownCodeCase {
  const char* name;
  bool config;  // the text is a config file's; else a rules file's
  std::string text;
  std::vector<std::string> found;  // each finding as "LINE:COLUMN: message"
};
void PrintTo(const UnknownCodeCase& c, std::ostream* os) {
  *os << c.name;
}

class UnknownCode : public ::testing::TestWithParam<UnknownCodeCase> {};

TEST_P(UnknownCode, IsAFindingWithTheNearestCode) {
  const UnknownCodeCase& c = GetParam();
  const std::vector<KOLVAdvMergeFinding> findings =
      c.config ? CheckerConfig::FromText("cfg", c.text).Findings()
               : Suppressions::Of(SourceText::Of(c.text)).Findings();
  std::vector<std::string> found;
  for (const KOLVAdvMergeFinding& finding : findings) {
    EXPECT_EQ(finding.code, "unknown-code");
    EXPECT_EQ(finding.file, c.config ? "cfg" : "");
    found.push_back(std::to_string(finding.line) + ":" + std::to_string(finding.column) + ": " +
                    finding.message);
  }
  EXPECT_EQ(found, c.found);
}

INSTANTIATE_TEST_SUITE_P(
    Checker, UnknownCode,
    ::testing::Values(
        UnknownCodeCase{"known codes", true, "exclude = key-blanks,duplicate-key\n", {}},
        UnknownCodeCase{"config, one letter short",
                        true,
                        "# ours\nexclude = key-blank\n",
                        {"2:11: unknown code key-blank: did you mean key-blanks?"}},
        UnknownCodeCase{
            "config, among known ones, blanks and a tab",
            true,
            "exclude=duplicate-key ,\t emptykey,, xyzzy\n",
            {"1:26: unknown code emptykey: did you mean empty-key?", "1:37: unknown code xyzzy"}},
        UnknownCodeCase{"config, column in characters",
                        true,
                        "exclude = \xC3\xA4,nul-paddin\n",
                        {"1:11: unknown code \xC3\xA4",
                         "1:13: unknown code nul-paddin: did you "
                         "mean nul-padding?"}},
        UnknownCodeCase{"comment before an element",
                        false,
                        "<MergeSet>\n  <!-- xmplant-rules: disable=duplicate-ky -->\n  <Merge/>\n",
                        {"2:3: unknown code duplicate-ky: did you mean duplicate-key?"}},
        UnknownCodeCase{"comment for the file, and one with no element after it",
                        false,
                        "<!-- xmplant-rules: disable-file=key-blanks,unknown-elements -->\n"
                        "<MergeSet/>\n<!-- xmplant-rules: disable=parse-eror -->\n",
                        {"1:1: unknown code unknown-elements: did you mean unknown-element?",
                         "3:1: unknown code parse-eror: did you mean parse-error?"}},
        UnknownCodeCase{"known codes in comments",
                        false,
                        "<!-- xmplant-rules: disable-file=key-blanks -->\n<MergeSet>\n"
                        "<!-- xmplant-rules: disable=empty-key -->\n<Merge/></MergeSet>\n",
                        {}}),
    kolv_test::CaseNameOfRow());

// Thousands of directives on one line, each before an element of its own, the elements' columns
// running past what a short line has: each covers its own element, not its neighbours'.
TEST(Suppressions, ManyOnOneLineEachCoverTheirOwnElement) {
  const std::string pair = std::string(kOff) + "<Merge/>";
  std::string line = "<MergeSet>";
  for (int i = 0; i < 5000; ++i) {
    line += pair;
  }
  const Suppressions suppressions = Suppressions::Of(SourceText::Of(line + "</MergeSet>\n"));
  for (unsigned long i = 0; i < 5000; i += 499) {
    const unsigned long column = 11 + (i + 1) * std::string(kOff).size() + i * 8;
    EXPECT_TRUE(suppressions.Covers(At("key-blanks", 1, column))) << i;
    EXPECT_FALSE(suppressions.Covers(At("key-blanks", 1, column + 1))) << i;
  }
}

// The byte of a column, against counting the characters from the line's start, in lines short
// and long (past the index's stride), ASCII and not, and past the end.
TEST(SourceText, ByteOfAColumnIsWhereItsCharacterStarts) {
  std::string longLine;
  for (int i = 0; i < 3000; ++i) {
    longLine += i % 7 == 0 ? "\xE2\x82\xAC" : i % 11 == 0 ? "\xC3\xA4" : "a";
  }
  const SourceText source = SourceText::Of("<MergeSet>\n\xC3\xA4\xE2\x82\xAC<a/>\r\n" + longLine +
                                           "\n" + std::string(2500, 'b') + "\n");
  for (unsigned long line = 1; line <= 4; ++line) {
    const std::string_view text = *source.Line(line);
    std::size_t byte = 0;
    for (unsigned long column = 1; byte <= text.size(); ++column) {
      ASSERT_EQ(source.ByteOf(line, column), byte) << "line " << line << " column " << column;
      if (byte == text.size()) {
        break;
      }
      for (++byte; byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80;
           ++byte) {
      }
    }
    EXPECT_EQ(source.ByteOf(line, 100000), text.size());
  }
  EXPECT_EQ(source.ByteOf(5, 1), 0u) << "no such line";
}

// The source line under a finding, cut to a width around the column.
KOLVAdvMergeFinding AtColumn(unsigned long column) {
  KOLVAdvMergeFinding finding = At("unknown-element", 1, column);
  finding.file = "r.xml";
  finding.message = "m";
  return finding;
}

// The two lines below the finding's own: the source line shown and the caret line.
std::pair<std::string, std::string> Shown(const std::string& line, unsigned long column,
                                          unsigned long width) {
  const SourceText source = SourceText::Of(line + "\n");
  FindingText::Style style;
  style.source = true;
  style.width = width;
  const std::string text = FindingText(style).Of(AtColumn(column), &source);
  const std::size_t first = text.find('\n') + 1;
  const std::size_t second = text.find('\n', first) + 1;
  return {text.substr(first, second - first - 1), text.substr(second, text.size() - second - 1)};
}

unsigned long CharactersOf(const std::string& text) {
  unsigned long count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

struct WindowCase {
  const char* name;
  std::string line;
  unsigned long column;
  unsigned long width;
  std::string shown;
  std::string caret;
};
void PrintTo(const WindowCase& c, std::ostream* os) {
  *os << c.name;
}

class SourceWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SourceWindow, IsCutAroundTheColumn) {
  const auto [shown, caret] = Shown(GetParam().line, GetParam().column, GetParam().width);
  EXPECT_EQ(shown, GetParam().shown);
  EXPECT_EQ(caret, GetParam().caret);
}

const std::string kDigits = "0123456789abcdefghijklmnopqrstuvwxyz0123456789";

INSTANTIATE_TEST_SUITE_P(
    Checker, SourceWindow,
    ::testing::Values(
        WindowCase{"fits whole", "  <Merge>", 3, 20, "  <Merge>", "  ^"},
        WindowCase{"whole, the width exactly", "0123456789abcdefghij", 20, 20,
                   "0123456789abcdefghij", std::string(19, ' ') + "^"},
        WindowCase{"cut on the right", kDigits, 2, 20, "0123456789abcdefg...", " ^"},
        WindowCase{"cut on both sides", kDigits, 24, 20, "...ghijklmnopqrst...",
                   std::string(10, ' ') + "^"},
        WindowCase{"cut on the left", kDigits, 46, 20, "...tuvwxyz0123456789",
                   std::string(19, ' ') + "^"},
        WindowCase{"past the end", kDigits, 47, 20, "...tuvwxyz0123456789",
                   std::string(20, ' ') + "^"},
        WindowCase{"escapes count as they print", "\t\t\t\t\t\t<Merge>" + kDigits, 7, 20,
                   "...\\x09<Merge>012...", std::string(7, ' ') + "^"},
        WindowCase{"an escape is never split", "\xE2\x80\xAE\xE2\x80\xAE" + kDigits, 3, 20,
                   "...\\u202E01234567...", std::string(9, ' ') + "^"},
        WindowCase{
            "characters, not bytes",
            "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
            "\xC3\xA4\xC3\xA4<x/>",
            13, 14, "...\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4<x/>",
            std::string(10, ' ') + "^"}),
    kolv_test::CaseNameOfRow());

// Over every column of a long line with escapes and characters of several bytes and a few widths:
// the line shown stays within the width, is a piece of the whole line as it prints with "..." where
// it is cut, and the caret stands under the character of the column as it prints.
TEST(SourceWindow, StaysInTheWidthWithTheCaretOnTheColumn) {
  std::string line;
  for (int i = 0; i < 300; ++i) {
    line += i % 13 == 0 ? "\t" : i % 17 == 0 ? "\xE2\x80\xAE" : i % 5 == 0 ? "\xC3\xA4" : "x";
  }
  const std::string whole = KOLVVisibleText(line);
  const SourceText source = SourceText::Of(line);
  for (unsigned long width : {20ul, 33ul, 80ul}) {
    for (unsigned long column = 1; column <= 301; ++column) {
      SCOPED_TRACE("width " + std::to_string(width) + " column " + std::to_string(column));
      const auto [shown, caret] = Shown(line, column, width);
      ASSERT_LE(CharactersOf(shown), width);
      const bool cutLeft = shown.rfind("...", 0) == 0;
      const bool cutRight = shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0;
      ASSERT_TRUE(cutLeft || cutRight) << shown;
      const std::string middle =
          shown.substr(cutLeft ? 3 : 0, shown.size() - (cutLeft ? 3 : 0) - (cutRight ? 3 : 0));
      ASSERT_NE(whole.find(middle), std::string::npos) << shown;
      const std::size_t at = source.ByteOf(1, column);
      const std::string character =
          at < line.size() ? KOLVVisibleText(line.substr(at, line[at] == 'x' || line[at] == '\t' ? 1
                                                             : line[at] == '\xC3'                ? 2
                                                                                  : 3))
                           : "";
      ASSERT_EQ(caret.back(), '^');
      // The caret's column in the line shown, in characters: where the character begins.
      std::size_t byte = 0;
      for (unsigned long seen = 0; byte < shown.size(); ++byte) {
        if ((static_cast<unsigned char>(shown[byte]) & 0xC0) != 0x80 &&
            seen++ == caret.size() - 1) {
          break;
        }
      }
      EXPECT_EQ(shown.substr(byte, character.size()), character) << shown << "\n" << caret;
    }
  }
}

// Text in a checkstyle attribute: what XML 1.0 cannot carry or discourages is escaped as the
// text output escapes, the markup characters as entities, and the rest kept.
struct AttributeCase {
  const char* name;
  std::string text;
  std::string attribute;
};
void PrintTo(const AttributeCase& c, std::ostream* os) {
  *os << c.name;
}

class CheckstyleAttribute : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(CheckstyleAttribute, IsXmlOfTheText) {
  EXPECT_EQ(CheckstyleReport::Attribute(GetParam().text), GetParam().attribute);
}

INSTANTIATE_TEST_SUITE_P(
    Checker, CheckstyleAttribute,
    ::testing::Values(AttributeCase{"plain and non-ASCII", "M\xC3\xBCnchen \xE2\x82\xAC.xml",
                                    "M\xC3\xBCnchen \xE2\x82\xAC.xml"},
                      AttributeCase{"markup", "<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;"},
                      AttributeCase{"U+FFFE and U+FFFF",
                                    "a\xEF\xBF\xBE"
                                    "b\xEF\xBF\xBF",
                                    "a\\uFFFEb\\uFFFF"},
                      AttributeCase{"noncharacters U+FDD0 to U+FDEF", "\xEF\xB7\x90\xEF\xB7\xAF",
                                    "\\uFDD0\\uFDEF"},
                      AttributeCase{"the last two of a plane", "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF",
                                    "\\U0001FFFE\\U0010FFFF"},
                      AttributeCase{"neighbours kept",
                                    "\xEF\xBF\xBD\xEF\xB7\x8F\xEF\xB7\xB0\xF0\x9F\x98\x80",
                                    "\xEF\xBF\xBD\xEF\xB7\x8F\xEF\xB7\xB0\xF0\x9F\x98\x80"},
                      AttributeCase{"controls and broken bytes", "\x1B[2J\xFF", "\\x1B[2J\\xFF"}),
    kolv_test::CaseNameOfRow());

// What a config gives: its problem, and whether a warning of code "a" is still shown.
struct Settings {
  std::string problem;
  bool showsA;
};

Settings SettingsOf(const CheckerConfig& config) {
  FindingFilter filter;
  config.ApplyTo(filter, false);
  return {config.Problem(), filter.Shows(At("a", 1, 1))};
}

// The config's text: settings read, a byte order mark skipped, a NUL refused at its line.
struct ConfigTextCase {
  const char* name;
  std::string text;
  std::string problem;  // what Problem() says; empty: none
  bool showsA;
};
void PrintTo(const ConfigTextCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfigText : public ::testing::TestWithParam<ConfigTextCase> {};

TEST_P(ConfigText, GivesItsSettingsOrOneProblem) {
  const Settings settings = SettingsOf(CheckerConfig::FromText("cfg", GetParam().text));
  EXPECT_EQ(settings.problem, GetParam().problem);
  EXPECT_EQ(settings.showsA, GetParam().showsA);
}

const char kExpected[] =
    ": expected \"exclude = CODE,...\", \"severity = error|warning\" or \"model = PATH\"";

INSTANTIATE_TEST_SUITE_P(
    Checker, ConfigText,
    ::testing::Values(
        ConfigTextCase{"settings", "# ours\n\nexclude = b, a\n", "", false},
        ConfigTextCase{"severity error hides warnings", "severity = error\n", "", false},
        ConfigTextCase{"byte order mark",
                       "\xEF\xBB\xBF"
                       "exclude = a\n",
                       "", false},
        ConfigTextCase{"byte order mark and CRLF", "\xEF\xBB\xBF# ours\r\nexclude = a\r\n", "",
                       false},
        ConfigTextCase{"byte order mark later",
                       "exclude = b\n\xEF\xBB\xBF"
                       "exclude = a\n",
                       std::string("cfg:2") + kExpected, true},
        ConfigTextCase{"NUL in a code", std::string("exclude = a\0b\n", 14),
                       "cfg:1: a NUL byte: not a config file of the checker", true},
        ConfigTextCase{"NUL in a comment", std::string("exclude = b\n# \0\nexclude = a\n", 28),
                       "cfg:2: a NUL byte: not a config file of the checker", true},
        ConfigTextCase{"unknown setting", "exclude: a\n", std::string("cfg:1") + kExpected, true}),
    kolv_test::CaseNameOfRow());

// The config file in each state it can be in, made in a folder beside a rules file: only
// nothing at its name (or what is no file) gives no settings without a word; what is there
// but cannot be read or is no text is a problem.
struct ConfigFileCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;  // makes the config at the path
  std::string problem;  // a piece of what Problem() says; empty: none
  bool showsA;
  // What making the state takes: rights that root passes over, or links (neither is made on
  // Windows).
  enum class Needs { kNothing, kRights, kLinks } needs = Needs::kNothing;
};
void PrintTo(const ConfigFileCase& c, std::ostream* os) {
  *os << c.name;
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class ConfigFile : public ::testing::TestWithParam<ConfigFileCase> {};

TEST_P(ConfigFile, IsAnsweredOneWay) {
#if defined(_WIN32)
  if (GetParam().needs != ConfigFileCase::Needs::kNothing) {
    GTEST_SKIP() << "made with POSIX rights or links";
  }
#else
  if (GetParam().needs == ConfigFileCase::Needs::kRights && geteuid() == 0) {
    GTEST_SKIP() << "root reads a file without read right";
  }
#endif
  kolv_test::TemporaryDirectory folder;
  const std::filesystem::path config = folder.path() / CheckerConfig::kFileName;
  GetParam().make(config);
  const Settings settings =
      SettingsOf(CheckerConfig::ForRulesFile((folder.path() / "rules.xml").u8string()));
  if (GetParam().problem.empty()) {
    EXPECT_EQ(settings.problem, "");
  } else {
    EXPECT_EQ(settings.problem.rfind(config.u8string() + ":", 0), 0u) << settings.problem;
    EXPECT_NE(settings.problem.find(GetParam().problem), std::string::npos) << settings.problem;
  }
  EXPECT_EQ(settings.showsA, GetParam().showsA);
}

const auto kNothing = [](const std::filesystem::path&) {};

INSTANTIATE_TEST_SUITE_P(
    Checker, ConfigFile,
    ::testing::Values(ConfigFileCase{"missing", kNothing, "", true},
                      ConfigFileCase{"a directory",
                                     [](const std::filesystem::path& path) {
                                       std::filesystem::create_directory(path);
                                     },
                                     "", true},
                      ConfigFileCase{"a link to a config",
                                     [](const std::filesystem::path& path) {
                                       WriteFile(path.parent_path() / "shared", "exclude = a\n");
                                       std::filesystem::create_symlink("shared", path);
                                     },
                                     "", false, ConfigFileCase::Needs::kLinks},
                      ConfigFileCase{"a link to nothing",
                                     [](const std::filesystem::path& path) {
                                       std::filesystem::create_symlink("moved-away", path);
                                     },
                                     ": a link to nothing", true, ConfigFileCase::Needs::kLinks},
                      ConfigFileCase{"a loop of links",
                                     [](const std::filesystem::path& path) {
                                       std::filesystem::create_symlink(path.filename(), path);
                                     },
                                     ": cannot be opened: ", true, ConfigFileCase::Needs::kLinks},
                      ConfigFileCase{"no read right",
                                     [](const std::filesystem::path& path) {
                                       WriteFile(path, "exclude = a\n");
                                       std::filesystem::permissions(path,
                                                                    std::filesystem::perms::none);
                                     },
                                     ": cannot be opened: ", true, ConfigFileCase::Needs::kRights},
                      ConfigFileCase{"too large",
                                     [](const std::filesystem::path& path) {
                                       WriteFile(path,
                                                 "exclude = a\n" + std::string(64 * 1024, '#'));
                                     },
                                     ": larger than 64 KiB", true},
                      ConfigFileCase{"byte order mark",
                                     [](const std::filesystem::path& path) {
                                       WriteFile(path,
                                                 "\xEF\xBB\xBF"
                                                 "exclude = a\n");
                                     },
                                     "", false},
                      ConfigFileCase{"NUL in a line",
                                     [](const std::filesystem::path& path) {
                                       WriteFile(path, std::string("exclude = b\0, a\n", 16));
                                     },
                                     ":1: a NUL byte", true}),
    kolv_test::CaseNameOfRow());

// A config's model lines: each adds its model, a relative path from the config's folder, in
// the order of the lines; a folder without a model is a problem at its line.
TEST(ConfigModelLines, AreTakenFromTheConfigsFolder) {
  kolv_test::TemporaryDirectory folder;
  const std::filesystem::path models = folder.path() / "models";
  std::filesystem::create_directory(models);
  std::filesystem::create_directory(folder.path() / "empty");
  WriteFile(models / "b.xml", "<PlantModel/>");
  WriteFile(models / "a.xml", "<PlantModel/>");
  const std::string absolute = (folder.path() / "elsewhere.xml").u8string();
  const std::string config = (folder.path() / CheckerConfig::kFileName).u8string();
  CheckerConfig read = CheckerConfig::FromText(
      config, "model = plant.xml\nmodel = models\n  model=" + absolute + "\n");
  EXPECT_TRUE(read.Models().empty()) << "the text alone reads no folder";
  read.ReadModels();
  EXPECT_EQ(read.Problem(), "");
  // Compared as paths: a folder's models are named with "/" on Windows as well.
  std::vector<std::filesystem::path> named;
  for (const std::string& model : read.Models()) {
    named.push_back(std::filesystem::u8path(model).make_preferred());
  }
  EXPECT_EQ(named, (std::vector<std::filesystem::path>{
                       folder.path() / "plant.xml", models / "a.xml", models / "b.xml",
                       std::filesystem::u8path(absolute).make_preferred()}));

  CheckerConfig refused = CheckerConfig::FromText(config, "model = plant.xml\nmodel = empty\n");
  EXPECT_EQ(refused.Problem(), "");
  refused.ReadModels();
  EXPECT_EQ(refused.Problem().rfind(config + ":2: ", 0), 0u) << refused.Problem();
  EXPECT_NE(refused.Problem().find("empty"), std::string::npos) << refused.Problem();
  EXPECT_EQ(CheckerConfig::FromText(config, "model =\n").Problem(), config + ":1" + kExpected);
}

}  // namespace

// "Did you mean" over the values of a model: the bounded distance agrees with the full one
// below its limit, and the index finds what comparing the key with every value finds, ties
// going to the earlier value, whatever the values' lengths.
namespace nearest_value {

TEST(NearestValue, DistanceWithinAgreesWithTheFullDistanceBelowItsLimit) {
  const std::pair<const char*, const char*> pairs[] = {
      {"", ""},
      {"", "abc"},
      {"gatevalv", "gatevalve"},
      {"nozzle", "nozlze"},
      {"abcd", "badc"},
      {"pump", "pipe"},
      {"flange", "flnage"},
      {"vessel", "vesel"},
      {"abc", "xyz"},
      {"reducer", "redcuer"},
      {"a", "ba"},
      {"tankfarm", "farmtank"},
  };
  for (const auto& [a, b] : pairs) {
    const std::size_t full = KOLVEditDistance(a, b);
    for (std::size_t limit = 1; limit <= 6; ++limit) {
      SCOPED_TRACE(std::string(a) + " / " + b + " within " + std::to_string(limit));
      EXPECT_EQ(NearestValue::DistanceWithin(a, b, limit), std::min(full, limit));
      EXPECT_EQ(NearestValue::DistanceWithin(b, a, limit), std::min(full, limit));
    }
  }
}

// The nearest value as comparing `key` with each of `values` finds it.
std::size_t EveryValueCompared(const std::string& key,
                               const std::vector<std::string_view>& values) {
  if (key.size() > NearestValue::kLongestCompared) {
    return NearestValue::kNone;
  }
  std::size_t nearest = NearestValue::kNone;
  std::size_t best = key.size() / 3 + 1;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].size() <= NearestValue::kLongestCompared) {
      const std::size_t distance = KOLVEditDistance(key, values[i]);
      if (distance < best) {
        best = distance;
        nearest = i;
      }
    }
  }
  return nearest;
}

TEST(NearestValue, FindsWhatComparingEveryValueFinds) {
  const std::string longValue(81, 'p');
  const std::vector<std::string_view> values = {
      "CheckValve", "GateValve",   "GateValves", "Gatevalv", "Nozzle", "Pum",
      "Pumps",      "PipeSupport", "Vessel",     longValue,  "ab"};
  const std::string keys[] = {"GateValv", "CheckValv",  "Pump",          "NOZZLE",     "Nozle",
                              "Vesel",    "PipeSuport", "Tank",          "",           "a",
                              "abc",      longValue,    longValue + "q", "GateValveX", "Support"};
  const NearestValue index(values);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(index.Find(key), EveryValueCompared(key, values));
  }
  EXPECT_EQ(index.Find("Pump"), 5u);  // "Pum" and "Pumps" tie; the earlier wins
}

// As EveryValueCompared, but none when another value is as near as the nearest.
std::size_t OnlyValueCompared(const std::string& key, const std::vector<std::string_view>& values) {
  const std::size_t nearest = EveryValueCompared(key, values);
  if (nearest == NearestValue::kNone) {
    return nearest;
  }
  const std::size_t distance = KOLVEditDistance(key, values[nearest]);
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i != nearest && values[i].size() <= NearestValue::kLongestCompared &&
        KOLVEditDistance(key, values[i]) == distance) {
      return NearestValue::kNone;
    }
  }
  return nearest;
}

// A suggestion that becomes a fix is never a guess between two values as near.
TEST(NearestValue, FindOnlyFindsNoneWhereAnotherIsAsNear) {
  const std::vector<std::string_view> values = {"75HB13", "75HB14", "73HG12",        "Nozzle",
                                                "NOZZLE", "Pum",    "MANHOLE_SHAPE", "Pumps"};
  const std::string keys[] = {"75HB31", "75HB1", "73hg12",        "nozzle", "Nozle",
                              "Pump",   "XX",    "MANHOLE-SHAPE", "75HB13", "Pumpss"};
  const NearestValue index(values);
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    EXPECT_EQ(index.FindOnly(key), OnlyValueCompared(key, values));
  }
  EXPECT_EQ(index.FindOnly("75HB31"), 0u);
  EXPECT_EQ(index.FindOnly("MANHOLE-SHAPE"), 6u);
  EXPECT_EQ(index.FindOnly("75HB1"), NearestValue::kNone);   // 75HB13 and 75HB14
  EXPECT_EQ(index.FindOnly("nozzle"), NearestValue::kNone);  // Nozzle and NOZZLE
  // "Pum" and "Pumps" tie for "Pump", but "Pumps" alone is nearest to "Pumpss".
  EXPECT_EQ(index.FindOnly("Pump"), NearestValue::kNone);
  EXPECT_EQ(index.FindOnly("Pumpss"), 7u);
}

}  // namespace nearest_value

// Where a selector is written: found from the Merge (in its Selection) or the Exclusion, as
// an attribute of its own or as the Name and Value of an element, and only when it is written
// there once as it reads.
namespace selector_place {

struct PlaceCase {
  const char* name;
  std::string rules;  // a Merge at line 1, column 1
  bool exclusion;     // the Exclusion at line 1, column 1 instead
  hostrules::Selector selector;
  const char* at;  // "LINE:COLUMN name value", or null: not found
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

class SelectorPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SelectorPlaceTest, IsTheOneAttributeOrElementThatHoldsIt) {
  const PlaceCase& c = GetParam();
  const auto place = SelectorPlace::Find(c.rules, 1, 1, c.exclusion, c.selector);
  if (c.at == nullptr) {
    EXPECT_FALSE(place.has_value());
    return;
  }
  ASSERT_TRUE(place.has_value());
  const std::string found = std::to_string(place->line) + ":" + std::to_string(place->column) +
                            " " + c.rules.substr(place->name.offset, place->name.length) + " " +
                            c.rules.substr(place->value.offset, place->value.length);
  EXPECT_EQ(found, c.at);
}

INSTANTIATE_TEST_SUITE_P(
    CheckerParts, SelectorPlaceTest,
    ::testing::Values(
        PlaceCase{"own attribute",
                  "<Merge><Selection S3DType=\"P\" ComponentClass='nozzle'/>",
                  false,
                  {"ComponentClass", "nozzle"},
                  "1:31 ComponentClass nozzle"},
        PlaceCase{"generic attribute on the next line",
                  "<Merge>\n <Selection>\n\t<GenericAttribute Name=\"Code\" Value=\"75HB31\"/>"
                  "</Selection></Merge>",
                  false,
                  {"Code", "75HB31"},
                  "3:2 Code 75HB31"},
        PlaceCase{"columns count characters, not bytes",
                  "<Merge><Selection Größe=\"x\" Code=\"ä\"/></Merge>",
                  false,
                  {"Code", "ä"},
                  "1:29 Code ä"},
        PlaceCase{"not in an Exclusion of the Merge",
                  "<Merge><Selection ComponentClass=\"Nozzle\"/><Exclusion><ItemAttribute "
                  "Name=\"Code\" Value=\"A\"/></Exclusion></Merge>",
                  false,
                  {"Code", "A"},
                  nullptr},
        PlaceCase{"in the Exclusion itself",
                  "<Exclusion><ItemAttribute Name=\"Code\" Value=\"A\"/></Exclusion>"
                  "<Exclusion><ItemAttribute Name=\"Code\" Value=\"A\"/></Exclusion>",
                  true,
                  {"Code", "A"},
                  "1:12 Code A"},
        PlaceCase{"written twice",
                  "<Merge><Selection><ItemAttribute Name=\"Code\" Value=\"A\"/>"
                  "<GenericAttribute Name=\"Code\" Value=\"A\"/></Selection></Merge>",
                  false,
                  {"Code", "A"},
                  nullptr},
        PlaceCase{"a reference in a value",
                  "<Merge><Selection ComponentClass=\"A&amp;B\"/></Merge>",
                  false,
                  {"ComponentClass", "A&B"},
                  nullptr},
        PlaceCase{"in a comment",
                  "<Merge><Selection><!-- <ItemAttribute Name=\"Code\" Value=\"A\"/> -->"
                  "</Selection></Merge>",
                  false,
                  {"Code", "A"},
                  nullptr},
        PlaceCase{"a Merge without a Selection",
                  "<Merge></Merge><Merge><Selection Code=\"A\"/>",
                  false,
                  {"Code", "A"},
                  nullptr}),
    kolv_test::CaseNameOfRow());

}  // namespace selector_place
