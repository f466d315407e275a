/*
 * Gives component code a static entry to physics without handing it the system object. The class
 * holds no state: each call goes to whichever world is current at that moment. Calls made with no
 * current world are harmless no-ops or return defaults.
 */
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

class Collider;

// Queries and settings of the current world's physics, for component code.
class Physics {
 public:
  // Returns (0, -9.81, 0) when there is no current world.
  static Vec3 gravity();
  static void setGravity(Vec3 g);

  // Queries see transforms moved by code after the next physics step, or after this.
  static void syncTransforms();

  static void ignoreLayerCollision(int a, int b, bool ignore = true);
  static bool getIgnoreLayerCollision(int a, int b);
  // Lasts for the life of both colliders.
  static void ignoreCollision(Collider& a, Collider& b, bool ignore = true);

  // Returns false and leaves `hit` untouched when there is no current world.
  static bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e30f,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  // For callers that need only yes or no; same defaults as the overload above.
  static bool raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e30f,
                      int layerMask = kDefaultRaycastLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = 1e30f,
                                            int layerMask = kDefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::Ignore);
  static bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance = 1e30f, int layerMask = kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::Ignore);
  static bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit& hit,
                          float maxDistance = 1e30f, int layerMask = kDefaultRaycastLayers,
                          QueryTriggers triggers = QueryTriggers::Ignore);
  // Defaults to kAllLayers, where the casts above default to kDefaultRaycastLayers, so pass a mask
  // when the two must agree.
  static std::vector<Collider*> overlapSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                                              QueryTriggers triggers = QueryTriggers::Ignore);
};

}  // namespace ah
