#pragma once

#include <span>

#include "engine/navigation/NavMesh.h"
#include "fuzz/FuzzSupport.h"

namespace ah::fuzz {

// Loads a mesh and, when it loads, runs each kind of query across its area: a tile that
// loads must also answer.
inline void loadAndQuery(std::span<const unsigned char> bytes) {
  auto mesh = NavMesh::load(bytes, "fuzz.nav");
  if (!mesh) return;
  for (float x = -40.0f; x <= 40.0f; x += 8.0f) {
    for (float y : {-2.0f, 0.0f, 3.5f}) {
      const glm::vec3 a(x, y, -x * 0.5f), b(-x, y, x);
      mesh->nearestPoint(a);
      mesh->isOnMesh(a);
      mesh->findPath(a, b);
      mesh->raycast(a, b);
    }
  }
  mesh->setBlocked({{-50.0f, -10.0f, -50.0f}, {50.0f, 10.0f, 50.0f}}, true);
  mesh->findPath({0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f});
}

}  // namespace ah::fuzz
