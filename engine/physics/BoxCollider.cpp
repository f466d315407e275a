#include "engine/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

namespace ah {

AH_REFLECT(BoxCollider) {
  t.property<Vec3>("size", &BoxCollider::size, &BoxCollider::setSize);
}

void BoxCollider::setSize(Vec3 s) {
  size_ = glm::abs(s);
  shapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(const Vec3& scale) {
  const Vec3 half = glm::max(size_ * glm::abs(scale) * 0.5f, Vec3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
  // Bullet keeps the margin inside box extents; a thin box must not get a fat margin.
  shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
  return shape;
}

}  // namespace ah
