#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace ah {

class Collider;
class RigidBody;
class Transform;
class GameObject;

struct ContactPoint {
  Vec3 point{0};
  // Points away from the other collider, towards the one receiving the callback.
  Vec3 normal{0};
  // Negative while the two overlap.
  float separation = 0;
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// What a collision callback is told about the other side of a contact.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  RigidBody* rigidbody = nullptr;  // its body, if it has one
  Transform* transform = nullptr;  // the other collider's transform
  GameObject* gameObject = nullptr;
  std::vector<ContactPoint> contacts;
  // The other side's velocity minus this side's, taken before the step that made the contact.
  Vec3 relativeVelocity{0};
  // Total impulse the solver applied over the contacts in the last step.
  Vec3 impulse{0};
};

}  // namespace ah
