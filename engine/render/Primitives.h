#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/MeshData.h"

namespace ah {

// The built-in shapes, centred on the origin, sized as mainstream engines size theirs so
// content written against those sizes looks right. Round shapes and capsules stand along Y.
class Primitives {
 public:
  static MeshData box(const glm::vec3& size = glm::vec3(1.0f));
  static MeshData sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // `height` is the whole length, caps included (at least 2 * radius).
  static MeshData capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 16);
  static MeshData cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
  // Flat in XZ facing +Y, split into `subdivisions` x `subdivisions` cells.
  static MeshData plane(const glm::vec2& size = glm::vec2(10.0f), int subdivisions = 10);
  // Flat in XY facing -Z, so a camera looking along +Z sees its front.
  static MeshData quad(const glm::vec2& size = glm::vec2(1.0f));
};

}  // namespace ah
