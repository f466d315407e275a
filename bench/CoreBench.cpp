#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
struct Updatable {
  virtual ~Updatable() = default;
  virtual void update() = 0;
};
struct Counter final : Updatable {
  int n = 0;
  void update() override { benchmark::DoNotOptimize(++n); }
};

// The floor for the frame update: the same number of virtual calls over a plain vector.
void BM_VirtualCallBaseline(benchmark::State& state) {
  std::vector<std::unique_ptr<Updatable>> items;
  for (int i = 0; i < state.range(0); ++i) items.push_back(std::make_unique<Counter>());
  for (auto _ : state) {
    for (auto& u : items) u->update();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VirtualCallBaseline)->Arg(10000);
}  // namespace

BENCHMARK_MAIN();
