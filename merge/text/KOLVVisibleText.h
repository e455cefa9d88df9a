// Text from files and the environment, made safe to print where a person reads it: a terminal,
// a log, a one-line finding. Pure functions, safe from any thread; they own nothing.
//
// Shown as they are: printable UTF-8, spaces and backslashes. Escaped, so that a file can
// neither drive a terminal nor break or forge a line:
//   - C0 controls (tab, line feed and carriage return included) and DEL as \xHH;
//   - C1 controls, bidi controls (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), the
//     line and paragraph separators U+2028 and U+2029, and U+FEFF as \uHHHH;
//   - each byte that does not belong to well-formed UTF-8 as \xHH.
// A backslash in the text is not doubled (Windows paths stay readable), so "\x1B" in the output
// is either an escape or those four characters in the text.
#ifndef KOLV_VISIBLE_TEXT_H
#define KOLV_VISIBLE_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

// The text as it may be printed.
std::string KOLVVisibleText(std::string_view text);

// Appends the printable form of text to out.
void KOLVAppendVisibleText(std::string& out, std::string_view text);

// The text as it may be printed, in double quotes; a quote in it is kept as it is.
std::string KOLVQuoted(std::string_view text);

// The text in double quotes, with \" and \\ for those two and everything else that must not
// reach a terminal escaped as KOLVVisibleText escapes it; shortened after kShownBytes bytes,
// on a character boundary. How a finding quotes a value from a file or the environment.
constexpr std::size_t kShownBytes = 80;
std::string KOLVShown(std::string_view text);
// Appends what KOLVShown returns to out.
void KOLVAppendShown(std::string& out, std::string_view text);

// True when the text prints as it is (KOLVVisibleText would return it unchanged).
bool KOLVIsVisibleText(std::string_view text);

#endif
