#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

class btRigidBody;

namespace ah {

class PhysicsSystem;
struct PhysObject;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
std::array<const char*, 4> enumNames(ForceMode);

// Makes the colliders on its object and on its children (down to any nested body) one moving
// body. Dynamic bodies drive their transform; kinematic ones follow it.
class RigidBody : public Component {
  AH_COMPONENT(RigidBody, Component)

 public:
  ~RigidBody() override;

  float mass() const { return mass_; }
  void setMass(float m);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void setKinematic(bool on);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool on);

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vec3 w);

  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  void sleep();
  void wakeUp();
  bool isSleeping() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsSystem;
  btRigidBody* bullet() const;

  float mass_ = 1;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;
  // Kept while the body is not in the world, handed over when it joins.
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};

  PhysicsSystem* system_ = nullptr;
  PhysObject* object_ = nullptr;
  Vec3 velocityBeforeStep_{0};
};

}  // namespace ah
