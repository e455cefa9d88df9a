// The indefinite article that a text puts before a name it takes from a file or a table
// (an element's name, a key's name): "an" before a vowel sound, "a" before any other. Pure
// functions, safe from any thread; they own nothing.
//
// A name that is one capital, or begins with two capitals or a capital and a digit, is read
// letter by letter (S3DType as "ess-three-dee", so "an S3DType"; UTF-8 as "you", so "a UTF-8
// file"); any other as a word (an Equipment, a Nozzle, a UnitOperation, an hour).
#ifndef KOLV_ARTICLE_H
#define KOLV_ARTICLE_H

#include <string>
#include <string_view>

// "an" or "a", for the name as it is spoken.
const char* KOLVArticle(std::string_view name);

// The name after its article: "an Equipment", "a Nozzle".
std::string KOLVWithArticle(std::string_view name);

#endif
