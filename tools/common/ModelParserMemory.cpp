/*
 * Hands out heap blocks, each preceded by a header that links it into a doubly linked list. A
 * block can thus be unlinked without a search, and the destructor can free whatever is left.
 */
#include "ModelParserMemory.h"

#include <cstddef>
#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>

// The header before each block: its neighbours in the list of blocks held.
struct alignas(alignof(std::max_align_t)) ModelParserMemory::Block {
  Block* previous;
  Block* next;
};

ModelParserMemory::~ModelParserMemory() {
  while (blocks_ != nullptr) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

void* ModelParserMemory::allocate(XMLSize_t size) {
  if (size > cap_) {
    refused_ = cap_;
    throw xercesc::OutOfMemoryException();
  }
  Block* block = nullptr;
  try {
    block = static_cast<Block*>(::operator new(sizeof(Block) + size));
  } catch (const std::bad_alloc&) {
    // Leaves refused_ alone, so that Refused() tells the cap from an exhausted heap.
    throw xercesc::OutOfMemoryException();
  }
  block->previous = nullptr;
  block->next = blocks_;
  if (blocks_ != nullptr) {
    blocks_->previous = block;
  }
  blocks_ = block;
  // The caller gets the address just past the header, and deallocate steps back one Block to find
  // it again.
  return block + 1;
}

void ModelParserMemory::deallocate(void* p) {
  if (p == nullptr) {
    return;
  }
  Block* block = static_cast<Block*>(p) - 1;
  (block->previous != nullptr ? block->previous->next : blocks_) = block->next;
  if (block->next != nullptr) {
    block->next->previous = block->previous;
  }
  ::operator delete(block);
}
