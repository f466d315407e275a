#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace ah {

namespace {

// Solid contacts count from this separation; triggers need a real overlap.
constexpr float kContactOffset = 0.01f;
// "Infinite" rays stop here: Bullet's casts lose precision on astronomically long segments.
constexpr float kMaxQueryDistance = 1e4f;

PhysObject* physOf(const btCollisionObject* o) {
  return static_cast<PhysObject*>(o->getUserPointer());
}

Collider* resolve(const PhysObject& o, int index) {
  if (o.kind == PhysObject::Single) return o.collider;
  if (o.children.empty()) return nullptr;
  // Concave children report triangle indices; they fall back to the first child.
  if (index < 0 || index >= static_cast<int>(o.children.size())) return o.children.front();
  return o.children[static_cast<size_t>(index)];
}

struct QueryMask {
  int mask;
  bool triggers;
  bool accepts(const Collider* c) const {
    return c && ((static_cast<uint32_t>(mask) >> c->gameObject().layer()) & 1u) &&
           (triggers || !c->isTrigger());
  }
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

int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
  return info ? info->m_triangleIndex : -1;
}

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
  ClosestRay(const btVector3& from, const btVector3& to, QueryMask m)
      : btCollisionWorld::ClosestRayResultCallback(from, to), q(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return q.acceptsObject(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = resolve(*physOf(r.m_collisionObject), childIndexOf(r.m_localShapeInfo));
    if (!q.accepts(c)) return m_closestHitFraction;
    hit = c;
    return btCollisionWorld::ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  QueryMask q;
  Collider* hit = nullptr;
};

struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
  ClosestSweep(const btVector3& from, const btVector3& to, QueryMask m)
      : btCollisionWorld::ClosestConvexResultCallback(from, to), q(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return q.acceptsObject(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    Collider* c = resolve(*physOf(r.m_hitCollisionObject), childIndexOf(r.m_localShapeInfo));
    if (!q.accepts(c)) return m_closestHitFraction;
    hit = c;
    return btCollisionWorld::ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  QueryMask q;
  Collider* hit = nullptr;
};

}  // namespace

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
  dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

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
  dynamics_.reset();
}

void PhysicsSystem::setGravity(Vec3 g) {
  gravity_ = g;
  dynamics_->setGravity(toBt(g));
  for (RigidBody* b : bodies_) {
    if (auto* rb = b->bullet(); rb && !b->isKinematic_) rb->activate(true);
  }
}

// ---- filtering ----

uint64_t PhysicsSystem::pairKey(const Collider& a, const Collider& b) {
  const uint64_t x = std::min(a.id_, b.id_), y = std::max(a.id_, b.id_);
  return (x << 32) | y;
}

bool PhysicsSystem::pairAllowed(const PhysObject& a, const PhysObject& b) const {
  if (&a == &b) return false;
  if (a.body && a.body == b.body) return false;
  if ((a.kind == PhysObject::Body && a.children.empty()) ||
      (b.kind == PhysObject::Body && b.children.empty()))
    return false;
  if (!layersCollide(a.layer, b.layer)) return false;
  const bool aMoves = a.body || a.mover, bMoves = b.body || b.mover;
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
  const bool changed = ignore ? ignoredPairs_.insert(key).second : ignoredPairs_.erase(key) > 0;
  if (!changed) return;
  if (a.object_) refilter(*a.object_);
  if (b.object_ && b.object_ != a.object_) refilter(*b.object_);
}

bool PhysicsSystem::getIgnoreCollision(const Collider& a, const Collider& b) const {
  return ignoredPairs_.count(pairKey(a, b)) > 0;
}

bool PhysicsSystem::collidesWith(const Collider& self, const Collider& other) const {
  if (&self == &other || other.isTrigger_) return false;
  if (!layersCollide(self.gameObject().layer(), other.gameObject().layer())) return false;
  return ignoredPairs_.empty() || !ignoredPairs_.count(pairKey(self, other));
}

// ---- objects ----

PhysObject& PhysicsSystem::newObject() {
  objects_.push_back(std::make_unique<PhysObject>());
  objects_.back()->slot = objects_.size() - 1;
  return *objects_.back();
}

void PhysicsSystem::deleteObject(PhysObject& o) {
  removeFromWorld(o);
  const size_t slot = o.slot;
  if (slot != objects_.size() - 1) {
    std::swap(objects_[slot], objects_.back());
    objects_[slot]->slot = slot;
  }
  objects_.pop_back();
}

void PhysicsSystem::addToWorld(PhysObject& o) {
  if (o.inWorld) return;
  if (o.kind == PhysObject::Body) {
    auto* rb = static_cast<btRigidBody*>(o.object.get());
    dynamics_->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Adding hands the world's gravity to every dynamic body.
    if (!o.body->useGravity_) rb->setGravity(btVector3(0, 0, 0));
  } else {
    dynamics_->addCollisionObject(o.object.get(), btBroadphaseProxy::DefaultFilter,
                                  btBroadphaseProxy::AllFilter);
  }
  o.inWorld = true;
}

void PhysicsSystem::removeFromWorld(PhysObject& o) {
  if (!o.inWorld) return;
  dynamics_->removeCollisionObject(o.object.get());
  o.inWorld = false;
}

void PhysicsSystem::refilter(PhysObject& o) {
  if (!o.inWorld) return;
  // Bullet only filters a pair when it is first found: re-adding finds every pair anew.
  removeFromWorld(o);
  addToWorld(o);
}

void PhysicsSystem::refilterAll() {
  for (auto& o : objects_) refilter(*o);
}

btTransform PhysicsSystem::colliderPose(Collider& c) const {
  const Transform& t = c.transform();
  const Quat r = t.rotation();
  const Vec3 p = t.position() + r * (c.center_ * c.builtScale_);
  // A character capsule stays upright whatever way its object faces.
  return btTransform(c.isMover() ? btQuaternion::getIdentity() : toBt(r), toBt(p));
}

void PhysicsSystem::placeSingle(PhysObject& o) {
  o.object->setWorldTransform(colliderPose(*o.collider));
  o.object->setInterpolationWorldTransform(o.object->getWorldTransform());
  if (o.inWorld) dynamics_->updateSingleAabb(o.object.get());
}

RigidBody* PhysicsSystem::findOwnerBody(Collider& c, const RigidBody* skip) const {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    RigidBody* rb = t->gameObject().getComponent<RigidBody>();
    if (rb && rb->system_ == this && rb != skip) return rb;
  }
  return nullptr;
}

RigidBody* PhysicsSystem::bodyOf(const Collider& c) const {
  return c.object_ ? c.object_->body : nullptr;
}

Collider* PhysicsSystem::colliderAt(const btCollisionObject* o, int childIndex) const {
  const PhysObject* po = physOf(o);
  return po ? resolve(*po, childIndex) : nullptr;
}

void PhysicsSystem::addCollider(Collider& c) {
  if (c.system_) return;
  c.system_ = this;
  c.seenVersion_ = c.transform().version();
  c.builtScale_ = c.transform().lossyScale();
  c.shape_ = c.buildShape(c.builtScale_);
  attach(c, c.isMover() ? nullptr : findOwnerBody(c, nullptr));
}

void PhysicsSystem::attach(Collider& c, RigidBody* body) {
  if (body && !c.isTrigger_ && !c.isMover()) {
    PhysObject& o = *body->object_;
    c.object_ = &o;
    c.child_ = static_cast<int>(o.children.size());
    o.children.push_back(&c);
    rebuildBody(o);
    return;
  }
  PhysObject& o = newObject();
  o.kind = PhysObject::Single;
  o.collider = &c;
  o.body = body;
  o.trigger = c.isTrigger_;
  o.mover = c.isMover();
  o.layer = c.gameObject().layer();
  o.seenVersion = c.seenVersion_;
  o.object = std::make_unique<btCollisionObject>();
  o.object->setCollisionShape(c.shape_.get());
  o.object->setUserPointer(&o);
  int flags = 0;
  if (o.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (o.body || o.mover) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    o.object->setActivationState(DISABLE_DEACTIVATION);
  } else {
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    // Static solids need no narrow phase of their own; static triggers stay awake so that a
    // body resting inside one keeps being reported.
    if (!o.trigger) o.object->setActivationState(ISLAND_SLEEPING);
  }
  o.object->setCollisionFlags(flags);
  c.object_ = &o;
  c.child_ = -1;
  placeSingle(o);
  addToWorld(o);
}

void PhysicsSystem::detach(Collider& c) {
  PhysObject* o = c.object_;
  if (!o) return;
  c.object_ = nullptr;
  if (c.child_ < 0) {
    deleteObject(*o);
    return;
  }
  const size_t index = static_cast<size_t>(c.child_);
  c.child_ = -1;
  // Rebuilt from the old compound's poses: the world may be tearing down, transforms gone.
  removeFromWorld(*o);
  auto compound = std::make_unique<btCompoundShape>();
  for (size_t i = 0; i < o->children.size() && !o->direct; ++i) {
    if (i == index) continue;
    compound->addChildShape(o->compound->getChildTransform(static_cast<int>(i)),
                            o->compound->getChildShape(static_cast<int>(i)));
  }
  o->children.erase(o->children.begin() + static_cast<std::ptrdiff_t>(index));
  for (size_t i = 0; i < o->children.size(); ++i) o->children[i]->child_ = static_cast<int>(i);
  if (o->children.empty())
    compound->addChildShape(btTransform::getIdentity(), o->placeholder.get());
  o->object->setCollisionShape(compound.get());
  o->compound = std::move(compound);
  o->direct = false;
  updateBodyMass(*o->body);
}

void PhysicsSystem::removeCollider(Collider& c, bool callbacks) {
  if (!c.system_) return;
  exitPairsOf(c, callbacks);
  if (!c.system_) return;  // an exit callback may have removed it already
  detach(c);
  c.system_ = nullptr;
  c.shape_.reset();
}

void PhysicsSystem::rebuildShape(Collider& c) {
  if (!c.object_) return;
  RigidBody* body = c.child_ >= 0 ? c.object_->body : nullptr;
  c.builtScale_ = c.transform().lossyScale();
  auto shape = c.buildShape(c.builtScale_);
  if (body) {
    removeFromWorld(*body->object_);  // Bullet may still point at the old shape
    c.shape_ = std::move(shape);
    rebuildBody(*body->object_);
    return;
  }
  PhysObject& o = *c.object_;
  removeFromWorld(o);
  o.object->setCollisionShape(shape.get());
  c.shape_ = std::move(shape);
  placeSingle(o);
  addToWorld(o);
}

void PhysicsSystem::colliderMoved(Collider& c) {
  if (!c.object_) return;
  if (c.child_ >= 0) {
    rebuildBody(*c.object_);
  } else {
    placeSingle(*c.object_);
  }
}

void PhysicsSystem::moverMoved(Collider& c) {
  if (!c.object_) return;
  c.seenVersion_ = c.transform().version();
  c.object_->seenVersion = c.seenVersion_;
  placeSingle(*c.object_);
}

// ---- bodies ----

void PhysicsSystem::addBody(RigidBody& b) {
  if (b.system_) return;
  b.system_ = this;
  PhysObject& o = newObject();
  o.kind = PhysObject::Body;
  o.body = &b;
  o.layer = b.gameObject().layer();
  o.seenVersion = b.transform().version();
  o.compound = std::make_unique<btCompoundShape>();
  o.placeholder = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass_, 1e-4f), nullptr,
                                                o.compound.get());
  auto rb = std::make_unique<btRigidBody>(info);
  rb->setUserPointer(&o);
  rb->setWorldTransform(
      btTransform(toBt(b.transform().rotation()), toBt(b.transform().position())));
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  o.object = std::move(rb);
  b.object_ = &o;
  bodies_.push_back(&b);

  // Colliders already registered below this body (and not under a nearer body) join it.
  for (Collider* c : b.gameObject().getComponentsInChildren<Collider>(true)) {
    if (c->system_ != this || c->isMover() || bodyOf(*c) == &b) continue;
    if (findOwnerBody(*c, nullptr) != &b) continue;
    detach(*c);
    if (c->isTrigger_) {
      attach(*c, &b);
    } else {
      c->object_ = &o;
      c->child_ = static_cast<int>(o.children.size());
      o.children.push_back(c);
    }
  }
  rebuildBody(o);
  auto* body = b.bullet();
  body->setLinearVelocity(toBt(b.velocity_));
  body->setAngularVelocity(toBt(b.angularVelocity_));
}

void PhysicsSystem::removeBody(RigidBody& b, bool callbacks) {
  if (!b.system_) return;
  PhysObject& o = *b.object_;
  auto* rb = b.bullet();
  b.velocity_ = fromBt(rb->getLinearVelocity());
  b.angularVelocity_ = fromBt(rb->getAngularVelocity());
  std::vector<Collider*> members = o.children;
  for (auto& other : objects_) {
    if (other->kind == PhysObject::Single && other->body == &b) members.push_back(other->collider);
  }
  std::erase(bodies_, &b);
  b.system_ = nullptr;
  b.object_ = nullptr;
  for (Collider* c : o.children) {
    c->object_ = nullptr;
    c->child_ = -1;
  }
  o.children.clear();
  deleteObject(o);
  for (Collider* c : members) {
    if (c->object_) detach(*c);
    if (callbacks) {
      // They stay where they are: static, or part of a body further up.
      attach(*c, findOwnerBody(*c, &b));
    } else {
      exitPairsOf(*c, false);
      c->system_ = nullptr;
      c->shape_.reset();
    }
  }
}

void PhysicsSystem::rebuildBody(PhysObject& o) {
  RigidBody& b = *o.body;
  removeFromWorld(o);
  const btTransform bodyPose(toBt(b.transform().rotation()), toBt(b.transform().position()));
  const btTransform toLocal = bodyPose.inverse();
  auto compound = std::make_unique<btCompoundShape>();
  for (Collider* c : o.children) {
    const Vec3 scale = c->transform().lossyScale();
    if (scale != c->builtScale_ || !c->shape_) {
      c->builtScale_ = scale;
      c->shape_ = c->buildShape(scale);
    }
    if (!b.isKinematic_ && c->shape_->isConcave()) {
      Log::warningf("\"{}\": a moving body needs convex shapes; mark its mesh collider convex",
                    c->gameObject().name());
    }
    compound->addChildShape(toLocal * colliderPose(*c), c->shape_.get());
    c->seenVersion_ = c->transform().version();
  }
  if (o.children.empty()) compound->addChildShape(btTransform::getIdentity(), o.placeholder.get());
  // Compounds cost Bullet a layer of work per pair; the common single box or sphere skips it.
  o.direct = o.children.size() == 1 && &o.children[0]->gameObject() == &b.gameObject() &&
             o.children[0]->center_ == Vec3(0);
  o.object->setCollisionShape(o.direct ? o.children[0]->shape_.get() : compound.get());
  o.compound = std::move(compound);
  updateBodyMass(b);
}

void PhysicsSystem::bodySettingsChanged(RigidBody& b) {
  if (!b.object_) return;
  auto* rb = b.bullet();
  // A body changing mode starts from where its transform is.
  rb->setWorldTransform(
      btTransform(toBt(b.transform().rotation()), toBt(b.transform().position())));
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  b.object_->seenVersion = b.transform().version();
  updateBodyMass(b);
}

void PhysicsSystem::updateBodyMass(RigidBody& b) {
  PhysObject& o = *b.object_;
  auto* rb = static_cast<btRigidBody*>(o.object.get());
  removeFromWorld(o);
  const bool wasKinematic = rb->getCollisionFlags() & btCollisionObject::CF_KINEMATIC_OBJECT;
  int flags = rb->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (b.isKinematic_) {
    rb->setMassProps(0, btVector3(0, 0, 0));
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    const float mass = std::max(b.mass_, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!o.children.empty()) o.object->getCollisionShape()->calculateLocalInertia(mass, inertia);
    rb->setMassProps(mass, inertia);
    // Bullet gives kinematic bodies the velocity of their motion; a dropped item starts still.
    if (wasKinematic) {
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  }
  if (b.useGravity_) {
    rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(btVector3(0, 0, 0));
  }
  rb->setCollisionFlags(flags);
  rb->updateInertiaTensor();
  // Drag as exponential decay per second, close to 1/(1 + drag dt) at game step lengths.
  rb->setDamping(1 - std::exp(-std::max(b.drag_, 0.0f)),
                 1 - std::exp(-std::max(b.angularDrag_, 0.0f)));
  rb->setAngularFactor(b.freezeRotation_ ? 0.0f : 1.0f);
  if (b.freezeRotation_) rb->setAngularVelocity(btVector3(0, 0, 0));
  addToWorld(o);
}

// ---- the step ----

void PhysicsSystem::fixedStep(float dt) {
  ++step_;
  syncBeforeStep();
  for (RigidBody* b : bodies_) b->velocityBeforeStep_ = fromBt(b->bullet()->getLinearVelocity());
  dynamics_->stepSimulation(dt, 0);
  writeBack();
  gatherContacts();
  dispatchEvents();
}

void PhysicsSystem::syncBeforeStep() {
  std::vector<Collider*> rehome;
  for (size_t i = 0; i < objects_.size(); ++i) {
    PhysObject& o = *objects_[i];
    if (o.kind == PhysObject::Single) {
      Collider& c = *o.collider;
      const GameObject& go = c.gameObject();
      if (go.layer() != o.layer) {
        o.layer = go.layer();
        refilter(o);
      }
      const uint64_t v = c.transform().version();
      if (v == c.seenVersion_) continue;
      c.seenVersion_ = v;
      o.seenVersion = v;
      if (!o.mover && findOwnerBody(c, nullptr) != o.body) {
        rehome.push_back(&c);
        continue;
      }
      if (c.transform().lossyScale() != c.builtScale_) {
        rebuildShape(c);
      } else {
        placeSingle(o);
      }
      continue;
    }
    RigidBody& b = *o.body;
    auto* rb = static_cast<btRigidBody*>(o.object.get());
    if (b.gameObject().layer() != o.layer) {
      o.layer = b.gameObject().layer();
      refilter(o);
    }
    const uint64_t v = b.transform().version();
    if (v == o.seenVersion) continue;
    o.seenVersion = v;
    // Moved by code (or by a moving parent).
    rb->setWorldTransform(
        btTransform(toBt(b.transform().rotation()), toBt(b.transform().position())));
    if (!b.isKinematic_) {
      rb->setInterpolationWorldTransform(rb->getWorldTransform());
      rb->activate(true);
    }
    if (o.inWorld) dynamics_->updateSingleAabb(rb);
    bool rebuild = false;
    for (size_t k = 0; k < o.children.size(); ++k) {
      Collider& c = *o.children[k];
      const uint64_t cv = c.transform().version();
      if (cv == c.seenVersion_) continue;
      c.seenVersion_ = cv;
      if (&c.gameObject() != &b.gameObject() && findOwnerBody(c, nullptr) != &b) {
        rehome.push_back(&c);
        continue;
      }
      if (c.transform().lossyScale() != c.builtScale_) rebuild = true;
      if (&c.gameObject() != &b.gameObject() && !o.direct) {
        const btTransform local = rb->getWorldTransform().inverse() * colliderPose(c);
        const btTransform& old = o.compound->getChildTransform(static_cast<int>(k));
        if (!(local.getOrigin() - old.getOrigin()).fuzzyZero() ||
            !(local.getBasis() == old.getBasis())) {
          o.compound->updateChildTransform(static_cast<int>(k), local, true);
        }
      }
    }
    if (rebuild) rebuildBody(o);
  }
  for (Collider* c : rehome) {
    if (!c->system_) continue;
    detach(*c);
    attach(*c, findOwnerBody(*c, nullptr));
  }
}

void PhysicsSystem::writeBack() {
  for (RigidBody* b : bodies_) {
    if (b->isKinematic_) continue;
    auto* rb = b->bullet();
    if (!rb->isActive()) continue;
    const btTransform& pose = rb->getWorldTransform();
    Transform& t = b->transform();
    t.setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
    b->object_->seenVersion = t.version();
    for (Collider* c : b->object_->children) {
      if (&c->transform() == &t) c->seenVersion_ = t.version();
    }
  }
}

void PhysicsSystem::gatherContacts() {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const PhysObject* oa = physOf(m->getBody0());
    const PhysObject* ob = physOf(m->getBody1());
    if (!oa || !ob) continue;
    const bool trigger = oa->trigger || ob->trigger;
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      const float dist = p.getDistance();
      if (dist > (trigger ? 0.0f : kContactOffset)) continue;
      Collider* ca = resolve(*oa, p.m_index0);
      Collider* cb = resolve(*ob, p.m_index1);
      if (!ca || !cb || ca == cb) continue;
      const uint64_t key = pairKey(*ca, *cb);
      if (!ignoredPairs_.empty() && ignoredPairs_.count(key)) continue;
      // Compound children keep their own layers for contacts.
      if (oa->kind == PhysObject::Body || ob->kind == PhysObject::Body) {
        if (!layersCollide(ca->gameObject().layer(), cb->gameObject().layer())) continue;
      }
      const bool swapped = ca->id_ > cb->id_;
      if (swapped) std::swap(ca, cb);
      PairState& st = pairs_[key];
      if (st.seenStep != step_) {
        if (!st.a) {
          st.a = ca;
          st.b = cb;
          st.trigger = trigger;
        }
        st.seenStep = step_;
        st.contacts.clear();
        st.impulse = Vec3(0);
      }
      if (trigger) continue;
      // Bullet's normal points from body 1 towards body 0.
      const Vec3 normal = fromBt(p.m_normalWorldOnB) * (swapped ? -1.0f : 1.0f);
      ContactPoint cp;
      cp.point = fromBt(p.getPositionWorldOnB());
      cp.normal = normal;
      cp.separation = dist;
      cp.thisCollider = ca;
      cp.otherCollider = cb;
      st.contacts.push_back(cp);
      st.impulse += normal * p.getAppliedImpulse();
    }
  }
  events_.clear();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairState& st = it->second;
    if (!st.a || !st.b) {
      it = pairs_.erase(it);
      continue;
    }
    if (st.seenStep == step_) {
      events_.push_back(
          {st.entered ? EventKind::Stay : EventKind::Enter, st.trigger, it->first, st.a, st.b});
      ++it;
    } else {
      if (st.entered) events_.push_back({EventKind::Exit, st.trigger, it->first, st.a, st.b});
      it = pairs_.erase(it);
    }
  }
}

void PhysicsSystem::dispatchEvents() {
  ++dispatching_;
  // Exits first so that a collider leaving one zone and entering another is told in that order.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < events_.size(); ++i) {
      const bool exit = events_[i].kind == EventKind::Exit;
      if (exit == (pass == 0)) dispatch(events_[i]);
    }
  }
  --dispatching_;
  events_.clear();
}

void PhysicsSystem::dispatch(const Event& e) {
  Collider* a = e.a.get();
  Collider* b = e.b.get();
  if (!a || !b) return;
  PairState* st = nullptr;
  if (e.kind != EventKind::Exit) {
    auto it = pairs_.find(e.key);
    if (it == pairs_.end()) return;  // exited by an earlier callback
    st = &it->second;
    st->entered = true;
  }
  if (e.trigger) {
    sendTrigger(e.kind, *a, *b);
    if (e.a && e.b) sendTrigger(e.kind, *b, *a);
    return;
  }
  fillCollision(collisionScratch_, st, *a, *b, true);
  sendCollision(e.kind, *a, collisionScratch_);
  if (!e.a || !e.b) return;
  if (st) {
    auto it = pairs_.find(e.key);
    st = it == pairs_.end() ? nullptr : &it->second;
  }
  fillCollision(collisionScratch_, st, *b, *a, false);
  sendCollision(e.kind, *b, collisionScratch_);
}

namespace {
// Components on the collider's object, then on its body's object where that differs.
template <class Fn>
void forEachReceiver(std::vector<Ref<Component>>& stack, Collider& self, RigidBody* body, Fn&& fn) {
  const size_t start = stack.size();
  for (const auto& c : self.gameObject().components()) stack.emplace_back(c.get());
  if (body && &body->gameObject() != &self.gameObject()) {
    for (const auto& c : body->gameObject().components()) stack.emplace_back(c.get());
  }
  for (size_t i = start; i < stack.size(); ++i) {
    if (Component* c = stack[i].get()) fn(*c);
  }
  stack.resize(start);
}
}  // namespace

void PhysicsSystem::sendTrigger(EventKind kind, Collider& self, Collider& other) {
  Ref<Collider> otherRef(&other);
  forEachReceiver(receivers_, self, bodyOf(self), [&](Component& c) {
    Collider* o = otherRef.get();
    if (!o) return;
    switch (kind) {
      case EventKind::Enter: c.onTriggerEnter(*o); break;
      case EventKind::Stay: c.onTriggerStay(*o); break;
      case EventKind::Exit: c.onTriggerExit(*o); break;
    }
  });
}

void PhysicsSystem::sendCollision(EventKind kind, Collider& self, const Collision& info) {
  Ref<Collider> otherRef(info.collider);
  forEachReceiver(receivers_, self, bodyOf(self), [&](Component& c) {
    if (!otherRef) return;
    switch (kind) {
      case EventKind::Enter: c.onCollisionEnter(info); break;
      case EventKind::Stay: c.onCollisionStay(info); break;
      case EventKind::Exit: c.onCollisionExit(info); break;
    }
  });
}

void PhysicsSystem::fillCollision(Collision& out, const PairState* st, Collider& self,
                                  Collider& other, bool selfIsA) {
  out.collider = &other;
  out.rigidbody = bodyOf(other);
  out.transform = &other.transform();
  out.gameObject = &other.gameObject();
  out.contacts.clear();
  out.impulse = Vec3(0);
  if (st) {
    for (ContactPoint cp : st->contacts) {
      if (!selfIsA) {
        cp.normal = -cp.normal;
        std::swap(cp.thisCollider, cp.otherCollider);
      }
      out.contacts.push_back(cp);
    }
    out.impulse = selfIsA ? st->impulse : -st->impulse;
  }
  RigidBody* sb = bodyOf(self);
  const Vec3 vs = sb ? sb->velocityBeforeStep_ : Vec3(0);
  const Vec3 vo = out.rigidbody ? out.rigidbody->velocityBeforeStep_ : Vec3(0);
  out.relativeVelocity = vo - vs;
}

void PhysicsSystem::exitPairsOf(Collider& c, bool callbacks) {
  std::vector<PairState> gone;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.a == &c || it->second.b == &c) {
      if (it->second.entered) gone.push_back(std::move(it->second));
      it = pairs_.erase(it);
    } else {
      ++it;
    }
  }
  if (!callbacks) return;
  for (PairState& st : gone) {
    Collider* a = st.a.get();
    Collider* b = st.b.get();
    if (!a || !b) continue;
    if (st.trigger) {
      sendTrigger(EventKind::Exit, *a, *b);
      if (st.a && st.b) sendTrigger(EventKind::Exit, *b, *a);
      continue;
    }
    Collision info;
    fillCollision(info, nullptr, *a, *b, true);
    sendCollision(EventKind::Exit, *a, info);
    if (!st.a || !st.b) continue;
    fillCollision(info, nullptr, *b, *a, false);
    sendCollision(EventKind::Exit, *b, info);
  }
}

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
  float t0 = -1e30f, t1 = best;
  int axis = -1;
  float sign = 0;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(ld[k]) < 1e-12f) {
      if (lf[k] < -half[k] || lf[k] > half[k]) return false;
      continue;
    }
    const float inv = 1.0f / ld[k];
    float a = (-half[k] - lf[k]) * inv, b = (half[k] - lf[k]) * inv;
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
  if (axis < 0 || t0 < 0 || t0 >= best) return false;
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  normal = basis * n;
  t = t0;
  return true;
}

bool raySphere(const btVector3& from, const btVector3& dir, const btVector3& center, float r,
               float best, float& t, btVector3& normal) {
  const btVector3 m = from - center;
  const float c = m.length2() - r * r;
  if (c < 0) return false;
  const float a = dir.length2();
  const float b = m.dot(dir);
  const float disc = b * b - a * c;
  if (b > 0 || disc < 0) return false;
  t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t >= best) return false;
  normal = (m + dir * t) / r;
  return true;
}

}  // namespace

bool PhysicsSystem::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                            int layerMask, QueryTriggers triggers) {
  const float len = glm::length(direction);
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
    Collider* c =
        po->kind == PhysObject::Single ? po->collider : (po->direct ? po->children[0] : nullptr);
    const btCollisionShape* shape = obj->getCollisionShape();
    float t;
    btVector3 n;
    if (c && shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      if (!q.accepts(c)) return;
      const auto* box = static_cast<const btBoxShape*>(shape);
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
    fallback.hit = nullptr;
    btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(obj), shape,
                                    obj->getWorldTransform(), fallback);
    if (fallback.hit && fallback.m_closestHitFraction < best) {
      best = fallback.m_closestHitFraction;
      bestCollider = fallback.hit;
      bestNormal = fallback.m_hitNormalWorld.normalized();
    }
  };
  for (const btDbvt& tree : broadphase_->m_sets) {
    if (!tree.m_root) continue;
    rayStack_.clear();
    rayStack_.push_back(tree.m_root);
    while (!rayStack_.empty()) {
      const btDbvtNode* node = rayStack_.back();
      rayStack_.pop_back();
      float tmin;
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
  fillHit(hit, bestCollider, from + dir * best, bestNormal, best * dist);
  return true;
}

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
      const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                             : r.m_collisionObject->getWorldTransform().getBasis() *
                                                   r.m_hitNormalLocal;
      RaycastHit h;
      self->fillHit(h, c, from.lerp(to, r.m_hitFraction), n.normalized(), r.m_hitFraction * length);
      hits->push_back(h);
      return m_closestHitFraction;  // keep going: every hit counts
    }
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
  std::sort(out.begin(), out.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

bool PhysicsSystem::sweep(const btConvexShape& shape, const btTransform& from,
                          const btTransform& to, float maxDistance, RaycastHit& hit, int layerMask,
                          QueryTriggers triggers) {
  ClosestSweep cb(from.getOrigin(), to.getOrigin(),
                  QueryMask{layerMask, triggers == QueryTriggers::Collide});
  dynamics_->convexSweepTest(&shape, from, to, cb);
  if (!cb.hasHit() || !cb.hit) return false;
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
  const float h = glm::length(axis);
  btCapsuleShape capsule(radius, h);
  // Bullet's capsule lies along Y.
  const Quat rot = h > 1e-6f ? glm::rotation(kUp, axis / h) : Quat(1, 0, 0, 0);
  const Vec3 mid = (point1 + point2) * 0.5f;
  const btTransform from(toBt(rot), toBt(mid));
  const btTransform to(toBt(rot), toBt(mid + direction * (dist / len)));
  return sweep(capsule, from, to, dist, hit, layerMask, triggers);
}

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
      if (cp.getDistance() > 0) return 0;
      const bool firstIsProbe = w0->getCollisionObject() == probe;
      const btCollisionObject* other =
          firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
      const PhysObject* po = physOf(other);
      if (!po) return 0;
      Collider* c = resolve(*po, firstIsProbe ? index1 : index0);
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
