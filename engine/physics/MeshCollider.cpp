/*
 * Turns triangles and boxes into one Bullet shape for level geometry. Each edit stores its data
 * and calls shapeChanged; buildShape gathers both sources into one flat list of corners through
 * collectTriangles, applies the scale and makes either a convex hull or an exact triangle mesh.
 * The stored data stays unscaled, so a new scale needs only a new build.
 */
#include "engine/physics/MeshCollider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace ah {

namespace {
// The shape does not own its triangles in Bullet; this one does.
class OwnedMeshShape : public btBvhTriangleMeshShape {
 public:
  // The base reads the raw pointer before the move empties `mesh`, because bases are initialised
  // before members.
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> mesh)
      : btBvhTriangleMeshShape(mesh.get(), true), mesh_(std::move(mesh)) {}

 private:
  std::unique_ptr<btTriangleMesh> mesh_;
};
}  // namespace

void MeshBox::reflect(RecordBuilder<MeshBox>& r) {
  r.field(AH_FIELD(center));
  r.field(AH_FIELD(size));
  r.field(AH_FIELD(rotation));
}

AH_REFLECT(MeshCollider) {
  t.field("vertices", &MeshCollider::vertices_);
  t.field("indices", &MeshCollider::indices_);
  t.field("boxes", &MeshCollider::boxes_);
  t.property<bool>("convex", &MeshCollider::convex, &MeshCollider::setConvex);
}

// Indices are not checked here; collectTriangles skips the bad ones on each pass.
void MeshCollider::setTriangles(std::vector<Vec3> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  shapeChanged();
}

void MeshCollider::addBox(const Vec3& center, const Vec3& size, const Quat& rotation) {
  boxes_.push_back(MeshBox{center, size, rotation});
  shapeChanged();
}

void MeshCollider::clear() {
  vertices_.clear();
  indices_.clear();
  boxes_.clear();
  shapeChanged();
}

void MeshCollider::setConvex(bool on) {
  convex_ = on;
  shapeChanged();
}

// Counts what collectTriangles accepts, so bad triangles are left out and each box adds 12.
int MeshCollider::triangleCount() const {
  std::vector<Vec3> tris;
  collectTriangles(tris);
  return static_cast<int>(tris.size() / 3);
}

void MeshCollider::collectTriangles(std::vector<Vec3>& out) const {
  const int n = static_cast<int>(vertices_.size());
  // Leftover indices are ignored: with 7, the loop runs at 0 and 3 and the last one is dropped.
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    const int a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    out.push_back(vertices_[a]);
    out.push_back(vertices_[b]);
    out.push_back(vertices_[c]);
  }
  // Corner k has bit 0 = +x, bit 1 = +y, bit 2 = +z.
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const MeshBox& box : boxes_) {
    Vec3 corners[8];
    for (int k = 0; k < 8; ++k) {
      // For size (2, 4, 6), corner 5 (binary 101) is (1, -2, 3) before rotation.
      const Vec3 local((k & 1 ? 0.5f : -0.5f) * box.size.x, (k & 2 ? 0.5f : -0.5f) * box.size.y,
                       (k & 4 ? 0.5f : -0.5f) * box.size.z);
      corners[k] = box.center + box.rotation * local;
    }
    for (const auto& f : kFaces) {
      // Splits the face along one diagonal, keeping its winding: {0, 2, 6, 4} gives 0-2-6 and
      // 0-6-4.
      out.insert(out.end(), {corners[f[0]], corners[f[1]], corners[f[2]]});
      out.insert(out.end(), {corners[f[0]], corners[f[2]], corners[f[3]]});
    }
  }
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(const Vec3& scale) {
  std::vector<Vec3> tris;
  collectTriangles(tris);
  if (tris.empty()) {
    Log::warningf("mesh collider on \"{}\" has no triangles", gameObject().name());
    return std::make_unique<btEmptyShape>();
  }
  if (convex_) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& v : tris)
      hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
    // The points were added with `false`, which puts off the bounds, so they are computed once
    // here.
    hull->recalcLocalAabb();
    return hull;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  for (size_t i = 0; i < tris.size(); i += 3) {
    auto p = [&](size_t k) {
      return btVector3(tris[k].x * scale.x, tris[k].y * scale.y, tris[k].z * scale.z);
    };
    mesh->addTriangle(p(i), p(i + 1), p(i + 2), true);
  }
  return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

}  // namespace ah
