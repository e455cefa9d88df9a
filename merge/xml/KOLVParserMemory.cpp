// The pool keeps AddressSanitizer's view of Xerces' blocks: the headers, the bytes past what
// each block was asked for, the freed blocks and the chunks' unused part are poisoned, so that
// a read or write of them is reported as it is for blocks of the heap.
#include "KOLVParserMemory.h"

#include <cstdint>
#include <new>

#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KOLV_ADDRESS_SANITIZER 1
#endif
#ifdef KOLV_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Marks `size` bytes at `bytes` as bytes no one may touch, or as bytes of a block again.
void SetPoisoned(const void* bytes, std::size_t size, bool poisoned) {
#ifdef KOLV_ADDRESS_SANITIZER
  if (poisoned) {
    ASAN_POISON_MEMORY_REGION(bytes, size);
  } else {
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
  }
#else
  static_cast<void>(bytes);
  static_cast<void>(size);
  static_cast<void>(poisoned);
#endif
}

void Poison(const void* bytes, std::size_t size) {
  SetPoisoned(bytes, size, true);
}
void Unpoison(const void* bytes, std::size_t size) {
  SetPoisoned(bytes, size, false);
}

constexpr std::size_t AlignedUp(std::size_t size) {
  return (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
         alignof(std::max_align_t);
}

}  // namespace

// Each block starts with this header, padded to keep the block's alignment. A pooled block is
// linked only while it is freed, through `next`.
struct KOLVParserMemory::Block {
  Block* previous;
  Block* next;
  std::size_t size;  // what was asked for
  std::uint32_t sizeClass;
};

struct KOLVParserMemory::Chunk {
  Chunk* next;
};

const std::size_t KOLVParserMemory::kHeader = AlignedUp(sizeof(Block));
const std::size_t KOLVParserMemory::kChunkStart = AlignedUp(sizeof(Chunk));

KOLVParserMemory::~KOLVParserMemory() {
  while (unpooled_ != nullptr) {
    Block* next = unpooled_->next;
    ::operator delete(unpooled_);
    unpooled_ = next;
  }
  while (chunks_ != nullptr) {
    Unpoison(chunks_, kChunkBytes);
    Chunk* next = chunks_->next;
    ::operator delete(chunks_);
    chunks_ = next;
  }
}

xercesc::MemoryManager* KOLVParserMemory::getExceptionMemoryManager() {
  return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void* KOLVParserMemory::allocate(XMLSize_t size) {
  if (size > cap_ - inUse_ || size > allocatedCap_ - allocated_ || size > SIZE_MAX - kHeader) {
    throw xercesc::OutOfMemoryException();
  }
  Block* block = size <= kLargestPooled ? FromPool(size) : nullptr;
  if (block == nullptr) {
    block = FromOperatorNew(size);
  }
  inUse_ += size;
  allocated_ += size;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(block) + kHeader;
  Unpoison(bytes, size);
  return bytes;
}

void KOLVParserMemory::deallocate(void* p) {
  if (p == nullptr) {
    return;
  }
  Block* block = reinterpret_cast<Block*>(static_cast<unsigned char*>(p) - kHeader);
  Unpoison(block, kHeader);  // a pooled block's header is poisoned while it lives
  inUse_ -= block->size;
  if (block->sizeClass == kUnpooled) {
    (block->previous ? block->previous->next : unpooled_) = block->next;
    if (block->next != nullptr) {
      block->next->previous = block->previous;
    }
    ::operator delete(block);
    return;
  }
  Poison(p, BytesOf(block->sizeClass));
  block->next = freed_[block->sizeClass];
  freed_[block->sizeClass] = block;
  Poison(block, kHeader);
}

std::uint32_t KOLVParserMemory::SizeClassOf(std::size_t size) {
  if (size <= 1024) {
    return size == 0 ? 0 : static_cast<std::uint32_t>((size - 1) / 16);
  }
  return static_cast<std::uint32_t>(64 + (size - 1025) / 256);
}

std::size_t KOLVParserMemory::BytesOf(std::uint32_t sizeClass) {
  return sizeClass < 64 ? (sizeClass + 1) * std::size_t{16} : 1024 + (sizeClass - 63) * 256;
}

KOLVParserMemory::Block* KOLVParserMemory::FromPool(std::size_t size) {
  const std::uint32_t sizeClass = SizeClassOf(size);
  Block* block = freed_[sizeClass];
  if (block != nullptr) {
    Unpoison(block, kHeader);
    freed_[sizeClass] = block->next;
  } else {
    const std::size_t bytes = kHeader + BytesOf(sizeClass);
    if (unusedBytes_ < bytes && !AddChunk()) {
      return nullptr;
    }
    block = reinterpret_cast<Block*>(unused_);
    unused_ += bytes;
    unusedBytes_ -= bytes;
    Unpoison(block, kHeader);
  }
  *block = Block{nullptr, nullptr, size, sizeClass};
  Poison(block, kHeader);
  return block;
}

bool KOLVParserMemory::AddChunk() {
  if (pooledBytes_ + kChunkBytes > kPoolBytes) {
    return false;
  }
  Chunk* chunk;
  try {
    chunk = static_cast<Chunk*>(::operator new(kChunkBytes));
  } catch (const std::bad_alloc&) {
    throw xercesc::OutOfMemoryException();
  }
  chunk->next = chunks_;
  chunks_ = chunk;
  pooledBytes_ += kChunkBytes;
  unused_ = reinterpret_cast<unsigned char*>(chunk) + kChunkStart;
  unusedBytes_ = kChunkBytes - kChunkStart;
  Poison(unused_, unusedBytes_);
  return true;
}

KOLVParserMemory::Block* KOLVParserMemory::FromOperatorNew(std::size_t size) {
  Block* block;
  try {
    block = static_cast<Block*>(::operator new(kHeader + size));
  } catch (const std::bad_alloc&) {
    throw xercesc::OutOfMemoryException();
  }
  *block = Block{nullptr, unpooled_, size, kUnpooled};
  if (unpooled_ != nullptr) {
    unpooled_->previous = block;
  }
  unpooled_ = block;
  return block;
}
