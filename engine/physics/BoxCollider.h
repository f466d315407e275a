/*
 * A box collider that starts as a unit cube and keeps its size private, behind size() and
 * setSize().
 */
#pragma once

#include "engine/physics/Collider.h"

namespace ah {

class BoxCollider : public Collider {
  AH_COMPONENT(BoxCollider, Collider)

 public:
  Vec3 size() const { return size_; }
  void setSize(Vec3 s);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace ah
