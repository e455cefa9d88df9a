// Xerces' memory for the parse of one model: blocks from the global operator new, as with
// Xerces' default manager, each refused above a size once a cap is set, so that a bound of the
// model stops the parser while it gathers one piece of text instead of after. The parse owns
// it; it owns nothing past a block's size.
#ifndef KOLV_TOOLS_MODEL_PARSER_MEMORY_H
#define KOLV_TOOLS_MODEL_PARSER_MEMORY_H

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

class ModelParserMemory : public xercesc::MemoryManager {
 public:
  // From now on, a block of more than `bytes` throws OutOfMemoryException and is remembered.
  void CapBlocks(std::size_t bytes) { cap_ = bytes; }
  // Whether a block was refused by the cap (rather than by the heap).
  bool CapReached() const { return capReached_; }

  xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
  void* allocate(XMLSize_t size) override;
  void deallocate(void* block) override;

 private:
  std::size_t cap_ = static_cast<std::size_t>(-1);
  bool capReached_ = false;
};

#endif
