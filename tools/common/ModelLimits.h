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
  // The largest block the parser may take at once once a model declares an entity: 32 MiB,
  // one attribute value of some 4 Mi characters as the parser gathers it. A value that
  // references an entity many times is gathered whole before any of it is handed out, so
  // this stops it while it grows.
  static constexpr std::size_t kMaxBlockWithEntities = std::size_t{32} << 20;
};

#endif
