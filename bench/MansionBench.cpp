#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"

namespace ah {
namespace {

// The build's school, as the game loads it (content from the build folder, baked mesh).
struct MansionContent {
  MansionContent() : saved(Content::root()) {
    Log::setEchoToStderr(false);
    Content::setRoot(AH_BUILD_CONTENT);
  }
  ~MansionContent() { Content::setRoot(saved); }
  std::string saved;
  ScopedPrefs prefs{PreferenceStore::inMemory()};
};

// A fresh world loading the level: scene file, prefabs, meshes' bounds, materials and textures,
// and the baked navigation mesh.
void BM_MansionLoad(benchmark::State& state) {
  MansionContent content;
  for (auto _ : state) {
    auto world = std::make_unique<World>();
    if (!world->loadSceneNow("mansion")) {
      state.SkipWithError("the mansion scene did not load");
      return;
    }
    benchmark::DoNotOptimize(world->system<NavigationSystem>().mesh());
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MansionLoad)->Unit(benchmark::kMillisecond);

// One frame of the level with no renderer: physics, navigation, components, audio.
void BM_MansionFrame(benchmark::State& state) {
  MansionContent content;
  World world;
  if (!world.loadSceneNow("mansion")) {
    state.SkipWithError("the mansion scene did not load");
    return;
  }
  // Past the first frames' starts and the lamps' first flickers.
  for (int i = 0; i < 120; ++i) world.step(1.0f / 60.0f);
  for (auto _ : state) world.step(1.0f / 60.0f);
}
BENCHMARK(BM_MansionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ah
