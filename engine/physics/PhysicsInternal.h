#pragma once

// Helpers shared by the physics system's own files; nothing outside engine/physics includes this.

#include <btBulletDynamicsCommon.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"

namespace ah::physics_detail {

// Solid contacts count from this separation; triggers need a real overlap.
inline constexpr float kContactOffset = 0.01f;
// "Infinite" rays stop here: Bullet's casts lose precision on astronomically long segments.
inline constexpr float kMaxQueryDistance = 1e4f;

inline PhysObject* physOf(const btCollisionObject* o) {
  return static_cast<PhysObject*>(o->getUserPointer());
}

inline Collider* resolve(const PhysObject& o, int index) {
  if (o.kind == PhysObject::Single) return o.collider;
  if (o.children.empty()) return nullptr;
  // Concave children report triangle indices; they fall back to the first child.
  if (index < 0 || index >= static_cast<int>(o.children.size())) return o.children.front();
  return o.children[static_cast<size_t>(index)];
}

}  // namespace ah::physics_detail
