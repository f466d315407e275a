#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateHash.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ah {

class HashBenchPart : public Behaviour {
  AH_COMPONENT(HashBenchPart, Behaviour)
};
void HashBenchPart::reflect(TypeBuilder<HashBenchPart>&) {}
AH_REGISTER_COMPONENT(HashBenchPart);

namespace {

// A replay hashes the world once a second of frames: 10,000 objects (1,000 roots of nine
// children, two components each with the transform) and a store of 200 keys.
void BM_WorldStateHash(benchmark::State& state) {
  Log::setEchoToStderr(false);
  ScopedPrefs scoped;
  for (int i = 0; i < 200; ++i) prefs().setInt("key" + std::to_string(i), i);
  World world;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; i += 10) {
    GameObject& root = world.createObject("Locker " + std::to_string(i));
    root.transform().setLocalPosition({i * 0.5f, 0, 1});
    root.addComponent<HashBenchPart>();
    for (int c = 1; c < 10; ++c) {
      GameObject& child = world.createObject("Part");
      child.transform().setParent(&root.transform(), false);
      child.transform().setLocalPosition({0, c * 0.1f, 0});
      child.addComponent<HashBenchPart>();
    }
  }
  world.step(1.0f / 60.0f);
  for (auto _ : state) benchmark::DoNotOptimize(hashWorldState(world, prefs()));
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WorldStateHash)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ah
