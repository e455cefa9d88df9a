// Writes a JSON document piece by piece onto the end of a string it borrows, laid out as the
// checker prints JSON (nlohmann's dump indented by two, with `[]` and `{}` for empty ones and
// bytes that are not UTF-8 replaced), with no tree of the document: the caller opens and
// closes each array and object in order, and names each member of an object before its value.
#ifndef KOLV_TOOLS_JSON_WRITER_H
#define KOLV_TOOLS_JSON_WRITER_H

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class JsonWriter {
 public:
  using Json = nlohmann::ordered_json;

  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // Names the next member of the open object; its value is written next.
  JsonWriter& Key(std::string_view key) {
    if (!AppendShort(key, "\": ")) {
      BeforeValue();
      AppendString(out_, key);
      out_ += ": ";
    }
    afterKey_ = true;
    return *this;
  }

  void String(std::string_view text) {
    if (!AppendShort(text, "\"")) {
      BeforeValue();
      AppendString(out_, text);
    }
  }

  template <typename Integer>
  void Number(Integer value) {
    BeforeValue();
    char digits[24];
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }

  // A count or position, or null for 0 (not known).
  void NumberOrNull(unsigned long long value) { value != 0 ? Number(value) : Null(); }

  void Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
  }

  void Null() {
    BeforeValue();
    out_ += "null";
  }

  // A value built as a tree (a small part of a document), in the same layout.
  void Value(const Json& value) {
    if (value.is_object()) {
      BeginObject();
      for (const auto& [key, member] : value.items()) {
        Key(key).Value(member);
      }
      EndObject();
    } else if (value.is_array()) {
      BeginArray();
      for (const Json& element : value) {
        Value(element);
      }
      EndArray();
    } else if (value.is_string()) {
      String(value.get_ref<const std::string&>());
    } else {  // numbers, booleans, null: as nlohmann writes them
      BeforeValue();
      out_ += value.dump();
    }
  }

  // `text` as a JSON string: quoted, escaped as nlohmann escapes it, bytes that are not UTF-8
  // replaced by U+FFFD. Most strings need neither, and are copied as they are.
  static void AppendString(std::string& out, std::string_view text) {
    if (Plain(text)) {
      out += '"';
      out += text;
      out += '"';
    } else {
      out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
  }

 private:
  static constexpr std::size_t kIndent = 2;
  static constexpr std::size_t kShort = 64;  // of a string, and of an indent, for AppendShort

  // Most of a document is short plain strings at a small depth: such a string (a key, or a
  // value) with what goes before it and `tail` after its opening quote and its bytes, in one
  // append. False, with nothing written, for any other.
  bool AppendShort(std::string_view text, std::string_view tail) {
    const std::size_t indent = empty_.size() * kIndent;
    if (text.size() > kShort || indent > kShort || !Plain(text)) {
      return false;
    }
    char buffer[2 + kShort + 1 + kShort + 3];
    char* end = Lead(buffer);
    *end++ = '"';
    end = std::copy(text.begin(), text.end(), end);
    end = std::copy(tail.begin(), tail.end(), end);
    out_.append(buffer, end);
    return true;
  }

  // Bytes that JSON shows as they are: no escape, and nothing to check for UTF-8.
  static bool Plain(std::string_view text) {
    for (const char c : text) {
      // Where char is signed, the bytes from 0x80 are below 0x20.
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
        return false;
      }
    }
    return true;
  }

  // A value in an array goes on a line of its own, after a comma unless it is the first; a
  // member's value follows its name. Writes that lead at `end`, which has room for two bytes and
  // the indent, and gives the end of what it wrote.
  char* Lead(char* end) {
    if (afterKey_) {
      afterKey_ = false;
    } else if (!empty_.empty()) {  // else the document's own value
      if (!empty_.back()) {
        *end++ = ',';
      }
      empty_.back() = false;
      *end++ = '\n';
      end = std::fill_n(end, empty_.size() * kIndent, ' ');
    }
    return end;
  }

  void BeforeValue() {
    char shallow[2 + kShort];
    std::string deep;
    char* start = shallow;
    if (empty_.size() * kIndent > kShort) {
      deep.resize(2 + empty_.size() * kIndent);
      start = deep.data();
    }
    out_.append(start, Lead(start));
  }

  void Open(char bracket) {
    BeforeValue();
    out_ += bracket;
    empty_.push_back(true);
  }

  void Close(char bracket) {
    const bool empty = empty_.back();
    empty_.pop_back();
    if (!empty) {
      NewLine();
    }
    out_ += bracket;
  }

  void NewLine() {
    out_ += '\n';
    out_.append(empty_.size() * kIndent, ' ');
  }

  std::string& out_;
  std::vector<bool> empty_;  // per open array or object: nothing is in it yet
  bool afterKey_ = false;    // a member was named: its value follows on the same line
};

#endif
