#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace ah {

// A triangle soup in world space, Y up. A triangle's front (its normal, by the right-hand rule
// over a, b, c) faces outwards; the navigation builder reads walkable floors from it. Scene
// geometry arrives mostly as boxes, hence the box helper.
struct TriangleMesh {
  std::vector<glm::vec3> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle

  size_t triangleCount() const { return indices.size() / 3; }
  bool empty() const { return indices.empty(); }

  void addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  // A box with these half sizes, turned by `rotation` about its centre: 8 vertices, 12 triangles.
  void addBox(const glm::vec3& center, const glm::vec3& halfExtents,
              const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // An axis-aligned box between two corners (in any order).
  void addBoxBetween(const glm::vec3& cornerA, const glm::vec3& cornerB);
  void append(const TriangleMesh& other);
};

}  // namespace ah
