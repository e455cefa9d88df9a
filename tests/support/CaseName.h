// Test helper: the name of a row of a value-parameterised table as GoogleTest wants it (letters,
// digits and underscores), made from the row's own words, so that ctest lists each row by what
// it shows.
#ifndef KOLV_TESTS_SUPPORT_CASE_NAME_H
#define KOLV_TESTS_SUPPORT_CASE_NAME_H

#include <string>

namespace kolv_test {

// "no ini, default rules file" -> "NoIniDefaultRulesFile": each word capitalised, every other
// character dropped.
std::string CaseName(const std::string& words);

// A row named after an event class: the class name without the "KOLV" prefix and the
// "ObjectInfoEvent", "InfoEvent" or "Event" suffix ("KOLVSourceCreatedObjectInfoEvent" ->
// "SourceCreated"), so that the row's ctest name stays short.
std::string EventRowName(const std::string& className);

// For INSTANTIATE_TEST_SUITE_P: the row's `name` member as its test name.
struct CaseNameOfRow {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.name);
  }
};

}  // namespace kolv_test

#endif
