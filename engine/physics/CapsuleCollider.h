#pragma once

#include "engine/physics/Collider.h"

namespace ah {

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); height includes both caps.
class CapsuleCollider : public Collider {
  AH_COMPONENT(CapsuleCollider, Collider)

 public:
  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  int direction() const { return direction_; }
  void setDirection(int axis);

  // Shared with the character mover.
  static std::unique_ptr<btCollisionShape> makeCapsule(float radius, float height, int axis,
                                                       const Vec3& scale);

 protected:
  std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace ah
