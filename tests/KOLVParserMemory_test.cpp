// The parse's memory: both caps hold for pooled and unpooled blocks alike, every block is its
// own aligned span that keeps its bytes, freed small blocks are used again, everything still
// held is freed with the memory, and under AddressSanitizer what no block may touch is poisoned.
#include "KOLVParserMemory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <xercesc/util/OutOfMemoryException.hpp>

#include "CountingOperatorNew.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLV_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KOLV_TEST_ADDRESS_SANITIZER 1
#endif
#ifdef KOLV_TEST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

using OutOfMemory = xercesc::OutOfMemoryException;
constexpr std::size_t kUnlimited = SIZE_MAX;

// A small block, served by the pool, and a large one, served by operator new.
struct BlockKind {
  const char* name;
  std::size_t size;
};

class ParserMemoryCaps : public ::testing::TestWithParam<BlockKind> {};

TEST_P(ParserMemoryCaps, InUseMayReachTheCapButNotPassIt) {
  const std::size_t size = GetParam().size;
  KOLVParserMemory memory(3 * size, kUnlimited);
  void* first = memory.allocate(size);
  memory.allocate(size);
  memory.allocate(size);
  EXPECT_THROW(memory.allocate(1), OutOfMemory);
  // What was freed no longer counts.
  memory.deallocate(first);
  EXPECT_NO_THROW(memory.allocate(size));
  EXPECT_THROW(memory.allocate(1), OutOfMemory);
}

TEST_P(ParserMemoryCaps, EverythingAllocatedCountsTowardsTheAllocationCap) {
  const std::size_t size = GetParam().size;
  KOLVParserMemory memory(kUnlimited, 3 * size);
  for (int i = 0; i < 3; ++i) {
    memory.deallocate(memory.allocate(size));
  }
  EXPECT_THROW(memory.allocate(1), OutOfMemory);
}

TEST_P(ParserMemoryCaps, NewCapsApplyToWhatIsAlreadyInUse) {
  const std::size_t size = GetParam().size;
  KOLVParserMemory memory(kUnlimited, kUnlimited);
  memory.allocate(size);
  memory.SetCaps(size, kUnlimited);
  EXPECT_THROW(memory.allocate(1), OutOfMemory);
  memory.SetCaps(2 * size, kUnlimited);
  EXPECT_NO_THROW(memory.allocate(size));
}

INSTANTIATE_TEST_SUITE_P(
    PooledAndUnpooled, ParserMemoryCaps,
    ::testing::Values(BlockKind{"Pooled", 200},
                      BlockKind{"Unpooled", KOLVParserMemory::kLargestPooled + 1}),
    [](const ::testing::TestParamInfo<BlockKind>& info) { return std::string(info.param.name); });

// Sizes at and around every edge: empty, one granule, the steps of the size classes, the
// largest pooled block and the smallest unpooled one.
const std::size_t kSizes[] = {0,    1,    15,   16,   17,   100,  1023, 1024,
                              1025, 1280, 1281, 4095, 4096, 4097, 20000};

struct Filled {
  unsigned char* bytes;
  std::size_t size;
  unsigned char fill;
};

void ExpectIntact(const std::vector<Filled>& blocks) {
  for (const Filled& block : blocks) {
    for (std::size_t i = 0; i < block.size; ++i) {
      ASSERT_EQ(block.bytes[i], block.fill) << "a block of " << block.size << " bytes";
    }
  }
}

TEST(ParserMemory, BlocksAreAlignedAndKeepTheirBytesThroughFreesAndReuse) {
  KOLVParserMemory memory(kUnlimited, kUnlimited);
  std::vector<Filled> live;
  unsigned char fill = 0;
  const auto take = [&](std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(memory.allocate(size));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t), 0u) << size;
    std::memset(bytes, ++fill, size);
    live.push_back({bytes, size, fill});
  };
  for (int round = 0; round < 40; ++round) {
    for (std::size_t size : kSizes) {
      take(size);
    }
  }
  ExpectIntact(live);
  // Every other block freed, and as many made again: they take the freed places.
  std::vector<Filled> kept;
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (i % 2 == 0) {
      memory.deallocate(live[i].bytes);
    } else {
      kept.push_back(live[i]);
    }
  }
  live = kept;
  for (int round = 0; round < 20; ++round) {
    for (std::size_t size : kSizes) {
      take(size);
    }
  }
  ExpectIntact(live);
}

TEST(ParserMemory, AFreedSmallBlockIsUsedAgainForOneOfItsSize) {
  KOLVParserMemory memory(kUnlimited, kUnlimited);
  void* first = memory.allocate(100);
  memory.deallocate(first);
  EXPECT_EQ(memory.allocate(97), first);
  // A block of another size class takes another place.
  void* second = memory.allocate(300);
  memory.deallocate(second);
  EXPECT_NE(memory.allocate(100), second);
}

TEST(ParserMemory, SmallBlocksBeyondThePoolComeFromOperatorNew) {
  KOLVParserMemory memory(kUnlimited, kUnlimited);
  constexpr std::size_t kSize = 1000;
  const std::size_t pooled = KOLVParserMemory::kPoolBytes / kSize;
  std::vector<Filled> live;
  for (std::size_t i = 0; i < pooled; ++i) {
    live.push_back({static_cast<unsigned char*>(memory.allocate(kSize)), kSize, 0});
  }
  kolv_test::AllocationCounter& counter = kolv_test::allocationCounter;
  counter = {};
  counter.counting = true;
  for (std::size_t i = 0; i < pooled / 10; ++i) {
    live.push_back({static_cast<unsigned char*>(memory.allocate(kSize)), kSize, 0});
  }
  counter.counting = false;
  // The pool stopped growing at its bound: each further block is an allocation of its own.
  EXPECT_GE(counter.count, static_cast<long>(pooled / 10) - 1);
  for (std::size_t i = 0; i < live.size(); ++i) {
    live[i].fill = static_cast<unsigned char>(i);
    std::memset(live[i].bytes, live[i].fill, kSize);
  }
  ExpectIntact(live);
}

TEST(ParserMemory, WhatIsStillHeldIsFreedWithTheMemory) {
  kolv_test::AllocationCounter& counter = kolv_test::allocationCounter;
  counter = {};
  counter.counting = true;
  long made = 0;
  {
    KOLVParserMemory memory(kUnlimited, kUnlimited);
    for (int round = 0; round < 20; ++round) {
      for (std::size_t size : kSizes) {
        memory.allocate(size);
      }
    }
    made = counter.count;
  }
  counter.counting = false;
  ASSERT_GT(made, 0);
  EXPECT_EQ(counter.frees, counter.count);
}

TEST(ParserMemory, AFailedAllocationOfTheHeapIsOutOfMemory) {
  for (std::size_t size : {std::size_t{100}, KOLVParserMemory::kLargestPooled + 1}) {
    KOLVParserMemory memory(kUnlimited, kUnlimited);
    kolv_test::AllocationCounter& counter = kolv_test::allocationCounter;
    counter = {};
    counter.failAt = 0;
    counter.counting = true;
    EXPECT_THROW(memory.allocate(size), OutOfMemory) << size;
    counter.counting = false;
    EXPECT_TRUE(counter.failed) << size;
  }
}

#ifdef KOLV_TEST_ADDRESS_SANITIZER
TEST(ParserMemory, WhatNoBlockMayTouchIsPoisoned) {
  KOLVParserMemory memory(kUnlimited, kUnlimited);
  auto* first = static_cast<unsigned char*>(memory.allocate(20));
  auto* second = static_cast<unsigned char*>(memory.allocate(20));
  for (int i = 0; i < 20; ++i) {
    EXPECT_FALSE(__asan_address_is_poisoned(first + i)) << i;
  }
  // Past the block, up to and over the next block's header.
  for (unsigned char* past = first + 20; past < second; ++past) {
    EXPECT_TRUE(__asan_address_is_poisoned(past)) << past - first;
  }
  memory.deallocate(first);
  for (int i = 0; i < 20; ++i) {
    EXPECT_TRUE(__asan_address_is_poisoned(first + i)) << i;
  }
  // The rest of the chunk, not handed out yet.
  EXPECT_TRUE(__asan_address_is_poisoned(second + 64));
}
#endif

}  // namespace
