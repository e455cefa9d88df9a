// Reads a plant model in the exchange schema as a stream (Xerces-C++ SAX2), never as a whole
// document: it hands out each plant item (an element with a ComponentClass attribute) when the
// item's element ends, complete with its generic attributes. A document whose root is no
// PlantModel, or that holds no item, is refused as no plant model. A document without a
// document type declaration (the exchange schema's files have none) is read by Xerces'
// well-formedness scanner, which keeps nothing of the elements it has passed; one with a
// declaration by the full scanner, which takes its attribute defaults and entities. Memory grows
// with the nesting of open items only, never with the size of the model, and nothing recurses on
// that nesting. The caller owns the handler; the reader owns its parser for the time of one Read.
#ifndef KOLV_TOOLS_PLANT_MODEL_READER_H
#define KOLV_TOOLS_PLANT_MODEL_READER_H

#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PlantItem.h"

class PlantModelReader {
 public:
  // Why a model could not be read: the parser's message, with the line when it has one.
  class Error : public std::runtime_error {
   public:
    using std::runtime_error::runtime_error;
  };
  // The document is well-formed as far as it was read, but no plant model: its root element
  // is not PlantModel, or it holds no item.
  class NotAModel : public Error {
   public:
    using Error::Error;
  };

  using ItemHandler = std::function<void(const PlantItem&)>;
  using Names = std::vector<std::string>;
  // The names of the own and the generic attributes that were not copied, each with how often
  // the items carry it: what a "did you mean" draws on for a name no item has. The first
  // kUncopiedNames distinct names of each.
  struct Uncopied {
    std::map<std::string, unsigned long long> own;
    std::map<std::string, unsigned long long> generic;
  };
  static constexpr std::size_t kUncopiedNames = 4096;

  // Reads the model at `path` (UTF-8), calling `onItem` for each item in the order the items'
  // elements end (so an item comes after the items nested in it). Like any input the model
  // is parsed without its DTD, external entities or schema, within ModelLimits.
  // Throws Error when the model cannot be read, also after some items were handed out: every
  // exception of the parser becomes one; NotAModel before any item was handed out when the
  // root is no PlantModel, and at the end when there was no item. What `onItem` throws passes
  // through. With `copied`, only the own and generic attributes of those names are copied into
  // the items (those a trial tests), so that the rest costs no copy; without, every one is.
  // With `uncopied` too, the names of the others are counted into it.
  static void Read(const std::string& path, const ItemHandler& onItem,
                   const Names* copied = nullptr, Uncopied* uncopied = nullptr);
  // Reads the model whose bytes are `bytes`, named `name` in the parser's messages, as Read
  // reads a file.
  static void ReadBytes(std::string_view bytes, const std::string& name, const ItemHandler& onItem,
                        const Names* copied = nullptr, Uncopied* uncopied = nullptr);
};

#endif
