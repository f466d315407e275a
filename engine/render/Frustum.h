#pragma once

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Bounds.h"

namespace ah {

// The six planes of a view-projection (GL clip space, depth -1..1), normals pointing in.
class Frustum {
 public:
  explicit Frustum(const glm::mat4& viewProjection);
  // False only when the box lies wholly outside one plane (so some boxes near corners pass).
  bool intersects(const Bounds& b) const;
  bool intersectsSphere(const glm::vec3& center, float radius) const;

 private:
  std::array<glm::vec4, 6> planes_;
};

}  // namespace ah
