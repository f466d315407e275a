#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace ah {

// An axis-aligned box. A default box is empty (min above max) and grows by encapsulate().
struct Bounds {
  glm::vec3 min{1e30f};
  glm::vec3 max{-1e30f};

  static Bounds fromCenterExtents(const glm::vec3& center, const glm::vec3& extents) {
    return {center - extents, center + extents};
  }
  bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 extents() const { return (max - min) * 0.5f; }
  glm::vec3 size() const { return max - min; }
  void encapsulate(const glm::vec3& p);
  void encapsulate(const Bounds& b);
  bool contains(const glm::vec3& p) const;
  // The box around this box carried by `m` (still axis-aligned, so it may grow).
  Bounds transformed(const glm::mat4& m) const;
};

}  // namespace ah
