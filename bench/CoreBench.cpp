#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "bench/VirtualCallFloor.h"
#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

namespace ah {

class BenchTicker : public Behaviour {
  AH_COMPONENT(BenchTicker, Behaviour)

 public:
  int ticks = 0;
  float speed = 1;
  Ref<GameObject> link;
  void update() override { benchmark::DoNotOptimize(++ticks); }
  Sequence everyFrame() {
    for (;;) {
      co_await nextFrame();
      ++ticks;
    }
  }
};
AH_REFLECT(BenchTicker) {
  t.field(AH_FIELD(speed));
  t.field(AH_FIELD(link));
}

namespace {

// The floor for the frame update: the same number of virtual calls over a plain vector.
void BM_VirtualCallBaseline(benchmark::State& state) {
  std::vector<std::unique_ptr<BenchUpdatable>> items;
  for (int i = 0; i < state.range(0); ++i) items.push_back(makeBenchCounter());
  for (auto _ : state) {
    for (auto& u : items) u->update();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualCallBaseline)->Arg(1000)->Arg(10000);

// One whole frame of a world of N objects, each with one updating component; items/s gives the
// cost per component update.
void BM_FrameUpdate(benchmark::State& state) {
  Log::setEchoToStderr(false);
  World world;
  for (int i = 0; i < state.range(0); ++i) world.createObject("o").addComponent<BenchTicker>();
  world.step(1.0f / 60.0f);
  for (auto _ : state) world.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdate)->Arg(1000)->Arg(10000);

// The same components as BM_FrameUpdate called from a plain vector: the gap between the two is
// the frame loop's own cost, the gap to BM_VirtualCallBaseline the components' memory.
void BM_ComponentCallsDirect(benchmark::State& state) {
  Log::setEchoToStderr(false);
  World world;
  std::vector<Component*> items;
  for (int i = 0; i < state.range(0); ++i) {
    items.push_back(&world.createObject("o").addComponent<BenchTicker>());
  }
  world.step(1.0f / 60.0f);
  for (auto _ : state) {
    for (Component* c : items) c->update();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComponentCallsDirect)->Arg(10000);

void BM_SequenceResume(benchmark::State& state) {
  Log::setEchoToStderr(false);
  World world;
  std::vector<BenchTicker*> tickers;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject& o = world.createObject("o");
    o.setActive(false);
    auto& t = o.addComponent<BenchTicker>();
    o.setActive(true);
    tickers.push_back(&t);
  }
  world.step(1.0f / 60.0f);
  for (BenchTicker* t : tickers) t->startSequence(t->everyFrame());
  // Only the resumes are timed: the tickers have no update of their own to run.
  for (BenchTicker* t : tickers) t->setEnabled(false);
  for (auto _ : state) world.sequences().resumeDue(world.time().time, ++world.time().frameCount);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SequenceResume)->Arg(10000);

// Loads a scene file of N objects (a tenth of them with a child, each with a component whose
// link points at another object).
void BM_SceneLoad(benchmark::State& state) {
  Log::setEchoToStderr(false);
  const test::TempDir dir("ah-bench-content");
  std::filesystem::create_directories(dir / "scenes");
  nlohmann::json objects = nlohmann::json::array();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; i += 2) {
    nlohmann::json child = {{"name", "c" + std::to_string(i)},
                            {"position", {0, 1, 0}},
                            {"components", {{{"type", "BenchTicker"}, {"speed", 2}}}}};
    objects.push_back({{"name", "o" + std::to_string(i)},
                       {"position", {i * 0.1, 0, 0}},
                       {"rotation", {0, 90, 0}},
                       {"components", {{{"type", "BenchTicker"}, {"speed", 1.5}, {"link", "o0"}}}},
                       {"children", {child}}});
  }
  std::ofstream(dir / "scenes" / "big.json") << nlohmann::json{{"objects", objects}}.dump();
  const std::string saved = Content::root();
  Content::setRoot(dir.string());
  World world;
  for (auto _ : state) {
    if (!world.loadSceneNow("big")) state.SkipWithError("load failed");
  }
  Content::setRoot(saved);
  state.counters["objects"] = n;
}
BENCHMARK(BM_SceneLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ah

BENCHMARK_MAIN();
