/*
 * Builds and tears down the Bullet world and decides which objects may form pairs. Bullet asks
 * PairFilter when two bounds start to overlap, and PairFilter passes the question to pairAllowed,
 * which reads the layer matrix and the ignored pairs. Since that answer is kept with the pair,
 * methods that change either rule must refilter the objects concerned. The Bullet parts refer to
 * each other by raw pointer, so the order of creation and destruction matters.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/RigidBody.h"

// The system itself and pair filtering; bodies and colliders are in PhysicsBodies.cpp, the step
// and its contacts in PhysicsContacts.cpp, casts and overlaps in PhysicsQueries.cpp.

namespace ah {

using namespace physics_detail;

// Decides which Bullet pairs exist at all: the layer matrix, ignored pairs and the rule that
// something must move for a pair to matter.
struct PairFilter : btOverlapFilterCallback {
  explicit PairFilter(const PhysicsSystem& s) : system(s) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysObject* a = physOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysObject* b = physOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) {
      // Objects added straight to Bullet (benchmarks, tools) keep Bullet's own rule.
      return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
             (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
    }
    return system.pairAllowed(*a, *b);
  }
  const PhysicsSystem& system;
};

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                        solver_.get(), config_.get());
  dynamics_->setGravity(toBt(gravity_));
  // Static shapes only change when code moves them, and then they are updated by hand.
  dynamics_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PairFilter>(*this);
  // The pair cache keeps only a raw pointer; filter_ owns the callback.
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

// Colliders and bodies can outlive the system, so their pointers back to it and to their objects
// are cleared before the objects are freed.
PhysicsSystem::~PhysicsSystem() {
  for (auto& o : objects_) {
    removeFromWorld(*o);
    if (o->collider) {
      o->collider->system_ = nullptr;
      o->collider->object_ = nullptr;
    }
    for (Collider* c : o->children) {
      c->system_ = nullptr;
      c->object_ = nullptr;
    }
    if (o->kind == PhysObject::Body && o->body) {
      o->body->system_ = nullptr;
      o->body->object_ = nullptr;
    }
  }
  objects_.clear();
  // The world goes first, while the solver, broadphase and dispatcher it points to still exist.
  dynamics_.reset();
}

void PhysicsSystem::setGravity(Vec3 g) {
  gravity_ = g;
  dynamics_->setGravity(toBt(g));
  for (RigidBody* b : bodies_) {
    // Bullet does not move sleeping bodies, so they are woken to feel the new gravity.
    if (auto* rb = b->bullet(); rb && !b->isKinematic_) rb->activate(true);
  }
}

// ---- filtering ----

uint64_t PhysicsSystem::pairKey(const Collider& a, const Collider& b) {
  // Sorting the ids gives one key for either order: 7 and 3 both ways give 3 in the high half and
  // 7 in the low. Keys stay distinct only while ids fit in 32 bits.
  const uint64_t x = std::min(a.id_, b.id_), y = std::max(a.id_, b.id_);
  return (x << 32) | y;
}

bool PhysicsSystem::pairAllowed(const PhysObject& a, const PhysObject& b) const {
  if (&a == &b) return false;
  // A trigger riding on a body must not report against that body or its other triggers.
  if (a.body && a.body == b.body) return false;
  // Such a body has only its placeholder shape, which stands for no collider.
  if ((a.kind == PhysObject::Body && a.children.empty()) ||
      (b.kind == PhysObject::Body && b.children.empty()))
    return false;
  if (!layersCollide(a.layer, b.layer)) return false;
  const bool aMoves = a.body || a.mover, bMoves = b.body || b.mover;
  // For example, a kinematic body pairs with a static trigger, but two kinematic solid bodies do
  // not pair.
  if (a.trigger || b.trigger) {
    if (!aMoves && !bMoves) return false;
  } else {
    const bool aDynamic = a.kind == PhysObject::Body && !a.body->isKinematic_;
    const bool bDynamic = b.kind == PhysObject::Body && !b.body->isKinematic_;
    if (!aDynamic && !bDynamic) return false;
  }
  if (ignoredPairs_.empty()) return true;
  // A pair of objects is dropped only when every pair of their colliders is ignored.
  auto each = [](const PhysObject& o, auto&& fn) {
    if (o.kind == PhysObject::Single) return fn(*o.collider);
    for (const Collider* c : o.children) {
      if (fn(*c)) return true;
    }
    return false;
  };
  // True at the first collider pair that is not ignored; contacts of the ignored ones can still
  // arise within the object pair.
  return each(a, [&](const Collider& ca) {
    return each(b, [&](const Collider& cb) { return !ignoredPairs_.count(pairKey(ca, cb)); });
  });
}

void PhysicsSystem::ignoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::warningf("ignoreLayerCollision: layers {} and {} must be 0..31", a, b);
    return;
  }
  if (getIgnoreLayerCollision(a, b) == ignore) return;
  if (ignore) {
    // Both rows are written because layersCollide reads only the first layer's row. Ignoring 2 and
    // 5 sets bit 5 in row 2 and bit 2 in row 5.
    ignoredLayers_[a] |= 1u << b;
    ignoredLayers_[b] |= 1u << a;
  } else {
    ignoredLayers_[a] &= ~(1u << b);
    ignoredLayers_[b] &= ~(1u << a);
  }
  for (auto& o : objects_) {
    if (o->layer == a || o->layer == b) refilter(*o);
  }
}

bool PhysicsSystem::getIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return ignoredLayers_[a] & (1u << b);
}

void PhysicsSystem::ignoreCollision(Collider& a, Collider& b, bool ignore) {
  const uint64_t key = pairKey(a, b);
  // Repeating a setting changes nothing and skips the costly refiltering.
  const bool changed = ignore ? ignoredPairs_.insert(key).second : ignoredPairs_.erase(key) > 0;
  if (!changed) return;
  if (a.object_) refilter(*a.object_);
  // Two colliders of one body share an object, which needs refiltering only once.
  if (b.object_ && b.object_ != a.object_) refilter(*b.object_);
}

bool PhysicsSystem::getIgnoreCollision(const Collider& a, const Collider& b) const {
  return ignoredPairs_.count(pairKey(a, b)) > 0;
}

// Only other's trigger flag matters, so a trigger never blocks self. Layers come straight from the
// game objects, not from the copy kept in PhysObject.
bool PhysicsSystem::collidesWith(const Collider& self, const Collider& other) const {
  if (&self == &other || other.isTrigger_) return false;
  if (!layersCollide(self.gameObject().layer(), other.gameObject().layer())) return false;
  return ignoredPairs_.empty() || !ignoredPairs_.count(pairKey(self, other));
}

}  // namespace ah
