/*
 * Measures the engine's ray casts and physics steps beside the same kind of work handed straight
 * to Bullet, so the gap between each pair shows what the engine's layer costs. The two ray
 * benchmarks build the same seeded room and cycle through the same rays. The two step benchmarks
 * take their positions from one layout, keep the bodies awake and run 50 untimed steps before the
 * clock starts. Counters report the hit rate and the callbacks received, to show that the load was
 * real.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace ah {

// Counts the callbacks it gets, so that reporting has a receiver to reach.
class BenchContactCounter : public Behaviour {
  AH_COMPONENT(BenchContactCounter, Behaviour)

 public:
  int count = 0;
  void onTriggerStay(Collider&) override { ++count; }
  void onCollisionStay(const Collision& c) override {
    // Adds contact points, not calls: a crate resting on four points adds 4 per callback, while a
    // trigger overlap adds 1.
    count += static_cast<int>(c.contacts.size());
  }
};

namespace {

btVector3 bt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}

struct Ray {
  Vec3 from, to;
};

// A 40 x 10 x 40 room of 500 static boxes, and rays between random points inside it.
struct RayRoom {
  RayRoom() {
    World::setCurrent(&world);
    // The fixed seed gives both ray benchmarks identical boxes and rays, so their hit rates can be
    // compared.
    Random random(7);
    auto box = [&](Vec3 pos, Vec3 size) {
      GameObject& o = world.createObject("box");
      o.transform().setPosition(pos);
      o.addComponent<BoxCollider>().setSize(size);
    };
    // Sizes are full extents: the floor slab, 1 thick and centred at -0.5, has its top at y = 0,
    // and the ceiling's underside is at 10.
    box({0, -0.5f, 0}, {40, 1, 40});
    box({0, 10.5f, 0}, {40, 1, 40});
    box({-20.5f, 5, 0}, {1, 10, 40});
    box({20.5f, 5, 0}, {1, 10, 40});
    box({0, 5, -20.5f}, {40, 10, 1});
    box({0, 5, 20.5f}, {40, 10, 1});
    // Starts at 6 because the six slabs of the shell count towards the 500.
    for (int i = 6; i < 500; ++i) {
      box({random.range(-19.0f, 19.0f), random.range(0.0f, 9.0f), random.range(-19.0f, 19.0f)},
          {random.range(0.2f, 1.5f), random.range(0.2f, 2.0f), random.range(0.2f, 1.5f)});
    }
    for (int i = 0; i < 1024; ++i) {
      const Vec3 a(random.range(-19.0f, 19.0f), random.range(0.5f, 9.5f),
                   random.range(-19.0f, 19.0f));
      const Vec3 b(random.range(-19.0f, 19.0f), random.range(0.5f, 9.5f),
                   random.range(-19.0f, 19.0f));
      rays.push_back({a, b});
    }
    world.step(0.02f);
  }
  World world;
  std::vector<Ray> rays;
};

void BM_Raycast(benchmark::State& state) {
  LogCapture quiet;
  RayRoom room;
  PhysicsSystem& physics = room.world.system<PhysicsSystem>();
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division and works only while the ray count is 1024, a
    // power of two: cast 1024 uses ray 0 again.
    const Ray& r = room.rays[i++ & 1023];
    RaycastHit hit;
    // The ray's own length is passed as the reach, so the cast covers the same segment as the raw
    // Bullet one.
    hits += physics.raycast(r.from, r.to - r.from, hit, glm::length(r.to - r.from));
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hit%"] = 100.0 * hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

void BM_RaycastRawBullet(benchmark::State& state) {
  LogCapture quiet;
  RayRoom room;
  btDiscreteDynamicsWorld& bullet = room.world.system<PhysicsSystem>().bulletWorld();
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    const Ray& r = room.rays[i++ & 1023];
    const btVector3 from = bt(r.from), to = bt(r.to);
    // The callback needs the end points as well as rayTest does: Bullet reports a hit as a
    // fraction of the ray, and the callback interpolates the hit point from its own copies.
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    bullet.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
  }
  state.counters["hit%"] = 100.0 * hits / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastRawBullet);

// Where the bodies of the step benchmarks sit: two layers of boxes on a floor, the lower layer
// partly inside trigger zones.
struct Layout {
  explicit Layout(int n) {
    for (int i = 0; i < n; ++i) {
      const int layer = i % 2;
      const int k = i / 2;
      // Bodies come in stacked pairs, ten pairs to a row. For i = 47, layer is 1 and k is 23,
      // giving (-2.4, 0.75, -3.6). Crates are 0.5 high, so the lower layer starts on the floor at
      // y = 0 and the upper one touches its top.
      bodies.push_back(Vec3((k % 10) * 1.2f - 6, 0.25f + layer * 0.5f, (k / 10) * 1.2f - 6));
    }
    // With the 2 x 1 x 2 size both step benchmarks give them, zones span z from -7 to -5, around
    // the first row of crates at z = -6. Those from x = 8.4 onwards start clear of the crates.
    for (int i = 0; i < 10; ++i) zones.push_back(Vec3(i * 2.4f - 6, 0.5f, -6));
  }
  std::vector<Vec3> bodies;
  std::vector<Vec3> zones;
};

constexpr float kStep = 0.02f;

// Reaches only bodies already in the world, so call it after they have been added.
void keepAwake(btDiscreteDynamicsWorld& w) {
  // Resting bodies would fall asleep and make the step look cheaper than play is.
  for (int i = 0; i < w.getNumCollisionObjects(); ++i) {
    btCollisionObject* o = w.getCollisionObjectArray()[i];
    // upcast gives null for plain collision objects, such as the raw benchmark's floor and zones.
    if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) {
      rb->setActivationState(DISABLE_DEACTIVATION);
    }
  }
}

void BM_PhysicsStep(benchmark::State& state) {
  LogCapture quiet;
  World world;
  World::setCurrent(&world);
  const Layout layout(static_cast<int>(state.range(0)));
  GameObject& floor = world.createObject("floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().setSize({40, 1, 40});
  for (const Vec3& z : layout.zones) {
    GameObject& o = world.createObject("zone");
    o.transform().setPosition(z);
    auto& c = o.addComponent<BoxCollider>();
    c.setSize({2, 1, 2});
    c.setTrigger(true);
    o.addComponent<BenchContactCounter>();
  }
  for (const Vec3& p : layout.bodies) {
    GameObject& o = world.createObject("crate");
    o.transform().setPosition(p);
    o.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    o.addComponent<RigidBody>();
    o.addComponent<BenchContactCounter>();
  }
  PhysicsSystem& physics = world.system<PhysicsSystem>();
  keepAwake(physics.bulletWorld());
  // Steps physics directly, not through whole world frames, so that other systems stay out of the
  // timing.
  for (int i = 0; i < 50; ++i) physics.fixedStep(kStep);
  for (auto _ : state) physics.fixedStep(kStep);
  int reports = 0;
  for (auto* c : world.findComponents<BenchContactCounter>()) reports += c->count;
  // The counters also ran during the 50 warm-up steps, so those belong in the divisor.
  state.counters["reports/step"] =
      static_cast<double>(reports) / static_cast<double>(state.iterations() + 50);
}
BENCHMARK(BM_PhysicsStep)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepRawBullet(benchmark::State& state) {
  const Layout layout(static_cast<int>(state.range(0)));
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // The world keeps pointers to the four objects above; declared last, it is destroyed before
  // them.
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bounding boxes are refreshed only for active objects, so the static floor and zones cost
  // nothing here.
  world.setForceUpdateAllAabbs(false);
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  // Takes half extents, unlike setSize: {20, 0.5, 20} here is the engine benchmark's {40, 1, 40}
  // floor. The shapes vector owns each shape, since Bullet only points to it.
  auto addStatic = [&](const Vec3& pos, const Vec3& half, bool trigger) {
    shapes.push_back(std::make_unique<btBoxShape>(bt(half)));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(pos)));
    // Triggers must meet the bodies: give them the bodies' group.
    if (trigger)
      o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // The mask leaves out the static group, so the floor and zones are never paired with each
    // other.
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.push_back(std::move(o));
  };
  addStatic({0, -0.5f, 0}, {20, 0.5f, 20}, false);
  for (const Vec3& z : layout.zones) addStatic(z, {1, 0.5f, 1}, true);
  btBoxShape crate(btVector3(0.25f, 0.25f, 0.25f));
  btVector3 inertia;
  crate.calculateLocalInertia(1, inertia);
  for (const Vec3& p : layout.bodies) {
    auto rb = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &crate, inertia));
    // There is no motion state to supply a pose, so it is set by hand, before addRigidBody
    // computes the body's bounding box from it.
    rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(p)));
    world.addRigidBody(rb.get());
    objects.push_back(std::move(rb));
  }
  keepAwake(world);
  // Zero substeps makes Bullet advance by exactly kStep in one go, with no accumulated time or
  // interpolation.
  for (int i = 0; i < 50; ++i) world.stepSimulation(kStep, 0);
  int contacts = 0;
  for (auto _ : state) {
    world.stepSimulation(kStep, 0);
    // The least a game does with contacts: look at each manifold once.
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
    }
  }
  benchmark::DoNotOptimize(contacts);
  // The objects vector is destroyed before the world, whose destructor would otherwise visit freed
  // objects.
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_PhysicsStepRawBullet)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ah
