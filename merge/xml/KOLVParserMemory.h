// Xerces' memory for one parse, counted and capped: an allocation that would take the memory in
// use above the cap, or all memory allocated over the parse above the allocation cap, throws
// OutOfMemoryException, as a Xerces memory manager must. It owns every block it hands out, and
// frees with itself what Xerces still holds when the parse is over: Xerces 3.2 leaks on some
// malformed DTDs (a #PCDATA inside a nested group, as in <!ELEMENT doc ((#PCDATA))>) and on
// allocation failures, and a bad file must not leak. One parse, one thread.
#ifndef KOLV_PARSER_MEMORY_H
#define KOLV_PARSER_MEMORY_H

#include <cstddef>
#include <cstdint>

#include <xercesc/framework/MemoryManager.hpp>

class KOLVParserMemory : public xercesc::MemoryManager {
 public:
  // Small blocks, up to kLargestPooled bytes, come from a pool of chunks that grows to at most
  // kPoolBytes over a parse, and a freed one is used again for a block of its size: a parser is
  // made of a few hundred small blocks, which the heap would serve one by one. Everything
  // else comes from the global operator new, as with Xerces' default manager, so a host's
  // allocator serves the parse too.
  static constexpr std::size_t kLargestPooled = 4096;
  static constexpr std::size_t kPoolBytes = std::size_t{4} << 20;

  // Capped at `memoryCap` bytes in use and `allocationCap` bytes allocated over the parse.
  KOLVParserMemory(std::size_t memoryCap, std::size_t allocationCap)
      : cap_(memoryCap), allocatedCap_(allocationCap) {}
  KOLVParserMemory(const KOLVParserMemory&) = delete;
  KOLVParserMemory& operator=(const KOLVParserMemory&) = delete;
  ~KOLVParserMemory() override;

  // Both caps anew, for what is in use and allocated so far too.
  void SetCaps(std::size_t memoryCap, std::size_t allocationCap) {
    cap_ = memoryCap;
    allocatedCap_ = allocationCap;
  }

  // Exceptions must still be made once a cap is reached: Xerces' default manager.
  xercesc::MemoryManager* getExceptionMemoryManager() override;
  void* allocate(XMLSize_t size) override;
  void deallocate(void* p) override;

 private:
  struct Block;
  struct Chunk;

  // Blocks of up to 1 KiB in steps of 16 bytes, then up to 4 KiB in steps of 256.
  static constexpr std::uint32_t kSizeClasses = 64 + 12;
  static constexpr std::uint32_t kUnpooled = kSizeClasses;
  static constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
  static const std::size_t kHeader;      // a block's header, aligned as the block is
  static const std::size_t kChunkStart;  // a chunk's link, aligned as its first block is
  static std::uint32_t SizeClassOf(std::size_t size);
  static std::size_t BytesOf(std::uint32_t sizeClass);

  // A block of `size` bytes from the pool, its header poisoned; null when the pool is spent.
  Block* FromPool(std::size_t size);
  Block* FromOperatorNew(std::size_t size);
  bool AddChunk();

  std::size_t cap_;
  std::size_t allocatedCap_;
  std::size_t inUse_ = 0;      // never above cap_
  std::size_t allocated_ = 0;  // over the parse; never above allocatedCap_
  // Blocks from operator new not yet deallocated, newest first.
  Block* unpooled_ = nullptr;
  // The pool: its chunks (newest first), the part of the newest not yet handed out, and for
  // each size class the freed blocks, which are taken first.
  Chunk* chunks_ = nullptr;
  unsigned char* unused_ = nullptr;
  std::size_t unusedBytes_ = 0;
  std::size_t pooledBytes_ = 0;
  Block* freed_[kSizeClasses] = {};
};

#endif
