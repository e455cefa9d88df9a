// Whether the checker's standard output is a terminal that takes colour, decided once at
// start-up: a terminal (on Windows a console that accepts escape sequences, which this turns
// on), unless NO_COLOR is set; and how wide a line it shows. Owns nothing; the console mode it
// sets lasts for the process.
#ifndef KOLV_TOOLS_TERMINAL_H
#define KOLV_TOOLS_TERMINAL_H

class Terminal {
 public:
  // Standard output is a terminal (a console on Windows).
  static bool OutputIsTerminal();
  // Standard output shows colour: a terminal, escape sequences on, and NO_COLOR unset or empty.
  static bool OutputTakesColour();
  // The columns of a line on standard output: the terminal's width, or else COLUMNS when it
  // is a number, or else 80; never fewer than kLeastColumns.
  static unsigned long OutputColumns();
  static constexpr unsigned long kLeastColumns = 20;
};

#endif
