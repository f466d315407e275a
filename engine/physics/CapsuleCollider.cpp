/*
 * Turns a capsule's radius, height and axis, together with the world scale, into a Bullet shape.
 * Each setter stores its corrected value before calling shapeChanged, so the rebuild of a
 * registered collider reads the new one.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Log.h"

namespace ah {

AH_REFLECT(CapsuleCollider) {
  t.property<float>("radius", &CapsuleCollider::radius, &CapsuleCollider::setRadius);
  t.property<float>("height", &CapsuleCollider::height, &CapsuleCollider::setHeight);
  t.property<int>("direction", &CapsuleCollider::direction, &CapsuleCollider::setDirection);
}

void CapsuleCollider::setRadius(float r) {
  radius_ = std::abs(r);
  shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
  height_ = std::abs(h);
  shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Log::warningf("capsule direction {} is not 0, 1 or 2; using 1 (Y)", axis);
    axis = 1;
  }
  direction_ = axis;
  shapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeCapsule(float radius, float height, int axis,
                                                               const Vec3& scale) {
  // A mirroring (negative) scale must not produce negative lengths.
  const Vec3 s = glm::abs(scale);
  const float along = s[axis];
  // A capsule's cross-section stays round, so the larger cross-axis scale wins: radius 0.5, height
  // 2, axis 1 and scale (2, 3, 1) give r = 1 and h = 6 - 2 = 4.
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  // The floor keeps the radius positive at zero scale.
  const float r = std::max(radius * across, 1e-4f);
  // Bullet's height is the distance between the cap centres.
  const float h = std::max(height * along - 2 * r, 0.0f);
  switch (axis) {
    case 0: return std::make_unique<btCapsuleShapeX>(r, h);
    case 2: return std::make_unique<btCapsuleShapeZ>(r, h);
    default: return std::make_unique<btCapsuleShape>(r, h);
  }
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(const Vec3& scale) {
  return makeCapsule(radius_, height_, direction_, scale);
}

}  // namespace ah
