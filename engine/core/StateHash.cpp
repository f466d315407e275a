/*
 * Condenses a world into three 64-bit fingerprints that can be compared between runs. A walk
 * starts at the roots and recurses through the children, mixing each child's key from its parent's
 * key, its own name and its index among its siblings. That key seeds the hashes of the object's
 * pose and flags, which are added up with wrapping sums, so the order in which roots or store
 * entries are visited has no effect.
 */
#include "engine/core/StateHash.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ah {

namespace {

// Our own mixers rather than std::hash, so recordings compare across builds and libraries.
uint64_t mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

uint64_t hashText(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Works on the exact bit pattern, so 0.0 and -0.0 hash differently.
uint64_t bits(float f) { return std::bit_cast<uint32_t>(f); }

uint64_t mixFloats(uint64_t h, float a, float b, float c) {
  return mix(h, bits(a) | (bits(b) << 32)) ^ mix(h + 1, bits(c));
}

struct Walk {
  WorldStateHash sum;

  void visit(const Transform& t, uint64_t key) {
    const GameObject& go = t.gameObject();
    const Vec3 p = t.localPosition();
    const Quat q = t.localRotation();
    const Vec3 s = t.localScale();
    uint64_t h = mixFloats(key, p.x, p.y, p.z);
    h = mix(h, bits(q.x) | (bits(q.y) << 32));
    h = mix(h, bits(q.z) | (bits(q.w) << 32));
    h = mixFloats(h, s.x, s.y, s.z);
    sum.transforms += h;

    uint64_t f = mix(key, go.activeSelf() ? 1 : 2);
    const auto& components = go.components();
    for (size_t i = 0; i < components.size(); ++i) {
      const Component& c = *components[i];
      // Chained rather than summed, so the order of an object's components counts.
      f = mix(f, hashText(c.typeName()) + (c.isEnabled() ? 1 : 0));
    }
    sum.flags += f;

    const auto& children = t.children();
    for (size_t i = 0; i < children.size(); ++i)
      visit(*children[i], mix(mix(key, hashText(children[i]->gameObject().name())), i));
  }
};

}  // namespace

uint64_t hashStore(const PreferenceStore& store) {
  uint64_t sum = 0;
  store.forEach([&](std::string_view key, const PreferenceStore::Value& value) {
    // The index of the held alternative goes in too, so an int 0 and a float 0 under the same key,
    // whose bits are equal, still differ.
    uint64_t h = mix(hashText(key), value.index());
    if (const auto* i = std::get_if<int32_t>(&value)) h = mix(h, static_cast<uint32_t>(*i));
    if (const auto* f = std::get_if<float>(&value)) h = mix(h, bits(*f));
    if (const auto* s = std::get_if<std::string>(&value)) h = mix(h, hashText(*s));
    sum += h;
  });
  return sum;
}

WorldStateHash hashWorldState(const World& world, const PreferenceStore& store) {
  Walk walk;
  // Roots get no index in their key, because their order must not count.
  for (const Transform* root : world.roots()) walk.visit(*root, mix(0x726f6f74, hashText(root->gameObject().name())));
  walk.sum.store = hashStore(store);
  return walk.sum;
}

}  // namespace ah
