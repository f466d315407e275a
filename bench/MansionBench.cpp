#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/gl/GlRenderBackend.h"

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

// Views the player sees, by the layout's view anchors: a classroom (the start), a corridor in
// the flashlight, the hall, the roof and the yard.
const char* const kViews[] = {"PlayerStart_View", "Corridor0_View", "Hall_View", "Roof_View", "Yard_View"};

// One drawn frame of the level at 1280x720 headless, from one of
// the views: the frame a player waits for, llvmpipe's work included (glFinish).
void BM_MansionRender(benchmark::State& state) {
  MansionContent content;
  Screen::setSize(1280, 720);
  auto context = bench::headlessContext(state);
  if (!context) return;
  World world;
  auto backendOwned = GlRenderBackend::create(*context, bench::shaderDir());
  if (!backendOwned) {
    state.SkipWithError("renderer shaders missing");
    return;
  }
  GlRenderBackend* backend = backendOwned.get();
  world.system<RenderSystem>().setBackend(std::move(backendOwned));
  if (state.range(1) >= 0) world.system<RenderSystem>().setQualityLevel(static_cast<int>(state.range(1)), true);
  if (!world.loadSceneNow("mansion")) {
    state.SkipWithError("the mansion scene did not load");
    return;
  }
  const char* view = kViews[state.range(0)];
  GameObject* rig = world.find("PlayerRoot");
  GameObject* at = world.find(view);
  if (!rig || !at) {
    state.SkipWithError("the player rig or the view is missing");
    return;
  }
  rig->transform().setPosition(at->transform().position());
  rig->transform().setRotation(at->transform().rotation());
  for (int i = 0; i < 10; ++i) world.step(1.0f / 60.0f);
  context->finish();
  for (auto _ : state) {
    world.step(1.0f / 60.0f);
    context->finish();
  }
  state.SetLabel(view);
  state.counters["drawCalls"] = backend->lastFrameStats().drawCalls;
}
// The second argument is a quality level to force, -1 for the build's own.
BENCHMARK(BM_MansionRender)->ArgsProduct({{0, 1, 2, 3, 4}, {-1}})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ah
