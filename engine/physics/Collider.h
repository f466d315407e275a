#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collision.h"

class btCollisionShape;
class btCollisionObject;

namespace ah {

class PhysicsSystem;
class RigidBody;
struct PhysObject;

// A shape on an object that other shapes, rays and triggers meet. Without a rigid body above it
// in the hierarchy it is static (it still follows its transform when code moves it).
class Collider : public Behaviour {
  AH_COMPONENT(Collider, Behaviour)

 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool on);
  // Offset of the shape in the object's local space.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);

  // The body this collider moves with, if any.
  RigidBody* attachedRigidbody() const;
  // Unique for the life of the process; per-pair ignoring is keyed by it.
  uint32_t id() const { return id_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  friend class PhysicsSystem;
  // The Bullet shape for this collider at the given world scale, without the center offset.
  virtual std::unique_ptr<btCollisionShape> buildShape(const Vec3& scale) = 0;
  // Moving character capsules behave as kinematic shapes of their own.
  virtual bool isMover() const { return false; }
  // Shape parameters changed: rebuild while registered.
  void shapeChanged();
  PhysicsSystem* physicsSystem() const { return system_; }
  btCollisionObject* bulletObject() const;
  btCollisionShape* bulletShape() const { return shape_.get(); }

  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};

 private:
  uint32_t id_;
  PhysicsSystem* system_ = nullptr;  // set while registered
  PhysObject* object_ = nullptr;     // own Bullet object, or the body it is a child of
  int child_ = -1;                   // index in the body's compound, -1 for an own object
  std::unique_ptr<btCollisionShape> shape_;
  Vec3 builtScale_{1, 1, 1};
  uint64_t seenVersion_ = 0;
};

}  // namespace ah
