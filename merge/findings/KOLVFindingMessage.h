// The message of a finding from its kind's row in KOLVFindingKinds.def, whose opening comment
// gives the slot syntax: KOLVFindingOf<kind>(kolv_slot::kPath = shown, ...) is a finding of
// that kind whose message is the row's text with its slots filled from the named values. That
// the values fit the row (every slot it names has a value, every value has a slot) is checked
// when the call is compiled, and every row's syntax when this header is. Pure functions, safe
// from any thread; the values are borrowed for the call.
#ifndef KOLV_FINDING_MESSAGE_H
#define KOLV_FINDING_MESSAGE_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "KOLVAdvMergeFinding.h"
#include "KOLVFindingKind.h"
#include "KOLVSlot.h"
#include "KOLVSlotValue.h"

namespace kolv_message {

constexpr std::size_t kMalformed = std::string_view::npos;

// A value with the name of its slot, as the filling looks it up.
struct Fill {
  std::string_view name;
  KOLVSlotValue value;
};

constexpr bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The walk over a message's syntax, shared by the check and the filling. It calls
// sink.Named(name) for every slot met, chosen or not, and, only where `emit` holds,
// sink.Text(literal), sink.Value(name) for a plain slot and sink.Choice(name, alternatives)
// for the alternative to take. Walk returns where its level ends: the end of the text, or
// inside a choice (`nested`) the "|" or "}" that ends the alternative; kMalformed when the
// syntax is broken.
template <typename Sink>
constexpr std::size_t Walk(std::string_view text, std::size_t at, bool nested, bool emit,
                           Sink& sink);

// The slot whose name starts at `at` (behind its "%{"); returns the position behind its "}".
template <typename Sink>
constexpr std::size_t WalkSlot(std::string_view text, std::size_t at, bool emit, Sink& sink) {
  std::size_t end = at;
  while (end < text.size() && IsNameCharacter(text[end])) {
    ++end;
  }
  if (end == at || end == text.size() || (text[end] != '}' && text[end] != '|')) {
    return kMalformed;
  }
  const std::string_view name = text.substr(at, end - at);
  sink.Named(name);
  if (text[end] == '}') {
    if (emit) {
      sink.Value(name);
    }
    return end + 1;
  }
  // A choice: its alternatives are counted first, as the last one takes every number beyond.
  std::size_t alternatives = 0;
  std::size_t close = end;
  do {
    close = Walk(text, close + 1, true, false, sink);
    if (close == kMalformed) {
      return kMalformed;
    }
    ++alternatives;
  } while (text[close] == '|');
  if (emit) {
    const std::size_t chosen = sink.Choice(name, alternatives);
    for (std::size_t i = 0, from = end; i < alternatives; ++i) {
      from = Walk(text, from + 1, true, i == chosen, sink);
    }
  }
  return close + 1;
}

template <typename Sink>
constexpr std::size_t Walk(std::string_view text, std::size_t at, bool nested, bool emit,
                           Sink& sink) {
  std::size_t literal = at;  // where the text not yet handed to the sink begins
  const auto flush = [&](std::size_t until) {
    if (emit && until > literal) {
      sink.Text(text.substr(literal, until - literal));
    }
  };
  while (at < text.size()) {
    if (nested && (text[at] == '|' || text[at] == '}')) {
      break;
    }
    if (text[at] == '%' && at + 1 < text.size() && (text[at + 1] == '%' || text[at + 1] == '{')) {
      flush(at + (text[at + 1] == '%' ? 1 : 0));  // "%%" is one "%"
      at = text[at + 1] == '%' ? at + 2 : WalkSlot(text, at + 2, emit, sink);
      if (at == kMalformed) {
        return kMalformed;
      }
      literal = at;
      continue;
    }
    ++at;
  }
  if (nested && at == text.size()) {
    return kMalformed;  // a choice left open
  }
  flush(at);
  return at;
}

// Notes which of the given names the slots use, and whether a slot names another.
class NameCheck {
 public:
  constexpr NameCheck(const std::string_view* names, std::size_t count)
      : names_(names), count_(count) {}

  constexpr void Named(std::string_view name) {
    for (std::size_t i = 0; i < count_; ++i) {
      if (names_[i] == name) {
        used_ |= 1ULL << i;
        return;
      }
    }
    unknown_ = true;
  }
  constexpr void Text(std::string_view) {}
  constexpr void Value(std::string_view) {}
  constexpr std::size_t Choice(std::string_view, std::size_t) { return 0; }

  // Every name used, and no slot of another name.
  constexpr bool Fits() const {
    return !unknown_ && (count_ == 64 ? ~used_ : (1ULL << count_) - 1 - used_) == 0;
  }

 private:
  const std::string_view* names_;
  std::size_t count_;
  unsigned long long used_ = 0;  // bit i: names_[i] is the name of a slot
  bool unknown_ = false;
};

// Names any slot at all: the check of syntax alone.
struct AnyName {
  constexpr void Named(std::string_view) {}
  constexpr void Text(std::string_view) {}
  constexpr void Value(std::string_view) {}
  constexpr std::size_t Choice(std::string_view, std::size_t) { return 0; }
};

// Appends the message as the walk hands it over.
class Filling {
 public:
  Filling(const Fill* fills, std::size_t count, std::string& out)
      : fills_(fills), count_(count), out_(out) {}

  void Named(std::string_view) {}
  void Text(std::string_view text) { out_ += text; }
  void Value(std::string_view name) { Find(name).AppendTo(out_); }
  std::size_t Choice(std::string_view name, std::size_t alternatives) {
    const unsigned long long chosen = Find(name).Choice();
    return static_cast<std::size_t>(std::min<unsigned long long>(chosen, alternatives - 1));
  }

 private:
  KOLVSlotValue Find(std::string_view name) const {
    for (std::size_t i = 0; i < count_; ++i) {
      if (fills_[i].name == name) {
        return fills_[i].value;
      }
    }
    return KOLVSlotValue("");
  }

  const Fill* fills_;
  std::size_t count_;
  std::string& out_;
};

}  // namespace kolv_message

// Whether `text` follows the slot syntax.
constexpr bool KOLVMessageWellFormed(std::string_view text) {
  kolv_message::AnyName any;
  return kolv_message::Walk(text, 0, false, false, any) == text.size();
}

// Whether the `count` names (at most 64, all distinct) are exactly those of the slots of
// `text`, counting the slots of every alternative of a choice, and `text` is well-formed.
constexpr bool KOLVSlotsFit(std::string_view text, const std::string_view* names,
                            std::size_t count) {
  if (count > 64) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      if (names[i] == names[j]) {
        return false;
      }
    }
  }
  kolv_message::NameCheck check(names, count);
  return kolv_message::Walk(text, 0, false, false, check) == text.size() && check.Fits();
}

// `text` with its slots filled from the `count` values; a slot without a value is filled as
// an empty text. Throws only the allocator's exception.
inline std::string KOLVFilledMessage(std::string_view text, const kolv_message::Fill* fills,
                                     std::size_t count) {
  std::string message;
  kolv_message::Filling filling(fills, count, message);
  kolv_message::Walk(text, 0, false, true, filling);
  return message;
}

// A finding of `kind`: its severity and code from the row, its message the row's filled with
// `values`, which must fit the row's slots. The rest is empty.
template <KOLVFindingKind kind, const char*... Names>
KOLVAdvMergeFinding KOLVFindingOf(KOLVNamedValue<Names>... values) {
  constexpr std::array<std::string_view, sizeof...(Names)> kNames{Names...};
  static_assert(KOLVSlotsFit(KOLVFindingKindOf(kind).message, kNames.data(), kNames.size()),
                "the values do not fit the slots of the kind's message in KOLVFindingKinds.def");
  const std::array<kolv_message::Fill, sizeof...(Names)> fills{
      {kolv_message::Fill{Names, values.value}...}};
  KOLVAdvMergeFinding finding = KOLVFindingOf(kind);
  finding.message = KOLVFilledMessage(KOLVFindingKindOf(kind).message, fills.data(), fills.size());
  return finding;
}

namespace kolv_message {

constexpr bool EveryRowWellFormed() {
  for (const KOLVFindingKindRow& row : kKOLVFindingKinds) {
    if (!KOLVMessageWellFormed(row.message)) {
      return false;
    }
  }
  return true;
}

static_assert(EveryRowWellFormed(), "a message of KOLVFindingKinds.def breaks the slot syntax");

}  // namespace kolv_message

#endif
