#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>

#include "engine/core/ComponentPool.h"

namespace ah {
namespace {

// This binary is built under the undefined-behaviour sanitizer: the first allocation of every
// size class starts from an empty class, where pointer arithmetic on a missing chunk is an error.
TEST(ComponentPool, EverySizeClassHandsOutSeparateAlignedBlocksFromItsFirstCall) {
  std::map<void*, std::size_t> seen;
  for (std::size_t size = 1; size <= 1040; size += 7) {
    void* a = allocateComponent(size);
    void* b = allocateComponent(size);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 16, 0u) << size;
    EXPECT_TRUE(seen.emplace(a, size).second && seen.emplace(b, size).second) << "a block handed out twice, size " << size;
    std::memset(a, 0xab, size);
    std::memset(b, 0xcd, size);
    EXPECT_EQ(static_cast<unsigned char*>(a)[size - 1], 0xab) << "blocks of size " << size << " overlap";
  }
  for (auto [p, size] : seen) freeComponent(p, size);
}

}  // namespace
}  // namespace ah
