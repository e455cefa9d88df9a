// Xerces' memory for the parse of one model: blocks from the global operator new, as with
// Xerces' default manager, each refused above a size, so that a bound of the model stops the
// parser while it gathers one piece of the model (an attribute value, a comment) instead of
// after. It owns every block it hands out and frees with itself what Xerces still holds when
// the parse is over: Xerces 3.2 leaks a few bytes of a reader on some inputs and on refused
// blocks. One parse, one thread.
#ifndef KOLV_TOOLS_MODEL_PARSER_MEMORY_H
#define KOLV_TOOLS_MODEL_PARSER_MEMORY_H

#include <cstddef>

#include <xercesc/framework/MemoryManager.hpp>

class ModelParserMemory : public xercesc::MemoryManager {
 public:
  ModelParserMemory() = default;
  ModelParserMemory(const ModelParserMemory&) = delete;
  ModelParserMemory& operator=(const ModelParserMemory&) = delete;
  ~ModelParserMemory() override;

  // From now on, a block of more than `bytes` throws OutOfMemoryException and is remembered.
  void CapBlocks(std::size_t bytes) { cap_ = bytes; }
  // The cap once it refused a block (rather than the heap); 0 while it refused none.
  std::size_t Refused() const { return refused_; }

  xercesc::MemoryManager* getExceptionMemoryManager() override { return this; }
  void* allocate(XMLSize_t size) override;
  void deallocate(void* block) override;

 private:
  struct Block;

  std::size_t cap_ = static_cast<std::size_t>(-1);
  std::size_t refused_ = 0;
  Block* blocks_ = nullptr;  // every block not yet deallocated, newest first
};

#endif
