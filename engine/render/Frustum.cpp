/*
 * Extracts six planes from a view-projection matrix and tests boxes and spheres against them,
 * rejecting a shape once one plane has it wholly outside.
 */
#include "engine/render/Frustum.h"

#include <glm/geometric.hpp>

namespace ah {

Frustum::Frustum(const glm::mat4& m) {
  auto row = [&](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // Clip space keeps -w <= x <= w, so r3 + r0 and r3 - r0 are non-negative inside; likewise for y
  // and z.
  planes_ = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (auto& p : planes_) {
    // Unit normals make the dot product a real distance, comparable with a sphere's radius.
    const float len = glm::length(glm::vec3(p));
    if (len > 0.0f) p /= len;
  }
}

bool Frustum::intersects(const Bounds& b) const {
  if (b.empty()) return false;
  for (const auto& p : planes_) {
    // The corner furthest along the plane's normal.
    const glm::vec3 far(p.x >= 0 ? b.max.x : b.min.x, p.y >= 0 ? b.max.y : b.min.y, p.z >= 0 ? b.max.z : b.min.z);
    if (glm::dot(glm::vec3(p), far) + p.w < 0.0f) return false;
  }
  return true;
}

bool Frustum::intersectsSphere(const glm::vec3& center, float radius) const {
  for (const auto& p : planes_) {
    if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
  }
  return true;
}

}  // namespace ah
