#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace {
using namespace ah;

// One frame of the shipped classroom as the game runs it headless: 1280x720, the default
// quality, the UI renderer installed, the frame finished on the GPU. The CPU figure is the
// whole process's (llvmpipe draws on threads of its own), which is what a two-core machine
// has to fit in a frame. Arguments: the anti-aliasing samples (-1 the level's own) and the
// scene's render scale in percent (100 full; 50 the automatic scale's floor).
void BM_ClassroomFrame(benchmark::State& state) {
  LogCapture quiet;
  ScopedPrefs prefs;
  bench::ShippedContent content;
  auto context = bench::headlessContext(state);
  if (!context) return;
  World world;
  if (!bench::loadRendered(state, *context, world, "classroom")) return;
  if (state.range(0) >= 0) world.system<RenderSystem>().setAntiAliasing(static_cast<int>(state.range(0)));
  world.system<RenderSystem>().setRenderScale(static_cast<float>(state.range(1)) / 100.0f);
  // Shaders, first uploads, the flashlight settling.
  for (int i = 0; i < 30; ++i) world.step(1.0f / 60.0f);
  context->finish();
  for (auto _ : state) {
    world.step(1.0f / 60.0f);
    context->finish();
  }
}
BENCHMARK(BM_ClassroomFrame)
    ->ArgNames({"aa", "scale"})
    ->Args({-1, 100})
    ->Args({-1, 50})
    ->Args({0, 100})
    ->Args({2, 100})
    ->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
