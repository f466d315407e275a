/*
 * Grows one indexed triangle list from single triangles, boxes and other meshes. Each addition
 * takes the current vertex count as its base and offsets its new indices by it, so stored indices
 * stay valid; equal vertices are not merged.
 */
#include "engine/navigation/TriangleMesh.h"

#include <array>

namespace ah {

void TriangleMesh::addTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void TriangleMesh::addBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& rotation) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // Corner i has sign +1 on x, y, z where bit 0, 1, 2 of i is set.
  for (int i = 0; i < 8; ++i) {
    // Half sizes should not be negative: an odd number of negative ones mirrors the box and turns
    // its faces inwards.
    const glm::vec3 sign((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f);
    vertices.push_back(center + rotation * (sign * halfExtents));
  }
  // Turns corner signs back into the number used above: (1, -1, 1) gives 1 + 4 = 5.
  auto corner = [](const glm::ivec3& s) {
    return static_cast<std::uint32_t>((s.x > 0 ? 1 : 0) | (s.y > 0 ? 2 : 0) | (s.z > 0 ? 4 : 0));
  };
  // Each face as (normal, u, v) with u x v = normal, so n-u-v, n+u-v, n+u+v winds outwards.
  const glm::ivec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  const std::array<std::array<glm::ivec3, 3>, 6> faces{{
      {x, y, z}, {-x, z, y}, {y, z, x}, {-y, x, z}, {z, x, y}, {-z, y, x}}};
  for (const auto& [n, u, v] : faces) {
    // For the face (x, y, z) the corners are 1, 3, 7 and 5, giving triangles 1-3-7 and 1-7-5, both
    // facing +x.
    const std::uint32_t c0 = base + corner(n - u - v), c1 = base + corner(n + u - v);
    const std::uint32_t c2 = base + corner(n + u + v), c3 = base + corner(n - u + v);
    indices.insert(indices.end(), {c0, c1, c2, c0, c2, c3});
  }
}

void TriangleMesh::addBoxBetween(const glm::vec3& cornerA, const glm::vec3& cornerB) {
  addBox((cornerA + cornerB) * 0.5f, glm::abs(cornerB - cornerA) * 0.5f);
}

void TriangleMesh::append(const TriangleMesh& other) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  indices.reserve(indices.size() + other.indices.size());
  for (std::uint32_t i : other.indices) indices.push_back(base + i);
}

}  // namespace ah
