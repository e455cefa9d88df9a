// "Did you mean": the known name that a misspelt one most likely meant. Used only while a
// reporter listens, to explain why a name was not taken. Pure functions, safe from any thread.
#ifndef KOLV_NEAREST_NAME_H
#define KOLV_NEAREST_NAME_H

#include <cstddef>
#include <initializer_list>
#include <string_view>

// The longest name compared, in bytes: a longer one is near no known name.
constexpr std::size_t kNearestNameBytes = 64;

// The number of single-character insertions, deletions, substitutions and swaps of two
// neighbours that turn a into b, letters compared without regard to case.
std::size_t KOLVEditDistance(std::string_view a, std::string_view b);

// The first of the closest known names when it is near enough to be a typo of name: at most
// two edits away (one for names under four characters), or sharing its first four or more
// characters with name over at least half of the shorter one. Null when none is, when
// name is itself one of them, and when it is longer than kNearestNameBytes.
const char* KOLVNearestName(std::string_view name, std::initializer_list<const char*> known);

#endif
