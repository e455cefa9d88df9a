// The tools' command line over CLI11 (CommandLine): the forms of an option, the operands, the
// end of the options, the first problem in the order of the arguments, the answering flags;
// and the layout of an option's lines in the help text (UsageFormatter).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "CommandLine.h"
#include "UsageFormatter.h"

namespace {

// A tool with a value option --name (which refuses "bad"), a value option --add, a flag --on
// and an answering --help; what they file is logged in the order it is filed.
class Tool {
 public:
  // The callbacks capture this, so a Tool must stay where it was built: a copy's callbacks would
  // still log into the first object.
  Tool() : line_("tool", "usage: tool\n\n", "end of the options", "Exit status:\n") {
    // The value is logged before it is judged, so a refused one shows in the log too: "--name=bad"
    // leaves "name=bad;" and returns "bad name bad" as the problem. An empty return accepts the
    // value.
    line_.Value("--name", "NAME", "a name", [this](const std::string& value) {
      log += "name=" + value + ";";
      return value == "bad" ? "bad name " + value : "";
    });
    line_.Value("--add", "WORD", "a word, again and again", [this](const std::string& value) {
      log += "add=" + value + ";";
      return std::string();
    });
    line_.Flag("--on", "turn it on", [this] { log += "on;"; });
    line_.Answering("--help", "print this text", [] { return std::string("help text"); });
  }

  // Returns the first problem, or an empty string when there is none. The arguments are taken by
  // value because argv needs writable characters that outlive the call. The program's name goes in
  // before the pointers are collected, since a later insertion could move the strings and leave
  // argv dangling.
  std::string Read(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    return line_.Read(static_cast<int>(argv.size()), argv.data(), operands);
  }

  std::string log;
  std::vector<std::string> operands;

 private:
  CommandLine line_;
};

// One command line and all it should leave behind. An empty problem means that the arguments were
// read to their end; the rows with a problem expect no operands, even where one was given.
struct ReadCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string problem;
  std::vector<std::string> operands;
  std::string log;
};
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineRead : public ::testing::TestWithParam<ReadCase> {};

// The log is compared besides the problem, since it alone shows which callbacks ran, in what
// order, and that none ran after the problem.
TEST_P(CommandLineRead, FilesTheOptionsAndTellsTheFirstProblem) {
  const ReadCase& c = GetParam();
  Tool tool;
  EXPECT_EQ(tool.Read(c.arguments), c.problem);
  EXPECT_EQ(tool.operands, c.operands);
  EXPECT_EQ(tool.log, c.log);
}

// Each row settles one question of reading. "--name --on" gives name the value "--on", as a value
// option takes the next argument whatever it looks like; "--name= f" has an empty value and leaves
// f an operand. In "--on -- --on -x --" the first "--" is dropped and the three arguments after it
// are operands, the second "--" among them.
INSTANTIATE_TEST_SUITE_P(
    Tools, CommandLineRead,
    ::testing::Values(
        ReadCase{"value after a blank", {"--name", "x"}, "", {}, "name=x;"},
        ReadCase{"value after an equals sign", {"--name=x"}, "", {}, "name=x;"},
        ReadCase{"empty value after an equals sign", {"--name=", "f"}, "", {"f"}, "name=;"},
        ReadCase{"option again",
                 {"--add", "a", "--add=b", "--on", "--on"},
                 "",
                 {},
                 "add=a;add=b;on;on;"},
        ReadCase{
            "operands around the options", {"f1", "--on", "-", "f2"}, "", {"f1", "-", "f2"}, "on;"},
        ReadCase{"option as the value of another", {"--name", "--on"}, "", {}, "name=--on;"},
        ReadCase{"end of the options",
                 {"--on", "--", "--on", "-x", "--"},
                 "",
                 {"--on", "-x", "--"},
                 "on;"},
        ReadCase{"unknown long option", {"--off", "f"}, "unknown option --off", {}, ""},
        ReadCase{"unknown short option", {"-x"}, "unknown option -x", {}, ""},
        ReadCase{"option without its value", {"--on", "--name"}, "--name needs a value", {}, "on;"},
        ReadCase{"unknown option before a missing value",
                 {"--off", "--name"},
                 "unknown option --off",
                 {},
                 ""},
        ReadCase{"flag given a value", {"--on=yes"}, "unknown option --on=yes", {}, ""},
        ReadCase{"flag given an empty value", {"--on=", "f"}, "unknown option --on=", {}, ""},
        ReadCase{"refused value before an unknown option",
                 {"--name=bad", "--off"},
                 "bad name bad",
                 {},
                 "name=bad;"},
        ReadCase{"nothing filed after an unknown option",
                 {"--off", "--name=bad", "--add=a"},
                 "unknown option --off",
                 {},
                 ""},
        ReadCase{"nothing filed after a problem",
                 {"--name=bad", "--add", "a", "f"},
                 "bad name bad",
                 {},
                 "name=bad;"}),
    kolv_test::CaseNameOfRow());

// An answer leaves Read as an exception, even after a refused value: "--name=bad" comes first, yet
// the help text is what arrives, and "--off" behind it goes unreported. After "--" the same word
// is a plain operand and nothing is thrown.
TEST(CommandLineAnswer, ComesWhereItStandsUnlessAfterTheEnd) {
  {
    Tool tool;
    try {
      tool.Read({"--name=bad", "--help", "--off"});
      ADD_FAILURE() << "--help did not answer";
    } catch (const CommandLine::Answer& answer) {
      EXPECT_EQ(answer.text, "help text");
    }
  }
  Tool tool;
  EXPECT_EQ(tool.Read({"--", "--help"}), "");
  EXPECT_EQ(tool.operands, std::vector<std::string>{"--help"});
}

// The lines are the whole expected text, with the line end that closes the last one.
struct ItemCase {
  const char* name;
  std::string label;
  std::string description;
  std::string lines;
};
void PrintTo(const ItemCase& c, std::ostream* os) {
  *os << c.name;
}

class UsageItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(UsageItem, LaysTheDescriptionBesideAndUnderTheLabel) {
  EXPECT_EQ(UsageFormatter::Item(GetParam().label, GetParam().description), GetParam().lines);
}

// Starts a continuation line under the description. The parentheses matter: in braces the count
// would be taken for a character.
const std::string kIndent(UsageFormatter::kDescriptionColumn, ' ');
// Words that fill a line of the help text to its last column, after a short label.
const std::string kFullLine(UsageFormatter::kWidth - UsageFormatter::kDescriptionColumn, 'a');

INSTANTIATE_TEST_SUITE_P(
    Tools, UsageItem,
    ::testing::Values(
        ItemCase{"short label padded", "--on", "turn it on", "  --on        turn it on\n"},
        ItemCase{"longest padded label", "--abcdefghij", "x", "  --abcdefghij  x\n"},
        ItemCase{"longer label set off by two", "--format FORMAT", "x", "  --format FORMAT  x\n"},
        ItemCase{"a full line stays one", "--on", kFullLine, "  --on        " + kFullLine + "\n"},
        ItemCase{"a word past the width goes under", "--on", kFullLine + " b",
                 "  --on        " + kFullLine + "\n" + kIndent + "b\n"},
        ItemCase{"blanks between words are one", "--on", "a  b\n c", "  --on        a b c\n"}),
    kolv_test::CaseNameOfRow());

}  // namespace
