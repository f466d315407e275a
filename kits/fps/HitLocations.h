#pragma once

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

class Collider;

// A character's movement capsule stands for its body only when it has no hit locations: with
// them, a blow goes through it to the parts, whose tags and multipliers are the ones that count.
bool passesToParts(const Collider& collider);

// The nearest hit along the ray that is not such a capsule; false when there is none.
bool firstSolidHit(Vec3 origin, Vec3 direction, float range, int layerMask, RaycastHit& hit);

}  // namespace ah
