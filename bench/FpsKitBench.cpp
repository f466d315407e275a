#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "kits/fps/DecalPool.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// A 60 x 60 m level mesh: a gently uneven floor of 2 m triangles, steps and walls merged in.
void buildLevel(World& world) {
  GameObject& level = world.createObject("Level");
  auto& mesh = level.addComponent<MeshCollider>();
  std::vector<Vec3> v;
  std::vector<int> idx;
  const int n = 30;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      v.push_back({x * 2.0f - 30.0f, 0.08f * std::sin(x * 0.7f) * std::cos(z * 0.5f), z * 2.0f - 30.0f});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  mesh.setTriangles(std::move(v), std::move(idx));
  for (int i = 0; i < 20; ++i) {
    mesh.addBox({-20.0f + 2.0f * i, 0.1f, 10.0f}, {1.5f, 0.2f, 1.5f});
    mesh.addBox({-20.0f + 2.0f * i, 1.5f, -12.0f}, {0.3f, 3.0f, 4.0f});
  }
}

// One frame of 32 walkers walking their circles: their movement, then one physics step (the
// ground check of each, and the physics world's step).
void BM_WalkerStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LogCapture quiet;
  ScopedPrefs prefs(PreferenceStore::inMemory());
  World world;
  World::setCurrent(&world);
  Time::setFixedDeltaTime(1.0f / 60.0f);
  buildLevel(world);
  std::vector<Walker*> walkers;
  for (int i = 0; i < count; ++i) {
    GameObject& o = world.createObject("Walker");
    o.setLayer(8);
    o.transform().setPosition({-21.0f + (i % 8) * 6.0f, 0.1f, -9.0f + (i / 8) * 6.0f});
    auto& m = o.addComponent<CharacterMover>();
    m.setRadius(0.35f);
    m.setCenter({0, 0.9f, 0});
    m.setHeight(1.8f);
    auto& w = o.addComponent<Walker>();
    w.inputY = 1.0f;
    w.inputX = 0.3f;
    walkers.push_back(&w);
  }
  for (int f = 0; f < 30; ++f) world.step(1.0f / 60.0f);
  int frame = 0;
  for (auto _ : state) {
    // Turn each a little so they walk circles over the bumps and the steps.
    for (size_t i = 0; i < walkers.size(); ++i)
      walkers[i]->transform().setRotation(quatFromEuler({0.0f, (frame + 13.0f * i) * 2.0f, 0.0f}));
    world.step(1.0f / 60.0f);
    ++frame;
  }
  benchmark::DoNotOptimize(walkers.front()->transform().position());
  World::setCurrent(nullptr);
}
BENCHMARK(BM_WalkerStep)->Arg(32)->Unit(benchmark::kMillisecond);


// One hitscan shot of the M1911 in the kit test room at the wall: the ray, the impact effect
// (burst and sound at the point) and a bullet mark from the pool.
void BM_WeaponFire(benchmark::State& state) {
  ScopedPrefs prefs(PreferenceStore::inMemory());
  test::TestWorld w;
  if (!w->loadSceneNow("demo_kit_room")) {
    state.SkipWithError("no test room");
    return;
  }
  w.frame();
  auto* inv = WeaponInventory::ofPlayer();
  inv->selectWeapon(2);
  w.runFor(1.0);
  Weapon* gun = inv->currentWeaponBehavior();
  gun->magazineSize = 0;  // fed from ammo, no reloads in the way
  gun->fireRate = 0.0f;
  DecalPool::instance(w.world());
  int shots = 0;
  for (auto _ : state) {
    gun->ammo = 1000;
    gun->shootStartTime = -100.0;
    benchmark::DoNotOptimize(gun->Fire());
    // The sounds at the impact clear themselves on frames; let one pass now and then, untimed.
    if (++shots % 256 == 0) {
      state.PauseTiming();
      w.runFor(2.0);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_WeaponFire)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ah
