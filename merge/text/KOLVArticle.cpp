#include "KOLVArticle.h"

#include <array>
#include <cstddef>

namespace {

bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
char Lower(char c) {
  return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether name begins with prefix, letters compared without case.
bool BeginsWith(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(name[i]) != prefix[i]) {
      return false;
    }
  }
  return true;
}

// Read letter by letter: the letters whose names begin with a vowel sound.
bool LetterNameIsVowel(char letter) {
  constexpr std::string_view kLetters = "AEFHILMNORSX";
  return kLetters.find(letter) != std::string_view::npos;
}

// Read as a word: a vowel letter gives a vowel sound, except where "u" and "eu" are spoken
// "you" and "o" as "won"; a silent "h" gives one.
bool WordBeginsWithVowelSound(std::string_view name) {
  constexpr std::array<std::string_view, 7> kConsonantSound = {"uni", "use", "usu", "uti",
                                                               "eu",  "one", "once"};
  constexpr std::array<std::string_view, 4> kSilentH = {"hour", "honest", "honor", "heir"};
  for (std::string_view prefix : kConsonantSound) {
    if (BeginsWith(name, prefix)) {
      return false;
    }
  }
  for (std::string_view prefix : kSilentH) {
    if (BeginsWith(name, prefix)) {
      return true;
    }
  }
  constexpr std::string_view kVowels = "aeiou";
  return kVowels.find(Lower(name[0])) != std::string_view::npos;
}

}  // namespace

const char* KOLVArticle(std::string_view name) {
  if (name.empty()) {
    return "a";
  }
  bool vowel = false;
  if (IsDigit(name[0])) {
    vowel = name[0] == '8';  // "eight", "eighty"
  } else if (IsUpper(name[0]) && (name.size() == 1 || IsUpper(name[1]) || IsDigit(name[1]))) {
    vowel = LetterNameIsVowel(name[0]);
  } else {
    vowel = WordBeginsWithVowelSound(name);
  }
  return vowel ? "an" : "a";
}

std::string KOLVWithArticle(std::string_view name) {
  std::string text = KOLVArticle(name);
  text += ' ';
  text += name;
  return text;
}
