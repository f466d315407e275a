#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"

namespace {
using namespace ah;

const char* const kArenas[] = {"parking", "club", "factory"};

// One frame of a shooter arena in combat, headless at 1280x720 as the game runs it: the first
// waves are out and closing in (eight seconds in), the frame finished on the GPU. The CPU
// figure is the whole process's, llvmpipe's threads included.
void BM_ArenaFrame(benchmark::State& state) {
  LogCapture quiet;
  ScopedPrefs prefs;
  ah::prefs().setInt("Level", 3);
  bench::ShippedContent content;
  auto context = bench::headlessContext(state);
  if (!context) return;
  const char* scene = kArenas[state.range(0)];
  state.SetLabel(scene);
  World world;
  if (!bench::loadRendered(state, *context, world, scene)) return;
  for (int i = 0; i < 480; ++i) world.step(1.0f / 60.0f);
  context->finish();
  for (auto _ : state) {
    world.step(1.0f / 60.0f);
    context->finish();
  }
}
BENCHMARK(BM_ArenaFrame)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
