#include "engine/physics/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

namespace ah {

AH_REFLECT(SphereCollider) {
  t.property<float>("radius", &SphereCollider::radius, &SphereCollider::setRadius);
}

void SphereCollider::setRadius(float r) {
  radius_ = std::abs(r);
  shapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(const Vec3& scale) {
  // A sphere stays round: the largest axis of the scale wins.
  const Vec3 s = glm::abs(scale);
  const float r = std::max(radius_ * std::max({s.x, s.y, s.z}), 1e-4f);
  return std::make_unique<btSphereShape>(r);
}

}  // namespace ah
