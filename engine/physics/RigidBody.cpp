/*
 * Keeps a body's settings on the component and turns its motion calls into Bullet calls. Setting
 * changes are stored first and then announced to the PhysicsSystem through system_, when there is
 * one. Velocities, forces and sleep go straight to the Bullet body that bullet() returns, and do
 * not reach it while the body is kinematic. Enabling registers the component with the world's
 * PhysicsSystem; disabling and destruction take it out again if system_ is set.
 */
#include "engine/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsSystem.h"

namespace ah {

// In ForceMode's declaration order, so a value's number is the index of its name: Acceleration is
// 1. A new mode needs its name at the same place.
std::array<const char*, 4> enumNames(ForceMode) {
  return {"Force", "Acceleration", "Impulse", "VelocityChange"};
}

RigidBody::~RigidBody() {
  if (system_) system_->removeBody(*this, false);
}

// Properties go through the setters, so a reflected write gets the same limits and reaches the
// physics system just like a call from code.
AH_REFLECT(RigidBody) {
  t.property<float>("mass", &RigidBody::mass, &RigidBody::setMass);
  t.property<bool>("useGravity", &RigidBody::useGravity, &RigidBody::setUseGravity);
  t.property<bool>("isKinematic", &RigidBody::isKinematic, &RigidBody::setKinematic);
  t.property<float>("drag", &RigidBody::drag, &RigidBody::setDrag);
  t.property<float>("angularDrag", &RigidBody::angularDrag, &RigidBody::setAngularDrag);
  t.property<bool>("freezeRotation", &RigidBody::freezeRotation, &RigidBody::setFreezeRotation);
  t.property<Vec3>("velocity", &RigidBody::velocity, &RigidBody::setVelocity);
  t.method("Sleep", &RigidBody::sleep);
  t.method("WakeUp", &RigidBody::wakeUp);
}

// Null while no physics object is attached, so callers test the result before use. The cast is
// unchecked: object_ must hold a btRigidBody.
btRigidBody* RigidBody::bullet() const {
  return object_ ? static_cast<btRigidBody*>(object_->object.get()) : nullptr;
}

void RigidBody::onEnable() {
  world().system<PhysicsSystem>().addBody(*this);
}

void RigidBody::onDisable() {
  if (system_) system_->removeBody(*this, true);
}

void RigidBody::setMass(float m) {
  // Bullet takes a mass of zero to mean a static body, so setMass(0) stores 0.0001 and the body
  // stays dynamic.
  mass_ = std::max(m, 1e-4f);
  if (system_) system_->bodySettingsChanged(*this);
}

void RigidBody::setUseGravity(bool on) {
  if (on == useGravity_) return;
  useGravity_ = on;
  if (system_) system_->bodySettingsChanged(*this);
}

void RigidBody::setKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  if (system_) system_->bodySettingsChanged(*this);
}

void RigidBody::setDrag(float d) {
  drag_ = std::max(d, 0.0f);
  if (system_) system_->bodySettingsChanged(*this);
}

void RigidBody::setAngularDrag(float d) {
  angularDrag_ = std::max(d, 0.0f);
  if (system_) system_->bodySettingsChanged(*this);
}

void RigidBody::setFreezeRotation(bool on) {
  if (on == freezeRotation_) return;
  freezeRotation_ = on;
  if (system_) system_->bodySettingsChanged(*this);
}

// A live body answers with Bullet's current value, which the simulation changes; velocity_ holds
// only what was last stored here.
Vec3 RigidBody::velocity() const {
  auto* rb = bullet();
  return rb ? fromBt(rb->getLinearVelocity()) : velocity_;
}

void RigidBody::setVelocity(Vec3 v) {
  // Stored even when no Bullet body can take it yet, or when the body is kinematic.
  velocity_ = v;
  if (auto* rb = bullet(); rb && !isKinematic_) {
    rb->setLinearVelocity(toBt(v));
    // Setting a velocity does not wake a sleeping Bullet body, so it is activated explicitly.
    rb->activate(true);
  }
}

Vec3 RigidBody::angularVelocity() const {
  auto* rb = bullet();
  return rb ? fromBt(rb->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  if (auto* rb = bullet(); rb && !isKinematic_) {
    rb->setAngularVelocity(toBt(w));
    rb->activate(true);
  }
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
  auto* rb = bullet();
  if (!rb || isKinematic_) return;
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force: rb->applyCentralForce(f); break;
    // Bullet divides force by mass, so multiplying first cancels it: 3 on a body of mass 2 becomes
    // a force of 6 and accelerates it by 3.
    case ForceMode::Acceleration: rb->applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: rb->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: rb->setLinearVelocity(rb->getLinearVelocity() + f); break;
  }
  rb->activate(true);
}

void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  auto* rb = bullet();
  if (!rb || isKinematic_) return;
  // Bullet wants the point relative to the centre of mass, in world axes; the offset is what adds
  // spin to the push.
  const btVector3 rel = toBt(worldPoint) - rb->getCenterOfMassPosition();
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force: rb->applyForce(f, rel); break;
    case ForceMode::Acceleration: rb->applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: rb->applyImpulse(f, rel); break;
    // The impulse is scaled by mass so that the linear velocity changes by exactly f, whatever the
    // mass.
    case ForceMode::VelocityChange: rb->applyImpulse(f * mass_, rel); break;
  }
  rb->activate(true);
}

void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
  auto* rb = bullet();
  if (!rb || isKinematic_) return;
  const btVector3 t = toBt(torque);
  switch (mode) {
    case ForceMode::Force: rb->applyTorque(t); break;
    case ForceMode::Acceleration:
      rb->applyTorque(rb->getInvInertiaTensorWorld().inverse() * t);
      break;
    case ForceMode::Impulse: rb->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb->setAngularVelocity(rb->getAngularVelocity() + t); break;
  }
  rb->activate(true);
}

// Both velocities are cleared first, so a later wakeUp() starts from rest instead of resuming the
// old motion.
void RigidBody::sleep() {
  auto* rb = bullet();
  if (!rb || isKinematic_) return;
  rb->setLinearVelocity(btVector3(0, 0, 0));
  rb->setAngularVelocity(btVector3(0, 0, 0));
  rb->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
  if (auto* rb = bullet(); rb && !isKinematic_) rb->activate(true);
}

bool RigidBody::isSleeping() const {
  auto* rb = bullet();
  return rb && rb->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace ah
