// Runs a program of this build with arguments, as a user would from a shell, and collects its
// exit status and everything it wrote (standard output and standard error, interleaved).
// Not thread-safe: the program inherits the test's environment as it is at the call.
#ifndef KOLV_PROGRAM_RUN_H
#define KOLV_PROGRAM_RUN_H

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace kolv_test {

struct ProgramRun {
  int status = -1;     // the exit status; -1 when the program did not exit normally
  std::string output;  // standard output and standard error
};

inline std::string Quote(const std::string& text) {
  return "\"" + text + "\"";
}

// The shell's command line for `command`. cmd /c drops the first and the last quote of a
// command that has more than two, so there the whole command is quoted once more to keep the
// program's and the arguments' own.
inline std::string ShellCommand(const std::string& command) {
#if defined(_WIN32)
  return Quote(command);
#else
  return command;
#endif
}

// `arguments` is handed to the shell as it is: quote paths with Quote.
inline ProgramRun RunProgram(const std::string& program, const std::string& arguments = "") {
  const std::string command = "\"" + program + "\" " + arguments + " 2>&1";
#if defined(_WIN32)
  std::FILE* pipe = _popen(ShellCommand(command).c_str(), "r");
#else
  std::FILE* pipe = popen(ShellCommand(command).c_str(), "r");
#endif
  if (pipe == nullptr)
    throw std::runtime_error("cannot run " + command);
  ProgramRun run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, n);
  }
#if defined(_WIN32)
  run.status = _pclose(pipe);
#else
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  return run;
}

// Runs the program with its standard output written to the file `out` and its standard error
// to the file `err`; returns its exit status, -1 when it did not exit normally.
inline int RunProgramInto(const std::string& program, const std::string& arguments,
                          const std::string& out, const std::string& err) {
  const std::string command =
      Quote(program) + " " + arguments + " >" + Quote(out) + " 2>" + Quote(err);
  const int status = std::system(ShellCommand(command).c_str());
#if defined(_WIN32)
  return status;
#else
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace kolv_test

#endif
