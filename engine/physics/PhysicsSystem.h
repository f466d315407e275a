#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

class Collider;
class RigidBody;
class CharacterMover;

// One Bullet collision object and what it stands for: a single collider (static, a trigger, a
// character capsule) or a rigid body whose solid colliders form its compound shape.
struct PhysObject {
  enum Kind { Single, Body };
  Kind kind = Single;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
  Collider* collider = nullptr;               // Single
  RigidBody* body = nullptr;                  // the body itself, or the body a trigger rides on
  std::vector<Collider*> children;            // Body: solid colliders by compound index
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;  // keeps a body with no solid shape valid
  // A body of one centred collider on its own object uses that shape without a compound.
  bool direct = false;
  uint64_t seenVersion = 0;
  int layer = 0;
  bool trigger = false;
  bool mover = false;
  bool inWorld = false;
  size_t slot = 0;  // index in PhysicsSystem::objects_
};

// Owns the Bullet world of one game world: steps it, keeps it in sync with the transforms and
// reports trigger and collision contacts to components.
//
// Which pairs report: a trigger reports against any collider (trigger or not) when at least one
// of the two moves, that is has a rigid body (kinematic counts) or is a character mover; two
// solid colliders report a collision when at least one has a dynamic body. The layer matrix and
// ignored pairs stop both kinds. Callbacks reach every component of each collider's object, and
// of its body's object where that is another one, enabled or not; exits are also reported when
// a collider is disabled, deactivated or destroyed.
class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  void fixedStep(float dt) override;
  // Brings Bullet up to date with transforms moved since the last step, for queries that must
  // see them before the next one.
  void syncTransforms() { syncBeforeStep(); }

  Vec3 gravity() const { return gravity_; }
  void setGravity(Vec3 g);

  // --- filtering ---
  void ignoreLayerCollision(int a, int b, bool ignore = true);
  bool getIgnoreLayerCollision(int a, int b) const;
  // The layers a collider on `layer` collides with, as a query mask.
  int collisionMask(int layer) const { return static_cast<int>(~ignoredLayers_[layer & 31]); }
  void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool getIgnoreCollision(const Collider& a, const Collider& b) const;

  // --- queries ---
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1e30f,
               int layerMask = kDefaultRaycastLayers,
               QueryTriggers triggers = QueryTriggers::Ignore);
  // Sorted by distance, nearest first.
  std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = 1e30f,
                                     int layerMask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Ignore);
  bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                  float maxDistance = 1e30f, int layerMask = kDefaultRaycastLayers,
                  QueryTriggers triggers = QueryTriggers::Ignore);
  // A capsule between the centres of its two caps.
  bool capsuleCast(Vec3 point1, Vec3 point2, float radius, Vec3 direction, RaycastHit& hit,
                   float maxDistance = 1e30f, int layerMask = kDefaultRaycastLayers,
                   QueryTriggers triggers = QueryTriggers::Ignore);
  std::vector<Collider*> overlapSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Ignore);

  // --- for components ---
  void addCollider(Collider& c);
  // `callbacks` is false while the world tears down: nothing may run then.
  void removeCollider(Collider& c, bool callbacks);
  void colliderMoved(Collider& c);
  void rebuildShape(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b, bool callbacks);
  void bodySettingsChanged(RigidBody& b);
  RigidBody* bodyOf(const Collider& c) const;
  // The collider a Bullet object and a compound child index stand for.
  Collider* colliderAt(const btCollisionObject* o, int childIndex) const;
  // A character capsule moved by code: Bullet sees the new pose at once.
  void moverMoved(Collider& c);
  // Shared by sweeps that must treat a collider the way contacts would (the character mover).
  bool collidesWith(const Collider& self, const Collider& other) const;

  btDiscreteDynamicsWorld& bulletWorld() { return *dynamics_; }
  World& world() { return world_; }
  uint64_t stepCount() const { return step_; }

 private:
  friend struct PairFilter;
  struct PairState {
    Ref<Collider> a, b;
    uint64_t seenStep = 0;
    bool entered = false;
    bool trigger = false;
    std::vector<ContactPoint> contacts;  // normals point towards a
    Vec3 impulse{0};                     // on a
  };
  enum class EventKind : uint8_t { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    bool trigger;
    uint64_t key;
    Ref<Collider> a, b;
  };

  static uint64_t pairKey(const Collider& a, const Collider& b);
  bool pairAllowed(const PhysObject& a, const PhysObject& b) const;
  bool layersCollide(int a, int b) const { return !(ignoredLayers_[a] & (1u << b)); }

  PhysObject& newObject();
  void deleteObject(PhysObject& o);
  void addToWorld(PhysObject& o);
  void removeFromWorld(PhysObject& o);
  // Re-filters the pairs of one object after a rule that decides its pairs changed.
  void refilter(PhysObject& o);
  void refilterAll();
  btTransform colliderPose(Collider& c) const;
  void placeSingle(PhysObject& o);
  RigidBody* findOwnerBody(Collider& c, const RigidBody* skip) const;
  void attach(Collider& c, RigidBody* body);
  void detach(Collider& c);
  void rebuildBody(PhysObject& o);
  void updateBodyMass(RigidBody& b);
  void syncBeforeStep();
  void writeBack();
  void gatherContacts();
  void dispatchEvents();
  void dispatch(const Event& e);
  void sendTrigger(EventKind kind, Collider& self, Collider& other);
  void sendCollision(EventKind kind, Collider& self, const Collision& info);
  void fillCollision(Collision& out, const PairState* st, Collider& self, Collider& other,
                     bool selfIsA);
  void exitPairsOf(Collider& c, bool callbacks);
  void fillHit(RaycastHit& hit, Collider* c, const btVector3& point, const btVector3& normal,
               float distance) const;
  bool sweep(const btConvexShape& shape, const btTransform& from, const btTransform& to,
             float maxDistance, RaycastHit& hit, int layerMask, QueryTriggers triggers);

  World& world_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<PhysObject>> objects_;
  std::vector<RigidBody*> bodies_;
  Vec3 gravity_{0, -9.81f, 0};
  uint32_t ignoredLayers_[32] = {};
  std::unordered_set<uint64_t> ignoredPairs_;
  std::unordered_map<uint64_t, PairState> pairs_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> receivers_;
  std::vector<const btDbvtNode*> rayStack_;
  Collision collisionScratch_;
  uint64_t step_ = 0;
  int dispatching_ = 0;
};

}  // namespace ah
