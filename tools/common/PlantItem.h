// One plant item of a model as the tools read it: an element that carries a ComponentClass,
// with its own attributes and the Name/Value pairs of its GenericAttribute children. A plain
// value; the model reader fills one and hands it out while the element is being read.
#ifndef KOLV_TOOLS_PLANT_ITEM_H
#define KOLV_TOOLS_PLANT_ITEM_H

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PlantItem {
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  std::string element;  // the element's name
  Pairs attributes;     // the element's own XML attributes, in document order
  Pairs generic;        // its GenericAttribute Name/Value pairs, in document order

  // The value of an own attribute; empty when the item has none of that name.
  const std::string& Attribute(std::string_view name) const {
    static const std::string kNone;
    for (const auto& [own, value] : attributes) {
      if (own == name) {
        return value;
      }
    }
    return kNone;
  }

  // The value of `name` that the reasons and suggestions show: the own attribute's, else the
  // first generic attribute's of that name; null when the item has neither.
  const std::string* ValueOf(std::string_view name) const {
    for (const Pairs* pairs : {&attributes, &generic}) {
      for (const auto& [own, value] : *pairs) {
        if (own == name) {
          return &value;
        }
      }
    }
    return nullptr;
  }

  // Whether the item has `name` = `value`, as an own attribute or as a generic attribute.
  // Attributes of the item's child elements are not the item's.
  bool Has(std::string_view name, std::string_view value) const {
    const auto matches = [&](const Pairs& pairs) {
      for (const auto& [own, ownValue] : pairs) {
        if (own == name && ownValue == value) {
          return true;
        }
      }
      return false;
    };
    return matches(attributes) || matches(generic);
  }
};

#endif
