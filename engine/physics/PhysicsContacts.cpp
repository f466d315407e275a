/*
 * Runs one physics step and turns Bullet's contacts into Enter, Stay and Exit callbacks.
 * Transforms changed by code go into Bullet, the simulation runs, poses come back, and contact
 * points are then grouped into one PairState per pair of colliders. pairs_ lasts from step to
 * step, and comparing its stamps with step_ tells new, continuing and ended contacts apart.
 * Callbacks may destroy colliders or change pairs_, so references and lookups are tested again
 * after each one.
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

// ---- the step ----

void PhysicsSystem::fixedStep(float dt) {
  // The new number marks pairs seen in this step; any pair left with an older stamp has ended.
  ++step_;
  syncBeforeStep();
  // Kept because the solver changes velocities on contact, while callbacks report the approach
  // speed.
  for (RigidBody* b : bodies_) b->velocityBeforeStep_ = fromBt(b->bullet()->getLinearVelocity());
  // Zero substeps makes Bullet advance by exactly dt, with no accumulator of its own.
  dynamics_->stepSimulation(dt, 0);
  writeBack();
  gatherContacts();
  dispatchEvents();
}

// Compares stored transform versions with current ones and updates just what changed: a pose, a
// shape whose scale differs, or the owning body.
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
        // Put off until after the loop, because detach and attach add and remove entries in
        // objects_.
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
    // A kinematic body keeps its old interpolation pose, from which Bullet derives its velocity. A
    // dynamic one is teleported instead: both poses match and it is woken.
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
      // A collider on the body's own object moves with it, so its local pose does not change.
      if (&c.gameObject() != &b.gameObject() && !o.direct) {
        const btTransform local = rb->getWorldTransform().inverse() * colliderPose(c);
        const btTransform& old = o.compound->getChildTransform(static_cast<int>(k));
        // Moving the whole hierarchy leaves local poses the same, and this avoids refreshing the
        // compound for nothing.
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
    // A sleeping body has not moved, so its transform is left alone.
    if (!rb->isActive()) continue;
    const btTransform& pose = rb->getWorldTransform();
    Transform& t = b->transform();
    t.setPositionAndRotation(fromBt(pose.getOrigin()), fromBt(pose.getRotation()));
    // Without this the next sync would take the simulation's own write for a move made by code.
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
      // Triggers count only when touching or overlapping; solids count from a gap of
      // kContactOffset.
      if (dist > (trigger ? 0.0f : kContactOffset)) continue;
      // Resolved for each point, since one manifold can cover several children of a compound and
      // so feed several pairs.
      Collider* ca = resolve(*oa, p.m_index0);
      Collider* cb = resolve(*ob, p.m_index1);
      if (!ca || !cb || ca == cb) continue;
      const uint64_t key = pairKey(*ca, *cb);
      if (!ignoredPairs_.empty() && ignoredPairs_.count(key)) continue;
      // Compound children keep their own layers for contacts.
      if (oa->kind == PhysObject::Body || ob->kind == PhysObject::Body) {
        if (!layersCollide(ca->gameObject().layer(), cb->gameObject().layer())) continue;
      }
      // The lower id is always `a`, so a pair keeps its sides whichever order Bullet reports. The
      // normal is flipped to match.
      const bool swapped = ca->id_ > cb->id_;
      if (swapped) std::swap(ca, cb);
      PairState& st = pairs_[key];
      // The first point of a pair in this step clears the last step's contacts; later points, even
      // from another manifold, add to them.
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
      // Summed along the normals towards `a`, so this is the impulse on `a`.
      st.impulse += normal * p.getAppliedImpulse();
    }
  }
  events_.clear();
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairState& st = it->second;
    // One collider no longer exists, so the pair goes without an Exit.
    if (!st.a || !st.b) {
      it = pairs_.erase(it);
      continue;
    }
    // `entered` is set on delivery, not here, so a pair stays an Enter until dispatch has handled
    // it.
    if (st.seenStep == step_) {
      events_.push_back(
          {st.entered ? EventKind::Stay : EventKind::Enter, st.trigger, it->first, st.a, st.b});
      ++it;
    } else {
      // No Exit is sent for a pair whose Enter was never delivered.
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

// Tells both sides of one event, `a` first. Either collider may have been destroyed by an earlier
// callback, in which case the rest is skipped.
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
    // The first callback may have destroyed either collider.
    if (e.a && e.b) sendTrigger(e.kind, *b, *a);
    return;
  }
  fillCollision(collisionScratch_, st, *a, *b, true);
  sendCollision(e.kind, *a, collisionScratch_);
  if (!e.a || !e.b) return;
  if (st) {
    // The callbacks above can erase the pair, so the old pointer may dangle. If it is gone, the
    // second side is told with no contacts and zero impulse.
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
  // The stack is shared by nested calls: a callback that triggers more callbacks adds above this
  // mark and trims back to its own start.
  const size_t start = stack.size();
  // Copied as references first, because a callback may add or remove components on the object
  // being walked.
  for (const auto& c : self.gameObject().components()) stack.emplace_back(c.get());
  if (body && &body->gameObject() != &self.gameObject()) {
    for (const auto& c : body->gameObject().components()) stack.emplace_back(c.get());
  }
  // Indexed access, as a nested call can reallocate the stack.
  for (size_t i = start; i < stack.size(); ++i) {
    if (Component* c = stack[i].get()) fn(*c);
  }
  stack.resize(start);
}
}  // namespace

void PhysicsSystem::sendTrigger(EventKind kind, Collider& self, Collider& other) {
  // Tested before each receiver, since an earlier one may have destroyed the other collider.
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
    // Copied by value: the stored contacts stay in the view of `a`, and only the copy is turned
    // round for `b`.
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
  // A side with no body counts as still: falling at (0, -3, 0) onto static ground gives (0, 3, 0).
  out.relativeVelocity = vo - vs;
}

// Drops every pair of the collider, with or without callbacks, so none is left to be reported
// later.
void PhysicsSystem::exitPairsOf(Collider& c, bool callbacks) {
  std::vector<PairState> gone;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.a == &c || it->second.b == &c) {
      // Pairs are moved out and erased before any callback runs, since callbacks may change
      // pairs_.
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
    // A local, not collisionScratch_, because this can run inside a callback that is still reading
    // the scratch.
    Collision info;
    // The null state leaves contacts empty and impulse zero for an Exit.
    fillCollision(info, nullptr, *a, *b, true);
    sendCollision(EventKind::Exit, *a, info);
    if (!st.a || !st.b) continue;
    fillCollision(info, nullptr, *b, *a, false);
    sendCollision(EventKind::Exit, *b, info);
  }
}

}  // namespace ah
