/*
 * Forwards static physics calls to the PhysicsSystem of the current world. Every call looks the
 * system up afresh through current(), so nothing here is kept between calls or tied to one world.
 * With no world, setters do nothing and queries give a neutral answer, after a logged warning.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace ah {

namespace {
// Null only when there is no world, so each caller tests the result before using it. The warning
// is logged on every such call, not just the first.
PhysicsSystem* current() {
  World* w = World::current();
  if (!w) {
    Log::warning("physics used with no world");
    return nullptr;
  }
  return &w->system<PhysicsSystem>();
}
}  // namespace

Vec3 Physics::gravity() {
  PhysicsSystem* s = current();
  // Without a world this still gives a usable downward vector, not zero.
  return s ? s->gravity() : Vec3(0, -9.81f, 0);
}

void Physics::setGravity(Vec3 g) {
  if (PhysicsSystem* s = current()) s->setGravity(g);
}

void Physics::syncTransforms() {
  if (PhysicsSystem* s = current()) s->syncTransforms();
}

void Physics::ignoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsSystem* s = current()) s->ignoreLayerCollision(a, b, ignore);
}

bool Physics::getIgnoreLayerCollision(int a, int b) {
  PhysicsSystem* s = current();
  // No world reads as "not ignored".
  return s && s->getIgnoreLayerCollision(a, b);
}

void Physics::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  if (PhysicsSystem* s = current()) s->ignoreCollision(a, b, ignore);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggers triggers) {
  PhysicsSystem* s = current();
  // With no world the && stops early and `hit` keeps whatever the caller had in it.
  return s && s->raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, int layerMask,
                      QueryTriggers triggers) {
  RaycastHit hit;
  // Runs the full query and drops the hit, so both overloads agree on what counts as one.
  return raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                            int layerMask, QueryTriggers triggers) {
  PhysicsSystem* s = current();
  // An empty list can mean no hits or no world; only the log tells them apart.
  return s ? s->raycastAll(origin, direction, maxDistance, layerMask, triggers)
           : std::vector<RaycastHit>{};
}

bool Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggers triggers) {
  PhysicsSystem* s = current();
  return s && s->sphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit& hit,
                          float maxDistance, int layerMask, QueryTriggers triggers) {
  PhysicsSystem* s = current();
  return s &&
         s->capsuleCast(point1, point2, radius, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, int layerMask,
                                              QueryTriggers triggers) {
  PhysicsSystem* s = current();
  return s ? s->overlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

}  // namespace ah
