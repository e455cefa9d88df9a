/*
 * Asks the platform whether standard output is a terminal; the colour answer adds NO_COLOR and, on
 * Windows, switches the console mode as it asks.
 */
#include "Terminal.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A console shows escape sequences only once asked to (Windows 10 and later).
bool EscapesShown() {
#if defined(_WIN32)
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode) &&
         SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
  return true;
#endif
}

}  // namespace

bool Terminal::OutputIsTerminal() {
#if defined(_WIN32)
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(fileno(stdout)) != 0;
#endif
}

bool Terminal::OutputTakesColour() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') {
    return false;
  }
  // The order matters: the console mode is touched only once standard output is known to be a
  // terminal.
  return OutputIsTerminal() && EscapesShown();
}
