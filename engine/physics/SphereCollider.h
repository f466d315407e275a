/*
 * Sphere collider whose radius, scaled by the object, becomes a Bullet sphere shape; setRadius()
 * announces each change.
 */
#pragma once

#include "engine/physics/Collider.h"

namespace ah {

class SphereCollider : public Collider {
  AH_COMPONENT(SphereCollider, Collider)

 public:
  float radius() const { return radius_; }
  void setRadius(float r);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;

 private:
  float radius_ = 0.5f;
};

}  // namespace ah
