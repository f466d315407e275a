#include "bench/VirtualCallFloor.h"

#include <benchmark/benchmark.h>

namespace ah {

BenchUpdatable::~BenchUpdatable() = default;

namespace {
struct BenchCounter final : BenchUpdatable {
  int n = 0;
  void update() override;
};
void BenchCounter::update() { benchmark::DoNotOptimize(++n); }
}  // namespace

std::unique_ptr<BenchUpdatable> makeBenchCounter() { return std::make_unique<BenchCounter>(); }

}  // namespace ah
