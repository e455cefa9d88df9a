#include "ModelParserMemory.h"

#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>

void* ModelParserMemory::allocate(XMLSize_t size) {
  if (size > cap_) {
    refused_ = cap_;
    throw xercesc::OutOfMemoryException();
  }
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    throw xercesc::OutOfMemoryException();
  }
}

void ModelParserMemory::deallocate(void* block) {
  ::operator delete(block);
}
