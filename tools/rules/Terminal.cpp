/*
 * Works out from standard output and two environment variables whether colour may be used and how
 * wide a line is. NO_COLOR is looked at first, so a refusal leaves the console mode as it was. For
 * the width, 0 means "no answer" and passes the question on: terminal, then COLUMNS, then 80.
 */
#include "Terminal.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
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

// The width of the terminal or console on standard output, or 0 when there is none.
unsigned long TerminalColumns() {
#if defined(_WIN32)
  CONSOLE_SCREEN_BUFFER_INFO info;
  return GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0
             ? static_cast<unsigned long>(info.srWindow.Right - info.srWindow.Left + 1)
             : 0;
#else
  winsize size{};
  return ioctl(fileno(stdout), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
#endif
}

// COLUMNS as a number, or 0.
unsigned long ColumnsVariable() {
  const char* columns = std::getenv("COLUMNS");
  // strtoul alone would skip blanks and take a sign, turning "-1" into a huge width, so the first
  // character must be a digit.
  if (columns == nullptr || *columns < '0' || *columns > '9') {
    return 0;
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(columns, &end, 10);
  // Trailing text voids the whole value: "120" gives 120, but "120x" gives 0 and the caller's
  // default.
  return *end == '\0' ? value : 0;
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
  return OutputIsTerminal() && EscapesShown();
}

unsigned long Terminal::OutputColumns() {
  unsigned long columns = TerminalColumns();
  if (columns == 0) {
    columns = ColumnsVariable();
  }
  if (columns == 0) {
    columns = 80;
  }
  // A terminal 12 columns wide is still reported as 20.
  return columns < kLeastColumns ? kLeastColumns : columns;
}
