// The host's string, as little of it as every host promises: the library compiles against
// this declaration in CI, so that it calls nothing a real host may lack. Its storage and
// encoding are the host's own; nothing here is defined.
#ifndef KOLV_STRING_H
#define KOLV_STRING_H

#include <cstddef>

#include "KOLVResult.h"

class KOLVString {
 public:
  KOLVString();
  KOLVString(const char* text, const char* encoding);
  KOLVString(const wchar_t* text);  // NOLINT(google-explicit-constructor): host interface
  explicit KOLVString(int number);
  KOLVString(const KOLVString& other);
  KOLVString& operator=(const KOLVString& other);
  virtual ~KOLVString();

  bool operator==(const KOLVString& other) const;
  bool operator<(const KOLVString& other) const;
  unsigned int hashCode() const;
  int length() const;
  KOLVResult convertToUTF8(char* buffer, int size) const;

 private:
  void* text_;  // the host's
};

struct KOLVStringHasher {
  std::size_t operator()(const KOLVString& text) const;
};

struct KOLVStringEquals {
  bool operator()(const KOLVString& a, const KOLVString& b) const;
};

#endif
