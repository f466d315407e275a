/*
 * Derives bounds and smooth normals from a triangle mesh's positions and indices, joins one mesh
 * onto another, and checks the result. The position count decides how long the other per-vertex
 * arrays must be, and joining pads them to that length. The final check changes nothing and
 * reports the first mismatch as text.
 */
#include "engine/render/MeshData.h"

#include <fmt/format.h>

#include <glm/geometric.hpp>

namespace ah {

void MeshData::recalculateBounds() {
  bounds = Bounds{};
  for (const auto& p : positions) bounds.encapsulate(p);
}

void MeshData::recalculateNormals() {
  normals.assign(positions.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // The length of this cross product is twice the triangle's area, so larger triangles weigh
    // more. With a = (0,0,0), b = (1,0,0), c = (0,1,0) it gives (0,0,-1).
    const glm::vec3 n = glm::cross(positions[c] - positions[a], positions[b] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    const float len = glm::length(n);
    // A vertex in no triangle, or one whose face normals cancel out, has no usable length to
    // divide by, so it points up.
    n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
  }
}

void MeshData::append(const MeshData& other, bool newSubMesh) {
  const auto base = static_cast<uint32_t>(positions.size());
  const auto firstIndex = static_cast<uint32_t>(indices.size());
  // The implied submesh over everything is written out before another range joins it: 36 indices
  // plus 6 as a new submesh give {0,36} and {36,6}.
  if (submeshes.empty() && !indices.empty()) submeshes.push_back({0, firstIndex});
  // Must be read before the positions grow. Joining 3 coloured vertices to 4 plain ones first pads
  // 4 whites, so the new colours land on vertices 4 to 6.
  const bool hadColors = !colors.empty() || positions.empty();
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  normals.resize(positions.size(), glm::vec3(0, 1, 0));
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  uvs.resize(positions.size(), glm::vec2(0.0f));
  if (!other.colors.empty() || !colors.empty()) {
    if (!hadColors) colors.resize(base, glm::vec4(1.0f));
    colors.insert(colors.end(), other.colors.begin(), other.colors.end());
    colors.resize(positions.size(), glm::vec4(1.0f));
  }
  for (uint32_t i : other.indices) indices.push_back(base + i);
  const auto added = static_cast<uint32_t>(other.indices.size());
  if (newSubMesh || submeshes.empty()) {
    submeshes.push_back({firstIndex, added});
  } else {
    // Extending the count relies on the last submesh ending where the new indices start.
    submeshes.back().indexCount += added;
  }
  bounds.encapsulate(other.bounds.empty() ? Bounds{} : other.bounds);
  if (other.bounds.empty()) {
    for (const auto& p : other.positions) bounds.encapsulate(p);
  }
}

std::string MeshData::validate() const {
  const size_t n = positions.size();
  if (normals.size() != n) return fmt::format("{} normals for {} positions", normals.size(), n);
  if (uvs.size() != n) return fmt::format("{} uvs for {} positions", uvs.size(), n);
  if (!colors.empty() && colors.size() != n) return fmt::format("{} colours for {} positions", colors.size(), n);
  if (indices.size() % 3 != 0) return fmt::format("{} indices is not a whole number of triangles", indices.size());
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= n) return fmt::format("index {} is {} but there are {} vertices", i, indices[i], n);
  }
  for (size_t s = 0; s < submeshes.size(); ++s) {
    const auto& sm = submeshes[s];
    // Widened before adding, so that two large 32-bit values do not wrap round and pass the check.
    if (static_cast<size_t>(sm.firstIndex) + sm.indexCount > indices.size()) {
      return fmt::format("submesh {} runs past the {} indices", s, indices.size());
    }
  }
  return {};
}

}  // namespace ah
