/*
 * Shared pieces for the physics tests: components that record or react to contacts, and helpers
 * that build boxes and floors in a TestWorld. ContactLog turns callbacks into strings which tests
 * compare as whole lists or count by text. The box helpers add no RigidBody, so what they build is
 * static until a test adds one.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// Writes every trigger and collision callback it gets as "enter:other" and so on.
class ContactLog : public Behaviour {
  AH_COMPONENT(ContactLog, Behaviour)

 public:
  std::vector<std::string> events;
  // Written on enter only, so it keeps the values of the impact while later stays and exits pass
  // by.
  Collision lastCollision;
  void onTriggerEnter(Collider& o) override { events.push_back("enter:" + o.gameObject().name()); }
  void onTriggerStay(Collider& o) override { events.push_back("stay:" + o.gameObject().name()); }
  void onTriggerExit(Collider& o) override { events.push_back("exit:" + o.gameObject().name()); }
  void onCollisionEnter(const Collision& c) override {
    // The leading c keeps collisions apart from triggers: count compares whole strings, so
    // "enter:box" never matches "center:box".
    events.push_back("center:" + c.gameObject->name());
    lastCollision = c;
  }
  void onCollisionStay(const Collision& c) override {
    events.push_back("cstay:" + c.gameObject->name());
  }
  void onCollisionExit(const Collision& c) override {
    events.push_back("cexit:" + c.gameObject->name());
  }
  int count(const std::string& e) const {
    int n = 0;
    for (const auto& x : events) n += x == e;
    return n;
  }
  bool has(const std::string& e) const { return count(e) > 0; }
};

// Destroys whatever enters its trigger, at once.
class DestroyOnEnter : public Behaviour {
  AH_COMPONENT(DestroyOnEnter, Behaviour)

 public:
  void onTriggerEnter(Collider& o) override { world().destroyImmediate(o.gameObject()); }
};

inline GameObject& makeBox(TestWorld& w, const std::string& name, Vec3 pos, Vec3 size,
                           int layer = 0) {
  GameObject& o = w.make(name);
  o.setLayer(layer);
  o.transform().setPosition(pos);
  o.addComponent<BoxCollider>().setSize(size);
  return o;
}

// The top face is at y = 0, so an upright box at rest has its centre at half its height.
inline GameObject& makeFloor(TestWorld& w) {
  return makeBox(w, "floor", {0, -0.5f, 0}, {40, 1, 40});
}

inline PhysicsSystem& physics(TestWorld& w) {
  return w->system<PhysicsSystem>();
}

}  // namespace ah::test
