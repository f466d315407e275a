#include "engine/physics/CharacterMover.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace ah {

namespace {

constexpr int kSlideIterations = 4;

// Solid shapes the mover would collide with, hit while moving towards them.
struct MoverSweep : btCollisionWorld::ClosestConvexResultCallback {
  MoverSweep(const PhysicsSystem& s, const Collider& me, const btCollisionObject* meObj,
             const btVector3& from, const btVector3& to)
      : btCollisionWorld::ClosestConvexResultCallback(from, to),
        system(s),
        self(me),
        selfObject(meObj) {
    direction = (to - from).fuzzyZero() ? btVector3(0, 0, 0) : (to - from).normalized();
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == selfObject) return false;
    const auto* po = static_cast<const PhysObject*>(obj->getUserPointer());
    if (!po) return false;
    if (po->kind == PhysObject::Single) {
      if (!system.collidesWith(self, *po->collider)) return false;
      if (obj->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        meshes.push_back(obj);
        return false;
      }
      return true;
    }
    for (const Collider* c : po->children) {
      if (system.collidesWith(self, *c)) return true;
    }
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = system.colliderAt(r.m_hitCollisionObject, child);
    if (!c || !system.collidesWith(self, *c)) return m_closestHitFraction;
    const btVector3 n =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces we move along or away from do not stop us.
    if (n.dot(direction) > -1e-3f) return m_closestHitFraction;
    hit = c;
    return btCollisionWorld::ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  const PhysicsSystem& system;
  const Collider& self;
  const btCollisionObject* selfObject;
  btVector3 direction;
  Collider* hit = nullptr;
  // Triangle meshes met in the broad phase, swept by sweepMeshes afterwards.
  mutable std::vector<const btCollisionObject*> meshes;
};

// Closest points of segments p0-p1 and q0-q1.
void closestSegmentSegment(const Vec3& p0, const Vec3& p1, const Vec3& q0, const Vec3& q1, Vec3& onP, Vec3& onQ) {
  const Vec3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
  const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) {
  } else if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = glm::dot(d1, r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = glm::dot(d1, d2), denom = a * e - b * b;
      s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  onP = p0 + d1 * s;
  onQ = q0 + d2 * t;
}

// The point of triangle abc nearest p.
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = b - a, ac = c - a, ap = p - a;
  const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec3 bp = p - b;
  const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const Vec3 cp = p - c;
  const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

// Closest points of segment p0-p1 and triangle t; false when the segment passes through it.
bool closestSegmentTriangle(const Vec3& p0, const Vec3& p1, const Vec3* t, Vec3& onSeg, Vec3& onTri) {
  const Vec3 n = glm::cross(t[1] - t[0], t[2] - t[0]);
  const float s0 = glm::dot(p0 - t[0], n), s1 = glm::dot(p1 - t[0], n);
  if ((s0 <= 0) != (s1 <= 0) || s0 == 0 || s1 == 0) {
    const float k = s0 == s1 ? 0.0f : s0 / (s0 - s1);
    const Vec3 x = p0 + (p1 - p0) * k;
    const Vec3 on = closestOnTriangle(x, t[0], t[1], t[2]);
    if (glm::dot(x - on, x - on) < 1e-12f) {
      onSeg = onTri = x;
      return false;
    }
  }
  // A core lying along a face or an edge is equally near it over a stretch: of the nearest
  // pairs, take the one nearest the core's middle, where Bullet's GJK also lands, so a wall
  // beside the capsule touches its side rather than a cap.
  const Vec3 mid = (p0 + p1) * 0.5f;
  std::array<std::pair<Vec3, Vec3>, 6> pairs;
  pairs[0] = {p0, closestOnTriangle(p0, t[0], t[1], t[2])};
  pairs[1] = {p1, closestOnTriangle(p1, t[0], t[1], t[2])};
  pairs[2] = {mid, closestOnTriangle(mid, t[0], t[1], t[2])};
  for (int i = 0; i < 3; ++i) closestSegmentSegment(p0, p1, t[i], t[(i + 1) % 3], pairs[3 + i].first, pairs[3 + i].second);
  float best = std::numeric_limits<float>::max();
  for (const auto& [a, b] : pairs) best = std::min(best, glm::distance(a, b));
  float nearMid = std::numeric_limits<float>::max();
  for (const auto& [a, b] : pairs) {
    if (glm::distance(a, b) > best + 1e-5f) continue;
    const float m = glm::distance(a, mid);
    if (m < nearMid) {
      nearMid = m;
      onSeg = a;
      onTri = b;
    }
  }
  return true;
}

// The direction that parts the core from the triangle: along the nearest points, or, with the
// core through (or on) the triangle, its face turned towards the core's middle. False for a
// triangle with no area, which nothing can touch.
bool partingNormal(const Vec3& p0, const Vec3& p1, const Vec3* t, Vec3& onSeg, Vec3& onTri, Vec3& n) {
  const Vec3 face = glm::cross(t[1] - t[0], t[2] - t[0]);
  const float area = glm::length(face);
  if (area < 1e-12f) return false;
  if (closestSegmentTriangle(p0, p1, t, onSeg, onTri) && glm::distance(onSeg, onTri) > 1e-6f) {
    n = glm::normalize(onSeg - onTri);
  } else {
    n = face / area;
    if (glm::dot(n, (p0 + p1) * 0.5f - t[0]) < 0) n = -n;
  }
  return true;
}

// An upright capsule (its core from -halfHeight to +halfHeight about its centre) moved without
// turning against each triangle of a mesh, by the conservative advancement Bullet's own convex
// cast uses for a triangle, with the distances worked out exactly rather than by GJK: the same
// hits for a fraction of the cost, as this runs several times per mover per frame.
struct CapsuleMeshSweep : btTriangleCallback {
  Vec3 from, motion, up;
  float reach = 0;  // capsule radius plus the mesh's margin
  btTransform toWorld;
  bool identity = true;
  float closest = 1;
  // The best hit so far, kept only when it passes `accept`.
  std::function<bool(const Vec3& normal, int triangle)> accept;
  Vec3 normal{0}, point{0};
  int triangle = -1;
  bool found = false;

  void processTriangle(btVector3* tri, int, int index) override {
    Vec3 t[3];
    for (int i = 0; i < 3; ++i) t[i] = fromBt(identity ? tri[i] : toWorld * tri[i]);
    float lambda = 0, last = 0;
    Vec3 c = from, onSeg(0), onTri(0), n(0);
    for (int iter = 0;; ++iter) {
      if (!partingNormal(c - up, c + up, t, onSeg, onTri, n)) return;
      const float dist = glm::distance(onSeg, onTri) - reach;
      const float approach = -glm::dot(motion, n);
      if (approach <= FLT_EPSILON) return;
      if (dist <= 1e-3f) break;
      lambda += dist / approach;
      if (lambda > 1 || lambda <= last || iter >= 64) return;
      last = lambda;
      c = from + motion * lambda;
    }
    if (lambda >= closest || !accept(n, index)) return;
    closest = lambda;
    normal = n;
    point = onTri;
    triangle = index;
    found = true;
  }
};

// How deep an upright capsule stands in each triangle of a mesh it overlaps, exactly, where
// Bullet's contact test would run GJK per triangle; the deepest that `accept`s is kept.
struct CapsuleMeshPenetration : btTriangleCallback {
  Vec3 centre, up;
  float reach = 0;  // capsule radius plus the mesh's margin
  btTransform toWorld;
  bool identity = true;
  float deepest = 1e-4f;
  Vec3 pushOut{0};
  std::function<bool(int triangle)> accept;

  void processTriangle(btVector3* tri, int, int index) override {
    Vec3 t[3];
    for (int i = 0; i < 3; ++i) t[i] = fromBt(identity ? tri[i] : toWorld * tri[i]);
    Vec3 onSeg(0), onTri(0), n(0);
    if (!partingNormal(centre - up, centre + up, t, onSeg, onTri, n)) return;
    const float depth = reach - glm::distance(onSeg, onTri);
    if (depth <= deepest || !accept(index)) return;
    deepest = depth;
    pushOut = n;
  }
};

struct Penetration : btCollisionWorld::ContactResultCallback {
  Penetration(const PhysicsSystem& s, const Collider& me, const btCollisionObject* meObj)
      : system(s), self(me), selfObject(meObj) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (obj == selfObject) return false;
    const auto* po = static_cast<const PhysObject*>(obj->getUserPointer());
    if (!po || po->kind != PhysObject::Single) return po != nullptr;  // bodies: checked per point
    if (!system.collidesWith(self, *po->collider)) return false;
    if (obj->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
      meshes.push_back(obj);
      return false;
    }
    return true;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    const float depth = -cp.getDistance();
    if (depth <= deepest) return 0;
    const bool selfFirst = w0->getCollisionObject() == selfObject;
    Collider* c = system.colliderAt(selfFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                    selfFirst ? index1 : index0);
    if (!c || !system.collidesWith(self, *c)) return 0;
    // Bullet's normal points from the second object towards the first.
    pushOut = fromBt(cp.m_normalWorldOnB) * (selfFirst ? 1.0f : -1.0f);
    deepest = depth;
    return 0;
  }
  const PhysicsSystem& system;
  const Collider& self;
  const btCollisionObject* selfObject;
  float deepest = 1e-4f;
  Vec3 pushOut{0};
  // Triangle meshes met in the broad phase, measured by MeshPenetration afterwards.
  mutable std::vector<const btCollisionObject*> meshes;
};

}  // namespace

AH_REFLECT(CharacterMover) {
  t.property<float>("radius", &CharacterMover::radius, &CharacterMover::setRadius);
  t.property<float>("height", &CharacterMover::height, &CharacterMover::writeHeight);
  t.field(AH_FIELD(stepOffset));
  t.field(AH_FIELD(slopeLimit));
  t.field(AH_FIELD(skinWidth));
  t.field(AH_FIELD(pushPower));
}

void CharacterMover::setRadius(float r) {
  radius_ = std::max(std::abs(r), 1e-3f);
  shapeChanged();
}

void CharacterMover::writeHeight(float h) {
  height_ = std::abs(h);
  shapeChanged();
}

std::unique_ptr<btCollisionShape> CharacterMover::buildShape(const Vec3& scale) {
  return CapsuleCollider::makeCapsule(radius_, height_, 1, scale);
}

float CharacterMover::scaledRadius() const {
  const auto* capsule = static_cast<const btCapsuleShape*>(bulletShape());
  return capsule ? capsule->getRadius() : radius_;
}

float CharacterMover::scaledHalfHeight() const {
  const auto* capsule = static_cast<const btCapsuleShape*>(bulletShape());
  return capsule ? capsule->getHalfHeight() : std::max(height_ * 0.5f - radius_, 0.0f);
}

Vec3 CharacterMover::worldCenter() const {
  const Transform& t = transform();
  return t.position() + t.rotation() * (center_ * t.lossyScale());
}

bool CharacterMover::walkable(const Vec3& n) const {
  return n.y >= std::cos(glm::radians(slopeLimit)) - 1e-4f;
}

bool CharacterMover::sweep(const Vec3& from, const Vec3& to, SweepHit& hit) {
  PhysicsSystem* s = physicsSystem();
  const auto* shape = static_cast<const btConvexShape*>(bulletShape());
  const btTransform a(btQuaternion::getIdentity(), toBt(from));
  const btTransform b(btQuaternion::getIdentity(), toBt(to));
  MoverSweep cb(*s, *this, bulletObject(), a.getOrigin(), b.getOrigin());
  s->bulletWorld().convexSweepTest(shape, a, b, cb);
  bool found = cb.hasHit() && cb.hit;
  if (found) {
    hit.fraction = cb.m_closestHitFraction;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(fromBt(cb.m_hitNormalWorld));
    hit.collider = cb.hit;
  }
  if (cb.meshes.empty() || (found && hit.fraction <= 0)) return found;
  const auto* capsule = static_cast<const btCapsuleShape*>(shape);
  CapsuleMeshSweep ms;
  ms.from = from;
  ms.motion = to - from;
  ms.up = Vec3(0, capsule->getHalfHeight(), 0);
  ms.closest = found ? hit.fraction : 1.0f;
  const glm::vec3 dir = glm::length(ms.motion) > 1e-6f ? glm::normalize(ms.motion) : Vec3(0);
  const btCollisionObject* current = nullptr;
  Collider* accepted = nullptr;
  ms.accept = [&](const Vec3& n, int triangle) {
    // As the sweep above: surfaces we move along or away from do not stop us.
    if (glm::dot(n, dir) > -1e-3f) return false;
    Collider* c = s->colliderAt(current, triangle);
    if (!c || !s->collidesWith(*this, *c)) return false;
    accepted = c;
    return true;
  };
  btVector3 boxMin, boxMax;
  shape->getAabb(btTransform::getIdentity(), boxMin, boxMax);
  Collider* best = nullptr;
  for (const btCollisionObject* mesh : cb.meshes) {
    current = mesh;
    auto* tris = static_cast<btBvhTriangleMeshShape*>(const_cast<btCollisionShape*>(mesh->getCollisionShape()));
    const btTransform& world = mesh->getWorldTransform();
    ms.toWorld = world;
    ms.identity = world.getBasis() == btMatrix3x3::getIdentity() && world.getOrigin().isZero();
    ms.reach = capsule->getRadius() + tris->getMargin();
    const btTransform toLocal = world.inverse();
    btVector3 localMin, localMax;
    // The capsule's box turned into the mesh's frame.
    btTransformAabb(boxMin, boxMax, 0, btTransform(toLocal.getBasis()), localMin, localMax);
    const bool before = ms.found;
    ms.found = false;
    tris->performConvexcast(&ms, toLocal * a.getOrigin(), toLocal * b.getOrigin(), localMin, localMax);
    if (ms.found) best = accepted;
    ms.found = ms.found || before;
  }
  if (!ms.found) return found;
  hit.fraction = ms.closest;
  hit.point = ms.point;
  hit.normal = ms.normal;
  hit.collider = best;
  return true;
}

void CharacterMover::push(const SweepHit& hit, const Vec3& direction) {
  RigidBody* body = hit.collider->attachedRigidbody();
  if (!body || body->isKinematic() || pushPower <= 0) return;
  Vec3 dir(direction.x, 0, direction.z);
  if (glm::length(dir) < 1e-4f) return;
  dir = glm::normalize(dir);
  const float missing = pushPower - glm::dot(body->velocity(), dir);
  if (missing <= 0) return;
  body->addForceAtPosition(dir * missing * body->mass(), hit.point, ForceMode::Impulse);
}

Vec3 CharacterMover::slide(Vec3 p, Vec3 displacement, Mode mode, int& flags, SweepHit* last) {
  Vec3 remaining = displacement;
  const float bottom = scaledHalfHeight();
  for (int i = 0; i < kSlideIterations; ++i) {
    const float len = glm::length(remaining);
    if (len < 1e-5f) break;
    const Vec3 dir = remaining / len;
    SweepHit hit;
    if (!sweep(p, p + remaining, hit)) {
      p += remaining;
      break;
    }
    const float travel = std::max(0.0f, hit.fraction * len - skinWidth);
    p += dir * travel;
    remaining -= dir * travel;
    Vec3 n = hit.normal;
    if (last) *last = hit;
    // Where on the capsule it touched: the lower cap, the upper cap, or the cylinder.
    const float along = hit.point.y - p.y;
    if (along < -bottom + 1e-3f) {
      flags |= kCollidedBelow;
    } else if (along > bottom - 1e-3f) {
      flags |= kCollidedAbove;
    } else {
      flags |= kCollidedSides;
    }
    if (mode == Mode::Horizontal) push(hit, dir);
    if (mode == Mode::Down && walkable(n)) break;  // standing: no creeping down gentle slopes
    if (mode == Mode::StepDown) break;
    if (mode == Mode::Up && n.y < -0.3f) break;  // head against a ceiling
    if (mode == Mode::Horizontal && !walkable(n) && n.y > -0.3f) {
      // Walls and steep slopes block like vertical walls: walking never climbs them.
      n.y = 0;
      if (glm::length(n) < 1e-4f) break;
      n = glm::normalize(n);
    }
    remaining -= n * glm::dot(remaining, n);
  }
  return p;
}

Vec3 CharacterMover::moveHorizontal(Vec3 p, Vec3 displacement, bool canStep, int& flags) {
  int flat = 0;
  const Vec3 a = slide(p, displacement, Mode::Horizontal, flat);
  const Vec3 dir = glm::normalize(displacement);
  const bool blocked = glm::dot(a - p, dir) < glm::length(displacement) - skinWidth - 1e-4f;
  if (!blocked || !canStep || stepOffset <= 0) {
    flags |= flat;
    return a;
  }
  // Try again from stepOffset higher, then settle back down onto what is there.
  int ignored = 0;
  const Vec3 up = slide(p, Vec3(0, stepOffset, 0), Mode::Up, ignored);
  const float rise = up.y - p.y;
  if (rise < 1e-3f) {
    flags |= flat;
    return a;
  }
  int stepped = 0;
  const Vec3 across = slide(up, displacement, Mode::Horizontal, stepped);
  int landed = 0;
  SweepHit ground;
  const Vec3 down = slide(across, Vec3(0, -(rise + skinWidth), 0), Mode::StepDown, landed, &ground);
  bool onStep = (landed & kCollidedBelow) && walkable(ground.normal);
  if ((landed & kCollidedBelow) && !onStep) {
    // Resting on the rounded edge of a step: fine if the step's top just beyond is walkable.
    // A steep slope has no such top, so it cannot be climbed in step-sized bites.
    RaycastHit top;
    const Vec3 probe = ground.point + dir * 0.05f + Vec3(0, 0.05f, 0);
    const float foot = p.y - scaledHalfHeight() - scaledRadius();
    onStep = physicsSystem()->raycast(probe, Vec3(0, -1, 0), top, 0.1f,
                                      physicsSystem()->collisionMask(gameObject().layer())) &&
             walkable(top.normal) && top.collider != this &&
             top.point.y - foot <= stepOffset + skinWidth;
  }
  if (onStep && glm::dot(down - p, dir) > glm::dot(a - p, dir) + 1e-4f) {
    flags |= (stepped & kCollidedSides) | kCollidedBelow;
    return down;
  }
  flags |= flat;
  return a;
}

Vec3 CharacterMover::recover(Vec3 p) {
  PhysicsSystem* s = physicsSystem();
  btCollisionObject* obj = bulletObject();
  const auto* capsule = static_cast<const btCapsuleShape*>(bulletShape());
  for (int i = 0; i < 4; ++i) {
    obj->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(p)));
    Penetration cb(*s, *this, obj);
    s->bulletWorld().contactTest(obj, cb);
    if (!cb.meshes.empty()) {
      CapsuleMeshPenetration mp;
      mp.centre = p;
      mp.up = Vec3(0, capsule->getHalfHeight(), 0);
      mp.deepest = cb.deepest;
      mp.pushOut = cb.pushOut;
      const btCollisionObject* current = nullptr;
      mp.accept = [&](int triangle) {
        Collider* c = s->colliderAt(current, triangle);
        return c && s->collidesWith(*this, *c);
      };
      btVector3 boxMin, boxMax;
      capsule->getAabb(obj->getWorldTransform(), boxMin, boxMax);
      for (const btCollisionObject* mesh : cb.meshes) {
        current = mesh;
        auto* tris = static_cast<btBvhTriangleMeshShape*>(const_cast<btCollisionShape*>(mesh->getCollisionShape()));
        const btTransform& world = mesh->getWorldTransform();
        mp.toWorld = world;
        mp.identity = world.getBasis() == btMatrix3x3::getIdentity() && world.getOrigin().isZero();
        mp.reach = capsule->getRadius() + tris->getMargin();
        btVector3 localMin, localMax;
        btTransformAabb(boxMin, boxMax, 0, world.inverse(), localMin, localMax);
        tris->processAllTriangles(&mp, localMin, localMax);
      }
      cb.deepest = mp.deepest;
      cb.pushOut = mp.pushOut;
    }
    if (cb.deepest <= 1e-4f) break;
    p += cb.pushOut * (cb.deepest + 1e-3f);
  }
  return p;
}

int CharacterMover::move(Vec3 displacement) {
  const float dt = Time::deltaTime();
  if (!physicsSystem() || !bulletObject()) {
    transform().setPosition(transform().position() + displacement);
    velocity_ = dt > 0 ? displacement / dt : Vec3(0);
    return flags_ = kCollidedNone;
  }
  const Vec3 start = worldCenter();
  const Vec3 offset = start - transform().position();
  Vec3 p = recover(start);
  int flags = 0;
  const float vertical = displacement.y;
  const Vec3 horizontal(displacement.x, 0, displacement.z);
  if (vertical > 0) p = slide(p, Vec3(0, vertical, 0), Mode::Up, flags);
  if (glm::length(horizontal) > 1e-6f)
    p = moveHorizontal(p, horizontal, grounded_ || vertical <= 0, flags);
  if (vertical < 0) p = slide(p, Vec3(0, vertical, 0), Mode::Down, flags);
  transform().setPosition(p - offset);
  physicsSystem()->moverMoved(*this);
  velocity_ = dt > 0 ? (p - start) / dt : Vec3(0);
  grounded_ = flags & kCollidedBelow;
  return flags_ = flags;
}

int CharacterMover::simpleMove(Vec3 speed) {
  const float dt = Time::deltaTime();
  const float g = physicsSystem() ? physicsSystem()->gravity().y : -9.81f;
  // Grounded, a small pull keeps the capsule on the floor; in the air gravity accumulates.
  verticalSpeed_ = grounded_ ? g * 0.1f : verticalSpeed_ + g * dt;
  const int flags = move(Vec3(speed.x, verticalSpeed_, speed.z) * dt);
  if (flags & kCollidedAbove) verticalSpeed_ = std::min(verticalSpeed_, 0.0f);
  return flags;
}

bool CharacterMover::groundHit(RaycastHit& hit, float maxDistance) {
  if (!physicsSystem() || !bulletObject()) return false;
  const Vec3 from = worldCenter();
  const float dist = maxDistance + skinWidth;
  SweepHit s;
  if (!sweep(from, from - Vec3(0, dist, 0), s)) return false;
  hit.point = s.point;
  hit.normal = s.normal;
  hit.distance = s.fraction * dist;
  hit.collider = s.collider;
  hit.rigidbody = s.collider->attachedRigidbody();
  hit.transform = &s.collider->transform();
  return true;
}

bool CharacterMover::setHeight(float h) {
  h = std::max(std::abs(h), 2 * radius_);
  const float grow = (h - height_) * std::abs(transform().lossyScale().y);
  if (grow > 0 && physicsSystem() && bulletObject()) {
    SweepHit hit;
    const Vec3 c = worldCenter();
    if (sweep(c, c + Vec3(0, grow + skinWidth, 0), hit)) return false;
  }
  center_.y += (h - height_) * 0.5f;
  height_ = h;
  shapeChanged();
  return true;
}

}  // namespace ah
