// The value that fills one named slot of a finding's message (KOLVFindingMessage.h): a text,
// shown as given, or a number, shown in decimal, which also picks a choice's alternative. Made
// implicitly from what a call site has at hand, so that `kolv_slot::kPath = shown` reads as
// the named argument it is. Borrows the text it is made from, for the call it is passed to.
#ifndef KOLV_SLOT_VALUE_H
#define KOLV_SLOT_VALUE_H

#include <string>
#include <string_view>
#include <type_traits>

class KOLVSlotValue {
 public:
  // Implicit on purpose: a slot takes a text, a count, a flag or the enumerator of a choice.
  KOLVSlotValue(const char* text) : text_(text) {}         // NOLINT(google-explicit-constructor)
  KOLVSlotValue(std::string_view text) : text_(text) {}    // NOLINT(google-explicit-constructor)
  KOLVSlotValue(const std::string& text) : text_(text) {}  // NOLINT(google-explicit-constructor)
  template <typename Number,
            typename = std::enable_if_t<std::is_integral_v<Number> || std::is_enum_v<Number>>>
  KOLVSlotValue(Number number)  // NOLINT(google-explicit-constructor)
      : number_(static_cast<unsigned long long>(number)), isNumber_(true) {}

  // The alternative of a choice that the value picks before the choice's bound: a number
  // itself (false 0, true 1, an enumerator its value), a text 0 when empty and 1 otherwise.
  unsigned long long Choice() const { return isNumber_ ? number_ : (text_.empty() ? 0 : 1); }

  void AppendTo(std::string& out) const {
    if (isNumber_) {
      out += std::to_string(number_);
    } else {
      out += text_;
    }
  }

 private:
  std::string_view text_;
  unsigned long long number_ = 0;
  bool isNumber_ = false;
};

#endif
