// A tool's command line read with CLI11 in the forms the tools share: "--name value" and
// "--name=value" alike (an empty value too), each option as often as wanted, and the
// arguments that are no option as operands: "-" (standard input), and after "--" every
// argument. Of several problems the first in the order of the arguments is told, in the
// tool's words: an option that is not one of its own, a value an option refuses, an option
// without its value, a flag given a value. The --help text is laid out by UsageFormatter from
// the options as they are defined. Holds the options' callbacks, which borrow what they fill.
#ifndef KOLV_TOOLS_COMMAND_LINE_H
#define KOLV_TOOLS_COMMAND_LINE_H

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

class CommandLine {
 public:
  // What an answering flag (--help, --version) prints: thrown as soon as it is read, so that
  // the first of them decides and no option after it is judged.
  struct Answer {
    std::string text;
  };

  // `preamble` opens the --help text, `endOfOptions` says what "--" does, `footer` ends it.
  CommandLine(const std::string& name, std::string preamble, std::string endOfOptions,
              std::string footer);

  // An option that takes a value: `take` files each value when it is read and returns what is
  // wrong with it, or empty. After a first problem (an unknown option too) no value is filed
  // any more, so that no folder or list is read for a run that will not be.
  void Value(const char* name, const char* type, const char* description,
             std::function<std::string(const std::string&)> take);
  // An option without a value.
  void Flag(const char* names, const char* description, std::function<void()> take);
  // A flag that ends the reading with its answer, listed after "--".
  void Answering(const char* names, const char* description, std::function<std::string()> text);

  // The --help text.
  std::string Help() const { return app_.help(); }

  // Reads the arguments of `argv` into the options and `operands`. Returns the problem, or
  // empty; throws Answer when an answering flag comes before any problem that CLI11 refuses.
  std::string Read(int argc, char** argv, std::vector<std::string>& operands);

  // What `add` throws as std::runtime_error, as a problem; empty when it throws nothing.
  static std::string Guarded(const std::function<void()>& add);

 private:
  // Keeps `problem` unless an earlier argument was one already.
  void Note(const std::string& problem);
  // The arguments CLI11 left: the operands into `operands`, and the first before "--" that
  // looks like an option, or empty.
  std::string Leftovers(std::vector<std::string>& operands) const;
  // The arguments as CLI11 is to read them: "--name=" of an option as "--name" and "", of a
  // flag as a value it refuses; `given` holds what each was on the command line.
  std::vector<std::string> Arguments(int argc, char** argv, std::vector<std::string>& given) const;

  CLI::App app_;
  std::string problem_;  // the first problem; empty while there is none
};

#endif
