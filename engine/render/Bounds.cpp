#include "engine/render/Bounds.h"

#include <glm/common.hpp>

namespace ah {

void Bounds::encapsulate(const glm::vec3& p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void Bounds::encapsulate(const Bounds& b) {
  if (b.empty()) return;
  encapsulate(b.min);
  encapsulate(b.max);
}

bool Bounds::contains(const glm::vec3& p) const {
  return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
}

Bounds Bounds::transformed(const glm::mat4& m) const {
  if (empty()) return *this;
  // Arvo's method: the new extents are the absolute linear part applied to the old ones.
  const glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
  const glm::vec3 e = extents();
  glm::vec3 ne;
  for (int i = 0; i < 3; ++i) {
    ne[i] = glm::abs(m[0][i]) * e.x + glm::abs(m[1][i]) * e.y + glm::abs(m[2][i]) * e.z;
  }
  return fromCenterExtents(c, ne);
}

}  // namespace ah
