#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchGl.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/opponents/CharacterDamage.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/NpcController.h"

namespace {
using namespace ah;

const char* const kArenas[] = {"parking", "club", "factory"};

// The fight as it stands eight seconds in: the first wave out and every one of them hunting the
// player, who is kept alive so the frames stay ones of combat.
int awakeEnemies(World& world) {
  int n = 0;
  for (CharacterDamage* c : world.findComponents<CharacterDamage>()) {
    NpcController* npc = c->AIComponent.get();
    if (c->hitPoints > 0 && npc && npc->spawned && npc->enabled() && npc->hunting) ++n;
  }
  return n;
}

void keepPlayerAlive(World& world) {
  if (FPSPlayer* p = world.findComponent<FPSPlayer>()) p->hitPoints = p->maximumHitPoints;
}

// One frame of a shooter arena in combat with no renderer: the game's own cost (characters,
// physics, navigation, interface, audio).
void BM_ArenaFrame(benchmark::State& state) {
  LogCapture quiet;
  ScopedPrefs prefs;
  ah::prefs().setInt("Level", 3);
  bench::ShippedContent content;
  const char* scene = kArenas[state.range(0)];
  state.SetLabel(scene);
  World world;
  if (!world.loadBuildSettings() || !world.loadSceneNow(scene)) {
    state.SkipWithError((std::string(scene) + " did not load: " + world.lastLoadError()).c_str());
    return;
  }
  for (int i = 0; i < 480; ++i) {
    keepPlayerAlive(world);
    world.step(1.0f / 60.0f);
  }
  state.counters["awake"] = awakeEnemies(world);
  for (auto _ : state) {
    keepPlayerAlive(world);
    world.step(1.0f / 60.0f);
  }
}
BENCHMARK(BM_ArenaFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The same frame drawn headless at 1280x720 and finished on the GPU. The CPU figure is the
// whole process's, llvmpipe's threads included.
void BM_ArenaRenderedFrame(benchmark::State& state) {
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
  for (int i = 0; i < 480; ++i) {
    keepPlayerAlive(world);
    world.step(1.0f / 60.0f);
  }
  context->finish();
  for (auto _ : state) {
    keepPlayerAlive(world);
    world.step(1.0f / 60.0f);
    context->finish();
  }
}
BENCHMARK(BM_ArenaRenderedFrame)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
