#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Bounds.h"
#include "engine/render/MeshData.h"

namespace ah {

// A mesh in GPU buffers: one interleaved vertex buffer (position, normal, uv, colour as four
// bytes; white when the mesh has none) and 32-bit indices. Attribute slots 0..3 match the
// names every shader uses: aPosition, aNormal, aUv, aColor.
class GlMesh {
 public:
  // Logs and returns nothing for an inconsistent mesh.
  static std::unique_ptr<GlMesh> create(const MeshData& data);
  ~GlMesh();
  GlMesh(const GlMesh&) = delete;
  GlMesh& operator=(const GlMesh&) = delete;

  // Replaces the contents (shattered pieces, rebuilt text quads); false if `data` is unsound.
  bool upload(const MeshData& data);
  void bind() const;
  // Issues the draw for one submesh, or all of them when `submesh` < 0. Expects bind().
  void drawSubMesh(int submesh) const;
  // The same, `instances` times (per-instance attributes set up by the caller).
  void drawSubMeshInstanced(int submesh, int instances) const;

  const Bounds& bounds() const { return bounds_; }
  const std::vector<SubMesh>& submeshes() const { return submeshes_; }
  size_t indexCount() const { return indexCount_; }
  unsigned vao() const { return vao_; }
  // Counts uploads, so what was drawn from the old contents can tell it is out of date.
  uint64_t version() const { return version_; }

 private:
  GlMesh() = default;

  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  size_t indexCount_ = 0;
  uint64_t version_ = 0;
  std::vector<SubMesh> submeshes_;
  Bounds bounds_;
};

}  // namespace ah
