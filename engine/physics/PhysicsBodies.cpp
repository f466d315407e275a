/*
 * Keeps Bullet's collision objects in step with the engine's colliders and bodies. A solid
 * collider under a body becomes a child of that body's compound shape; triggers, movers and
 * colliders with no body each get an object of their own. attach and detach move a collider
 * between these two forms, and rebuildBody remakes a compound from the current transforms. Bullet
 * holds only raw pointers to shapes, so an object leaves the world before its shape is replaced
 * and goes back in afterwards.
 */
#include <algorithm>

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

// ---- objects ----

PhysObject& PhysicsSystem::newObject() {
  // Held by unique_ptr so that a PhysObject keeps its address when the vector grows or is
  // reordered; colliders, bodies and Bullet's user pointers all point at it.
  objects_.push_back(std::make_unique<PhysObject>());
  objects_.back()->slot = objects_.size() - 1;
  return *objects_.back();
}

// Removes in constant time by swapping with the last entry. With 5 objects, deleting slot 1 moves
// the one at 4 into 1 and corrects its slot. The order of objects_ changes, so this must not run
// inside a loop over it, and `o` is gone afterwards.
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
    // Every object gets the same group and mask, so layer rules do not come from these arguments.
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
  // Bullet routes rigid bodies to their own removal from here, so one call serves both kinds.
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
  // Taking an object out of the world and back leaves its slot alone, so the loop is not
  // disturbed.
  for (auto& o : objects_) refilter(*o);
}

btTransform PhysicsSystem::colliderPose(Collider& c) const {
  const Transform& t = c.transform();
  const Quat r = t.rotation();
  // The centre is scaled, then rotated, then moved: position (10, 0, 0), centre (0, 1, 0) and
  // scale 2 with no rotation give (10, 2, 0). It uses the scale the shape was built with, so
  // offset and shape agree.
  const Vec3 p = t.position() + r * (c.center_ * c.builtScale_);
  // A character capsule stays upright whatever way its object faces.
  return btTransform(c.isMover() ? btQuaternion::getIdentity() : toBt(r), toBt(p));
}

void PhysicsSystem::placeSingle(PhysObject& o) {
  o.object->setWorldTransform(colliderPose(*o.collider));
  o.object->setInterpolationWorldTransform(o.object->getWorldTransform());
  // Bounds can be refreshed only for an object with a broadphase entry; outside the world, adding
  // it computes them.
  if (o.inWorld) dynamics_->updateSingleAabb(o.object.get());
}

// Walks from the collider's own object up to the root and returns the nearest body registered
// here. Bodies not registered with this system are passed over, so a collider may belong to one
// further up.
RigidBody* PhysicsSystem::findOwnerBody(Collider& c, const RigidBody* skip) const {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    RigidBody* rb = t->gameObject().getComponent<RigidBody>();
    if (rb && rb->system_ == this && rb != skip) return rb;
  }
  return nullptr;
}

// Also gives the body for a trigger that has its own object, since attach records it there. Null
// for a detached collider.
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
  // Version and scale are noted before the build so that the next sync does not take the collider
  // for one that has moved.
  c.seenVersion_ = c.transform().version();
  c.builtScale_ = c.transform().lossyScale();
  c.shape_ = c.buildShape(c.builtScale_);
  attach(c, c.isMover() ? nullptr : findOwnerBody(c, nullptr));
}

// Needs c.shape_ to be built and the collider to be detached. Passing a null body makes a
// free-standing object; a trigger under a body also gets its own object but remembers the body.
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
    // Follows a transform instead of being simulated, and must not fall asleep while it does.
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
  // -1 marks a collider with an object of its own; detach, rebuildShape and colliderMoved branch
  // on it.
  c.child_ = -1;
  placeSingle(o);
  addToWorld(o);
}

void PhysicsSystem::detach(Collider& c) {
  PhysObject* o = c.object_;
  if (!o) return;
  c.object_ = nullptr;
  // The collider was the object's only content, so the whole object goes.
  if (c.child_ < 0) {
    deleteObject(*o);
    return;
  }
  const size_t index = static_cast<size_t>(c.child_);
  c.child_ = -1;
  // Rebuilt from the old compound's poses: the world may be tearing down, transforms gone.
  removeFromWorld(*o);
  auto compound = std::make_unique<btCompoundShape>();
  // When the shape was used directly, the body has just this one collider and there is nothing to
  // copy.
  for (size_t i = 0; i < o->children.size() && !o->direct; ++i) {
    if (i == index) continue;
    compound->addChildShape(o->compound->getChildTransform(static_cast<int>(i)),
                            o->compound->getChildShape(static_cast<int>(i)));
  }
  o->children.erase(o->children.begin() + static_cast<std::ptrdiff_t>(index));
  // Closes the gap: after removing child 1 of 0, 1, 2, the old child 2 becomes 1. Indices must
  // match the order in the compound.
  for (size_t i = 0; i < o->children.size(); ++i) o->children[i]->child_ = static_cast<int>(i);
  if (o->children.empty())
    compound->addChildShape(btTransform::getIdentity(), o->placeholder.get());
  // The new shape is set before the next line frees the old compound.
  o->object->setCollisionShape(compound.get());
  o->compound = std::move(compound);
  o->direct = false;
  // Recomputes inertia for the remaining shapes and puts the body back into the world.
  updateBodyMass(*o->body);
}

void PhysicsSystem::removeCollider(Collider& c, bool callbacks) {
  if (!c.system_) return;
  // Exits are sent while the collider is still attached, so receivers can be found through its
  // body.
  exitPairsOf(c, callbacks);
  if (!c.system_) return;  // an exit callback may have removed it already
  detach(c);
  c.system_ = nullptr;
  // Freed only after detach, when no Bullet object refers to it.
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
  // Bullet is pointed at the new shape before the assignment below frees the old one.
  o.object->setCollisionShape(shape.get());
  c.shape_ = std::move(shape);
  placeSingle(o);
  addToWorld(o);
}

void PhysicsSystem::colliderMoved(Collider& c) {
  if (!c.object_) return;
  if (c.child_ >= 0) {
    // A full rebuild, because a changed centre can also decide whether the shape may be used
    // directly.
    rebuildBody(*c.object_);
  } else {
    placeSingle(*c.object_);
  }
}

void PhysicsSystem::moverMoved(Collider& c) {
  if (!c.object_) return;
  // Recording the version keeps the next syncBeforeStep from placing the mover a second time.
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
  // The floor keeps mass above zero, which Bullet would take as a static body.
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
    // A nearer body keeps its colliders.
    if (findOwnerBody(*c, nullptr) != &b) continue;
    detach(*c);
    if (c->isTrigger_) {
      attach(*c, &b);
    } else {
      // Joined by hand rather than through attach, so the compound is built once after the loop
      // and not once per collider.
      c->object_ = &o;
      c->child_ = static_cast<int>(o.children.size());
      o.children.push_back(c);
    }
  }
  rebuildBody(o);
  auto* body = b.bullet();
  // Velocities live on the component while it is unregistered, so those saved by removeBody come
  // back here.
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
    // Triggers of this body are not among its children and would otherwise keep a pointer to it.
    if (other->kind == PhysObject::Single && other->body == &b) members.push_back(other->collider);
  }
  std::erase(bodies_, &b);
  // Cleared first so that findOwnerBody no longer returns this body.
  b.system_ = nullptr;
  b.object_ = nullptr;
  for (Collider* c : o.children) {
    c->object_ = nullptr;
    c->child_ = -1;
  }
  o.children.clear();
  deleteObject(o);
  for (Collider* c : members) {
    // Only the triggers still have an object here; the children were unlinked above.
    if (c->object_) detach(*c);
    // With callbacks the colliders stay registered and their pairs are kept, so a lasting contact
    // carries on as Stay. Without them the colliders are unregistered as well and their pairs
    // dropped silently.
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
  // Shapes and the old compound are freed below while the Bullet object still points at them.
  removeFromWorld(o);
  const btTransform bodyPose(toBt(b.transform().rotation()), toBt(b.transform().position()));
  // Turns world poses into body space: an unrotated body at x = 5 with a collider at x = 7 gives a
  // child at x = 2.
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
  // Bullet still needs a shape when a body has no colliders.
  if (o.children.empty()) compound->addChildShape(btTransform::getIdentity(), o.placeholder.get());
  // Compounds cost Bullet a layer of work per pair; the common single box or sphere skips it.
  o.direct = o.children.size() == 1 && &o.children[0]->gameObject() == &b.gameObject() &&
             o.children[0]->center_ == Vec3(0);
  o.object->setCollisionShape(o.direct ? o.children[0]->shape_.get() : compound.get());
  o.compound = std::move(compound);
  updateBodyMass(b);
}

// Does nothing before registration; addBody reads the settings then.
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

// Applies mass, mode, gravity, drag and rotation settings, and always ends with the body in the
// world. Drag 1 becomes damping 0.632, and over a 0.02 s step Bullet scales velocity by (1 -
// 0.632)^0.02, about 0.98.
void PhysicsSystem::updateBodyMass(RigidBody& b) {
  PhysObject& o = *b.object_;
  auto* rb = static_cast<btRigidBody*>(o.object.get());
  // Bullet sorts bodies by static or moving when they are added, so a mode change needs a fresh
  // add.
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
    // With no colliders inertia stays zero, which Bullet treats as not turning under torque.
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
  // Set after setMassProps, which changes the static flag by itself according to the mass.
  rb->setCollisionFlags(flags);
  rb->updateInertiaTensor();
  // Drag as exponential decay per second, close to 1/(1 + drag dt) at game step lengths.
  rb->setDamping(1 - std::exp(-std::max(b.drag_, 0.0f)),
                 1 - std::exp(-std::max(b.angularDrag_, 0.0f)));
  rb->setAngularFactor(b.freezeRotation_ ? 0.0f : 1.0f);
  if (b.freezeRotation_) rb->setAngularVelocity(btVector3(0, 0, 0));
  addToWorld(o);
}

}  // namespace ah
