// An ASCII text as zero-terminated XMLCh code units, made at compile time: the names the reader
// compares and the messages it makes, written as legible literals, in Xerces' own character
// type whatever that is (char16_t, unsigned short, uint16_t or wchar_t), as a u"" literal is
// for char16_t alone. A constant that owns its code units; it reads as `const XMLCh*`.
#ifndef KOLV_XMLCH_TEXT_H
#define KOLV_XMLCH_TEXT_H

#include <cstddef>
#include <stdexcept>

#include <xercesc/util/XercesDefs.hpp>

// N is the room, in code units with the terminator: a literal's own length when the type is
// deduced from it (kName("Name")), or a common room for the rows of a table.
template <std::size_t N>
class KOLVXmlChText {
 public:
  // `ascii` is a literal of at most N bytes with its terminator; implicit, so that a table's
  // rows read as literals. ASCII only: each byte becomes the code unit of the same value, which
  // for a byte above 0x7F would be another character than the UTF-8 text meant; a constant
  // with one does not compile (the throw is no constant expression).
  template <std::size_t M>
  constexpr KOLVXmlChText(const char (&ascii)[M]) {
    static_assert(M <= N, "the text is longer than its room");
    for (std::size_t i = 0; i < M; ++i) {
      const auto byte = static_cast<unsigned char>(ascii[i]);
      if (byte > 0x7F) {
        throw std::invalid_argument("KOLVXmlChText: not ASCII");
      }
      units_[i] = static_cast<XMLCh>(byte);
    }
  }

  constexpr const XMLCh* Get() const { return units_; }
  // Where Xerces takes a name or a message: the text reads as the pointer a literal would be.
  constexpr operator const XMLCh*() const { return units_; }

 private:
  XMLCh units_[N] = {};
};

template <std::size_t M>
KOLVXmlChText(const char (&)[M]) -> KOLVXmlChText<M>;

#endif
