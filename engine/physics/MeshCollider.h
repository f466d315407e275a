#pragma once

#include <vector>

#include "engine/physics/Collider.h"

namespace ah {

// One box of a level-geometry mesh, in the object's local space.
struct MeshBox {
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  Quat rotation{1, 0, 0, 0};
  static void reflect(RecordBuilder<MeshBox>& r);
};

// Level geometry as triangles (given in code or content) plus boxes merged into the same mesh.
// Static meshes are exact; `convex` wraps the points in a hull, as moving bodies need.
class MeshCollider : public Collider {
  AH_COMPONENT(MeshCollider, Collider)

 public:
  // Three indices per triangle into `vertices`.
  void setTriangles(std::vector<Vec3> vertices, std::vector<int> indices);
  void addBox(const Vec3& center, const Vec3& size, const Quat& rotation = Quat(1, 0, 0, 0));
  void clear();
  bool convex() const { return convex_; }
  void setConvex(bool on);
  // The triangles of the mesh and the boxes, in local space (before scale).
  int triangleCount() const;
  // Every triangle (three corners each) in local space, boxes included.
  void localTriangles(std::vector<Vec3>& out) const { collectTriangles(out); }

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;

 private:
  void collectTriangles(std::vector<Vec3>& out) const;

  std::vector<Vec3> vertices_;
  std::vector<int> indices_;
  std::vector<MeshBox> boxes_;
  bool convex_ = false;
};

}  // namespace ah
