// Runs a program of this build with arguments, as a user would from a shell, and collects its
// exit status and everything it wrote (standard output and standard error, interleaved).
// Not thread-safe: the program inherits the test's environment as it is at the call.
#ifndef KOLV_PROGRAM_RUN_H
#define KOLV_PROGRAM_RUN_H

#include <cstdio>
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

// `arguments` is handed to the shell as it is: quote paths with Quote.
inline ProgramRun RunProgram(const std::string& program, const std::string& arguments = "") {
  const std::string command = "\"" + program + "\" " + arguments + " 2>&1";
#if defined(_WIN32)
  // cmd /c drops the first and the last quote of a command that has more than two, so the
  // whole command is quoted once more to keep the program's and the arguments' own.
  std::FILE* pipe = _popen(("\"" + command + "\"").c_str(), "r");
#else
  std::FILE* pipe = popen(command.c_str(), "r");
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

inline std::string Quote(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace kolv_test

#endif
