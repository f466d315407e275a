#pragma once

#include <cstdint>

namespace ah {

class World;
class PreferenceStore;

// A fingerprint of what a replay must reproduce, in three parts so a mismatch can say which
// one drifted. Each part is a sum over objects (or keys), so it does not depend on the order
// the world keeps its roots or the store its keys in; an object is told apart by its path and
// its index among its siblings, which the engine keeps in order.
struct WorldStateHash {
  uint64_t transforms = 0;  // every object's local position, rotation and scale
  uint64_t store = 0;       // the preference store's keys and values
  uint64_t flags = 0;       // objects' active flags and components' enabled flags

  friend bool operator==(const WorldStateHash&, const WorldStateHash&) = default;
};

WorldStateHash hashWorldState(const World& world, const PreferenceStore& store);
uint64_t hashStore(const PreferenceStore& store);

}  // namespace ah
