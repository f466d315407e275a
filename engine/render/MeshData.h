#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Bounds.h"

namespace ah {

// A range of the index list drawn with one material.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// Triangle mesh on the CPU. The world is left-handed (Y up, +X right, +Z forward) and a
// front face is one whose corners run counter-clockwise as the viewer sees them, which is
// GL's default front face. In a left-handed frame that means the arithmetic cross product
// cross(b - a, c - a) of a front triangle points into the mesh: the outward face normal is
// cross(c - a, b - a). Texture coordinates have v = 0 at the bottom of the picture.
struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;  // empty, or one per vertex
  std::vector<uint32_t> indices;
  std::vector<SubMesh> submeshes;  // empty means one covering every index
  Bounds bounds;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  void recalculateBounds();
  // Smooth normals from the triangles (area weighted), following the front-face rule above.
  void recalculateNormals();
  // Appends `other` as a new submesh (or into the last one when `newSubMesh` is false).
  void append(const MeshData& other, bool newSubMesh = false);
  // A description of the first inconsistency (array sizes, index range), or empty when sound.
  std::string validate() const;
};

}  // namespace ah
