#include "engine/core/ComponentPool.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace ah {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // let the sanitizer see every allocation
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxPooled = 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeNode {
  FreeNode* next;
};

struct SizeClass {
  FreeNode* free = nullptr;
  char* cursor = nullptr;
  char* end = nullptr;
};

struct Pools {
  SizeClass classes[kMaxPooled / kGranule + 1];
};

Pools& pools() {
  // Never destroyed: components may outlive static destruction order.
  static Pools* p = new Pools();
  return *p;
}

}  // namespace

void* allocateComponent(std::size_t size) {
  if (!kPooled || size > kMaxPooled) return ::operator new(size);
  const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
  SizeClass& c = pools().classes[rounded / kGranule];
  if (c.free) {
    FreeNode* n = c.free;
    c.free = n->next;
    return n;
  }
  // Compared as a distance: a class's first call has no chunk, and null + n is undefined.
  if (static_cast<std::size_t>(c.end - c.cursor) < rounded) {
    // Cache-line aligned chunks: a 64-byte component then touches exactly one line.
    c.cursor = static_cast<char*>(::operator new(kChunkBytes, std::align_val_t{64}));
    c.end = c.cursor + kChunkBytes;
  }
  void* p = c.cursor;
  c.cursor += rounded;
  return p;
}

void freeComponent(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (!kPooled || size > kMaxPooled) return ::operator delete(p);
  const std::size_t rounded = (size + kGranule - 1) / kGranule * kGranule;
  SizeClass& c = pools().classes[rounded / kGranule];
  auto* n = static_cast<FreeNode*>(p);
  n->next = c.free;
  c.free = n;
}

}  // namespace ah
