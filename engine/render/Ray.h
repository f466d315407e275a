#pragma once

#include "engine/core/Math.h"

namespace ah {

// A half-line; the direction is normalised by whoever makes one.
struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
  Vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace ah
