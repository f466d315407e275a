#pragma once

#include "engine/core/Math.h"

namespace ah {

// An axis-aligned box in the render model. Empty until something is added.
struct BoundingBox {
  Vec3 min{1e30f};
  Vec3 max{-1e30f};

  static BoundingBox fromCenterExtents(const Vec3& center, const Vec3& extents) {
    return {center - extents, center + extents};
  }
  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  Vec3 size() const { return max - min; }
  void add(const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
  bool contains(const Vec3& p) const {
    return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max));
  }
  // The axis-aligned box around this box carried by `m`.
  BoundingBox transformed(const Mat4& m) const;
};

}  // namespace ah
