#pragma once

#include "engine/core/Math.h"

namespace ah {

class Collider;
class RigidBody;
class Transform;

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;
  Transform* transform = nullptr;
};

enum class QueryTriggers { Ignore, Collide };

// Every layer but "ignore ray" (2), as rays use unless told otherwise.
inline constexpr int kDefaultRaycastLayers = ~(1 << 2);
inline constexpr int kAllLayers = -1;

}  // namespace ah
