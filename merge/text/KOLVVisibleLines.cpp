/*
 * Splits the text at line feeds and appends each piece, escaped, to one string.
 */
#include "KOLVVisibleLines.h"

#include "KOLVVisibleText.h"

std::string KOLVVisibleLines(std::string_view text) {
  std::string shown;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    KOLVAppendVisibleText(shown, text.substr(start, end - start));
    shown += '\n';
  }
  // After a final line feed, start equals text.size(), which substr accepts.
  KOLVAppendVisibleText(shown, text.substr(start));
  return shown;
}
