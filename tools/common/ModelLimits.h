// The bounds of what a plant model may make the model reader do beyond reading its bytes: each
// far above what a model in the exchange schema uses, and low enough that a hostile model costs
// the reader no more time or memory than a plain one of its size. A model beyond one is refused
// with a message that names the bound and the model. Constants only.
#ifndef KOLV_TOOLS_MODEL_LIMITS_H
#define KOLV_TOOLS_MODEL_LIMITS_H

#include <cstddef>
#include <cstdint>

struct ModelLimits {
  // Characters of text that entities make, in content and in attribute values alike: 4 Mi.
  // The exchange schema's files declare no entity; a model that abbreviates a few names with
  // entities makes some kilobytes. In content each reference counts the text of its entity as
  // declared, before the parser reads it; in attribute values what the values hold beyond the
  // bytes read so far (entity text, and defaults that a DOCTYPE gives).
  static constexpr std::uint64_t kMaxEntityText = std::uint64_t{4} << 20;
  // Elements open at once: 10,000. A model in the exchange schema nests a dozen deep; the
  // parser keeps an entry for each open element, and so does the reader, some hundred bytes
  // each, so this holds them to a megabyte or two, which a model of any size reads within.
  static constexpr std::uint64_t kMaxNestingDepth = 10000;
  // The largest block the parser may take at once: 32 MiB, one attribute value, comment or
  // processing instruction of some 4 Mi characters as the parser gathers it. The parser
  // gathers each whole before it hands any of it out, so this stops one while it grows, also
  // one that references an entity many times.
  static constexpr std::size_t kMaxBlock = std::size_t{32} << 20;
  // The same for a model with a document type declaration that declares no entity: 512 MiB.
  // Its parser keeps a list of the root's children in one block, some 11 MB for each
  // gigabyte of a flat model, so a smaller bound would refuse large models; such a model's
  // largest attribute value is some 64 Mi characters.
  static constexpr std::size_t kMaxBlockWithDoctype = std::size_t{512} << 20;
};

#endif
