#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace ah {

namespace {
uint32_t nextColliderId() {
  static uint32_t counter = 0;
  return ++counter;
}
}  // namespace

Collider::Collider() : id_(nextColliderId()) {}

Collider::~Collider() {
  // onDisable normally unregistered it; a world torn down without callbacks still must not
  // leave Bullet pointing at this shape.
  if (system_) system_->removeCollider(*this, false);
}

AH_REFLECT(Collider) {
  t.property<bool>("isTrigger", &Collider::isTrigger, &Collider::setTrigger);
  t.property<Vec3>("center", &Collider::center, &Collider::setCenter);
}

void Collider::setTrigger(bool on) {
  if (on == isTrigger_) return;
  if (system_) {
    // A trigger lives in its own Bullet object: re-register so it moves there (or back).
    PhysicsSystem& s = *system_;
    s.removeCollider(*this, true);
    isTrigger_ = on;
    s.addCollider(*this);
  } else {
    isTrigger_ = on;
  }
}

void Collider::setCenter(Vec3 c) {
  center_ = c;
  if (system_) system_->colliderMoved(*this);
}

void Collider::shapeChanged() {
  if (system_) system_->rebuildShape(*this);
}

btCollisionObject* Collider::bulletObject() const {
  return object_ && child_ < 0 ? object_->object.get() : nullptr;
}

RigidBody* Collider::attachedRigidbody() const {
  return system_ ? system_->bodyOf(*this) : nullptr;
}

void Collider::onEnable() {
  world().system<PhysicsSystem>().addCollider(*this);
}

void Collider::onDisable() {
  if (system_) system_->removeCollider(*this, true);
}

}  // namespace ah
