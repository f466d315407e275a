/*
 * Answers rays, sphere and capsule sweeps and sphere overlaps against the Bullet world in terms of
 * the engine's own colliders. Where Bullet does the testing, filtering has two levels: QueryMask
 * drops whole objects first, then checks the collider behind each reported hit, since one body can
 * mix colliders that pass and fail. raycast walks the broadphase trees itself, while the other
 * queries hand Bullet a callback. Casts work in fractions of the segment from start to end and
 * become distances in fillHit's arguments. Poses are Bullet's, so transforms moved since the last
 * step need syncTransforms first.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/RigidBody.h"

namespace ah {

using namespace physics_detail;

namespace {

// The mask is shifted as unsigned so that bit 31 behaves like the others. A collider on layer 3
// passes mask 8, because 8 >> 3 leaves bit 0 set. A null collider never passes, so callers can
// hand over the result of resolve unchecked.
struct QueryMask {
  int mask;
  bool triggers;
  bool accepts(const Collider* c) const {
    return c && ((static_cast<uint32_t>(mask) >> c->gameObject().layer()) & 1u) &&
           (triggers || !c->isTrigger());
  }
  // A coarse test: a body passes as soon as one child does, so the child that is really hit must
  // still go through accepts. Objects without a PhysObject are left out of queries, which is why
  // the hit callbacks can dereference physOf.
  bool acceptsObject(const btBroadphaseProxy* proxy) const {
    const auto* po = physOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!po) return false;
    if (po->kind == PhysObject::Single) return accepts(po->collider);
    for (const Collider* c : po->children) {
      if (accepts(c)) return true;
    }
    return false;
  }
};

// Bullet gives no shape info for a plain convex shape; -1 then makes resolve pick the only
// collider or the first child.
int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;
}

// The closest hit among the colliders the query accepts, for rays and sweeps alike.
inline const btCollisionObject* hitObject(const btCollisionWorld::LocalRayResult& r) { return r.m_collisionObject; }
// The two Bullet result types name this field differently; the overloads let one template serve
// both.
inline const btCollisionObject* hitObject(const btCollisionWorld::LocalConvexResult& r) {
  return r.m_hitCollisionObject;
}

// Base keeps the closest fraction, point and normal, and hit is stored beside them so that all
// four describe the same contact. hit stays null until an accepted collider is reported.
template <class Base, class Result>
struct ClosestAccepted : Base {
  ClosestAccepted(const btVector3& from, const btVector3& to, QueryMask m) : Base(from, to), q(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return q.acceptsObject(proxy); }
  btScalar addSingleResult(Result& r, bool normalInWorldSpace) override {
    Collider* c = resolve(*physOf(hitObject(r)), childIndexOf(r.m_localShapeInfo));
    // Base is not called for a refused collider, so the closest fraction stays as it was and a
    // refused child cannot hide an accepted one behind it.
    if (!q.accepts(c)) return this->m_closestHitFraction;
    hit = c;
    return Base::addSingleResult(r, normalInWorldSpace);
  }
  QueryMask q;
  Collider* hit = nullptr;
};

using ClosestRay = ClosestAccepted<btCollisionWorld::ClosestRayResultCallback, btCollisionWorld::LocalRayResult>;
using ClosestSweep =
    ClosestAccepted<btCollisionWorld::ClosestConvexResultCallback, btCollisionWorld::LocalConvexResult>;

}  // namespace

// ---- queries ----

void PhysicsSystem::fillHit(RaycastHit& hit, Collider* c, const btVector3& point,
                            const btVector3& normal, float distance) const {
  hit.point = fromBt(point);
  hit.normal = fromBt(normal);
  hit.distance = distance;
  hit.collider = c;
  hit.rigidbody = bodyOf(*c);
  hit.transform = &c->transform();
}

namespace {

// Ray against a box in its own frame; the entering fraction and face normal. A ray that starts
// inside does not hit, as with the other shapes.
bool rayBox(const btVector3& from, const btVector3& dir, const btTransform& pose,
            const btVector3& half, float best, float& t, btVector3& normal) {
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3 lf = (from - pose.getOrigin()) * basis;  // basis transposed times vector
  const btVector3 ld = dir * basis;
  // Clips the ray against the three pairs of faces: t0 is the latest entry, t1 the earliest exit.
  // With half size 1 at the origin, a ray from x = -3 with dir x = 4 gives a = 0.5 and b = 1, so
  // it enters at 0.5 with normal -X. t0 starts far below zero so that an entry behind the start is
  // still recorded and can be refused at the end.
  float t0 = -1e30f, t1 = best;
  int axis = -1;
  float sign = 0;
  for (int k = 0; k < 3; ++k) {
    // A ray parallel to these faces either misses outright or is not limited by them; dividing by
    // its near-zero component would give useless fractions.
    if (std::abs(ld[k]) < 1e-12f) {
      if (lf[k] < -half[k] || lf[k] > half[k]) return false;
      continue;
    }
    const float inv = 1.0f / ld[k];
    float a = (-half[k] - lf[k]) * inv, b = (half[k] - lf[k]) * inv;
    // A ray going up the axis enters by the low face, whose normal is negative; the swap below
    // means it goes down and enters by the high face.
    float s = -1;
    if (a > b) {
      std::swap(a, b);
      s = 1;
    }
    if (a > t0) {
      t0 = a;
      axis = k;
      sign = s;
    }
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  // A negative t0 means the start is inside the box or past it. No axis is set when dir is
  // practically zero, and a tie with best keeps the earlier hit.
  if (axis < 0 || t0 < 0 || t0 >= best) return false;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  normal = basis * n;
  t = t0;
  return true;
}

// Solves a*t^2 + 2*b*t + c = 0 for the nearer root. For radius 1 at the origin, from x = -3 and
// dir x = 4: c = 8, a = 16, b = -12, disc = 16, so t = (12 - 4) / 16 = 0.5.
bool raySphere(const btVector3& from, const btVector3& dir, const btVector3& center, float r,
               float best, float& t, btVector3& normal) {
  const btVector3 m = from - center;
  const float c = m.length2() - r * r;
  // Negative c means the start lies inside the sphere, which counts as no hit.
  if (c < 0) return false;
  const float a = dir.length2();
  const float b = m.dot(dir);
  const float disc = b * b - a * c;
  // From outside, a positive b means the ray leads away from the centre, so both roots lie behind
  // the start.
  if (b > 0 || disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t >= best) return false;
  // The hit point lies r from the centre, so dividing by r already gives a unit normal.
  normal = (m + dir * t) / r;
  return true;
}

}  // namespace

// hit is written only when the result is true. The direction need not be normalized; a near-zero
// one finds nothing.
bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                            int layerMask, QueryTriggers triggers) {
  const float len = glm::length(direction);
  // Written as a negated comparison so that a NaN distance is refused too.
  if (len < 1e-8f || !(maxDistance > 0)) return false;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction * (dist / len));
  const btVector3 dir = to - from;
  const QueryMask q{layerMask, triggers == QueryTriggers::Collide};
  btVector3 inv;
  for (int k = 0; k < 3; ++k) inv[k] = std::abs(dir[k]) > 1e-20f ? 1.0f / dir[k] : 1e30f;

  // Bullet's own ray walk tests every box the whole ray crosses; walking the broadphase trees
  // nearest-first and cutting the ray at the closest hit so far skips most of them.
  float best = 1;
  Collider* bestCollider = nullptr;
  btVector3 bestNormal(0, 0, 0);
  ClosestRay fallback(from, to, q);
  const btTransform fromPose(btQuaternion::getIdentity(), from),
      toPose(btQuaternion::getIdentity(), to);
  // Clips the ray to a node's bounds within 0..best. best is captured by reference, so each closer
  // hit tightens later tests; tmin is 0 when the ray starts inside the bounds.
  auto entry = [&](const btDbvtVolume& v, float& tmin) {
    float t0 = 0, t1 = best;
    const btVector3& mn = v.Mins();
    const btVector3& mx = v.Maxs();
    for (int k = 0; k < 3; ++k) {
      float a = (mn[k] - from[k]) * inv[k], b = (mx[k] - from[k]) * inv[k];
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    tmin = t0;
    return true;
  };
  auto testLeaf = [&](const btDbvtNode* leaf) {
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const PhysObject* po = physOf(obj);
    if (!po) return;
    // c is set only when the object's shape belongs to one collider alone, so the object's pose is
    // also the shape's pose. A compound leaves it null and takes Bullet's path below.
    Collider* c =
        po->kind == PhysObject::Single ? po->collider : (po->direct ? po->children[0] : nullptr);
    const btCollisionShape* shape = obj->getCollisionShape();
    float t;
    btVector3 n;
    if (c && shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      if (!q.accepts(c)) return;
      const auto* box = static_cast<const btBoxShape*>(shape);
      // Bullet stores a box's half extents shrunk by its margin; the full size is needed here.
      if (rayBox(from, dir, obj->getWorldTransform(), box->getHalfExtentsWithMargin(), best, t,
                 n)) {
        best = t;
        bestCollider = c;
        bestNormal = n;
      }
      return;
    }
    if (c && shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
      if (!q.accepts(c)) return;
      const float r = static_cast<const btSphereShape*>(shape)->getRadius();
      if (raySphere(from, dir, obj->getWorldTransform().getOrigin(), r, best, t, n)) {
        best = t;
        bestCollider = c;
        bestNormal = n;
      }
      return;
    }
    if (!q.acceptsObject(proxy)) return;
    // Meshes, capsules and compounds: Bullet's own test, told only closer hits count.
    fallback.m_closestHitFraction = best;
    // The callback is shared by all leaves, so the previous object's collider must be cleared
    // before this test.
    fallback.hit = nullptr;
    btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(obj), shape,
                                    obj->getWorldTransform(), fallback);
    if (fallback.hit && fallback.m_closestHitFraction < best) {
      best = fallback.m_closestHitFraction;
      bestCollider = fallback.hit;
      bestNormal = fallback.m_hitNormalWorld.normalized();
    }
  };
  // Bullet's broadphase keeps separate trees for moving and resting objects. best carries over, so
  // a hit in the first tree shortens the walk of the second.
  for (const btDbvt& tree : broadphase_->m_sets) {
    if (!tree.m_root) continue;
    // The stack is a member to reuse its memory, so two raycasts on one system must not overlap.
    rayStack_.clear();
    rayStack_.push_back(tree.m_root);
    while (!rayStack_.empty()) {
      const btDbvtNode* node = rayStack_.back();
      rayStack_.pop_back();
      float tmin;
      // Tested again on leaving the stack, because best may have shrunk since the node was pushed.
      if (!entry(node->volume, tmin) || tmin >= best) continue;
      if (node->isleaf()) {
        testLeaf(node);
        continue;
      }
      // Nearer child last, so it is walked first.
      float ta = 2, tb = 2;
      const bool ha = entry(node->childs[0]->volume, ta);
      const bool hb = entry(node->childs[1]->volume, tb);
      if (ha && hb) {
        rayStack_.push_back(ta < tb ? node->childs[1] : node->childs[0]);
        rayStack_.push_back(ta < tb ? node->childs[0] : node->childs[1]);
      } else if (ha) {
        rayStack_.push_back(node->childs[0]);
      } else if (hb) {
        rayStack_.push_back(node->childs[1]);
      }
    }
  }
  if (!bestCollider) return false;
  // dir spans the whole cast, so best scales both: a 20 unit ray with best = 0.25 hits 5 units
  // away.
  fillHit(hit, bestCollider, from + dir * best, bestNormal, best * dist);
  return true;
}

// Nothing merges hits here, so a collider that Bullet reports several times, such as a mesh
// crossed twice, appears several times.
std::vector<RaycastHit> PhysicsSystem::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                  int layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  const float len = glm::length(direction);
  if (len < 1e-8f || !(maxDistance > 0)) return out;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  struct AllHits : btCollisionWorld::RayResultCallback {
    bool needsCollision(btBroadphaseProxy* proxy) const override { return q.acceptsObject(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
      Collider* c = resolve(*physOf(r.m_collisionObject), childIndexOf(r.m_localShapeInfo));
      if (!q.accepts(c)) return m_closestHitFraction;
      m_collisionObject = r.m_collisionObject;
      // fillHit expects a world normal; a local one is turned by the object's rotation first.
      const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() *
                                                   r.m_hitNormalLocal;
      RaycastHit h;
      self->fillHit(h, c, from.lerp(to, r.m_hitFraction), n.normalized(), r.m_hitFraction * length);
      hits->push_back(h);
      return m_closestHitFraction;  // keep going: every hit counts
    }
    // This default accepts nothing; the real mask is set below, before the test runs.
    QueryMask q{0, false};
    const PhysicsSystem* self = nullptr;
    std::vector<RaycastHit>* hits = nullptr;
    btVector3 from, to;
    float length = 0;
  } cb;
  cb.q = QueryMask{layerMask, triggers == QueryTriggers::Collide};
  cb.self = this;
  cb.hits = &out;
  cb.from = toBt(origin);
  cb.to = toBt(origin + direction * (dist / len));
  cb.length = dist;
  dynamics_->rayTest(cb.from, cb.to, cb);
  // Bullet reports hits in the order it visits objects, not by distance.
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

// maxDistance must equal the length between from and to, since the hit fraction is multiplied by
// it: fraction 0.5 over 8 units gives 4.
bool PhysicsSystem::sweep(const btConvexShape& shape, const btTransform& from,
                          const btTransform& to, float maxDistance, RaycastHit& hit, int layerMask,
                          QueryTriggers triggers) {
  ClosestSweep cb(from.getOrigin(), to.getOrigin(),
                  QueryMask{layerMask, triggers == QueryTriggers::Collide});
  dynamics_->convexSweepTest(&shape, from, to, cb);
  if (!cb.hasHit() || !cb.hit) return false;
  // The point is where the surfaces touch, while the distance is how far the shape travelled, so
  // the two differ by the shape's extent.
  fillHit(hit, cb.hit, cb.m_hitPointWorld, cb.m_hitNormalWorld.normalized(),
          cb.m_closestHitFraction * maxDistance);
  return true;
}

bool PhysicsSystem::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                               float maxDistance, int layerMask, QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (len < 1e-8f || !(maxDistance > 0) || !(radius > 0)) return false;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), toBt(origin));
  const btTransform to(btQuaternion::getIdentity(), toBt(origin + direction * (dist / len)));
  return sweep(sphere, from, to, dist, hit, layerMask, triggers);
}

bool PhysicsSystem::capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction,
                                RaycastHit& hit, float maxDistance, int layerMask,
                                QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (len < 1e-8f || !(maxDistance > 0) || !(radius > 0)) return false;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  const Vec3 axis = point2 - point1;
  // Coinciding points give h = 0, and the rotation then stays identity instead of dividing by
  // zero. Bullet's capsule height excludes the caps, so h is passed as it is.
  const float h = glm::length(axis);
  btCapsuleShape capsule(radius, h);
  // Bullet's capsule lies along Y.
  const Quat rot = h > 1e-6f ? glm::rotation(kUp, axis / h) : Quat(1, 0, 0, 0);
  const Vec3 mid = (point1 + point2) * 0.5f;
  // Both ends share one rotation, so the capsule slides without turning.
  const btTransform from(toBt(rot), toBt(mid));
  const btTransform to(toBt(rot), toBt(mid + direction * (dist / len)));
  return sweep(capsule, from, to, dist, hit, layerMask, triggers);
}

// Tests a temporary sphere object that is never added to the world, so it leaves no pairs behind.
// The result has no particular order.
std::vector<Collider*> PhysicsSystem::overlapSphere(Vec3 center, float radius, int layerMask,
                                                    QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  struct Overlaps : btCollisionWorld::ContactResultCallback {
    bool needsCollision(btBroadphaseProxy* proxy) const override { return q.acceptsObject(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
      // Bullet can also report points that are near but still apart; only touching or overlapping
      // ones count.
      if (cp.getDistance() > 0) return 0;
      // Bullet may pass the probe on either side, and the child index has to come from the side of
      // the other object.
      const bool firstIsProbe = w0->getCollisionObject() == probe;
      const btCollisionObject* other =
          firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
      const PhysObject* po = physOf(other);
      if (!po) return 0;
      Collider* c = resolve(*po, firstIsProbe ? index1 : index0);
      // One collider can yield several contact points, so it is added only once.
      if (q.accepts(c) && std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
      return 0;
    }
    QueryMask q{0, false};
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*>* out = nullptr;
  } cb;
  cb.q = QueryMask{layerMask, triggers == QueryTriggers::Collide};
  cb.probe = &probe;
  cb.out = &out;
  dynamics_->contactTest(&probe, cb);
  return out;
}

}  // namespace ah
